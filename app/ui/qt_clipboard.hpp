// The system clipboard for a run: text set from the worker thread is handed to the
// GUI thread, which takes the clipboard and keeps owning it, so that other
// programs can paste it (on X11 the owner must stay alive and serve requests).
#pragma once

#include <chrono>
#include <string>

namespace zendri::ui {

class QtClipboard {
 public:
  static constexpr std::chrono::milliseconds DEFAULT_BOUND{2000};

  explicit QtClipboard(std::chrono::milliseconds bound = DEFAULT_BOUND) : bound_(bound) {}

  // Sets Unicode text (UTF-8 in). From any thread: on the GUI thread at once,
  // from another thread through the GUI thread's event loop, waiting at most the
  // bound. False when there is no application, or the GUI thread did not take
  // the text within the bound.
  bool set_text(const std::string& utf8) const;

 private:
  std::chrono::milliseconds bound_;
};

}  // namespace zendri::ui
