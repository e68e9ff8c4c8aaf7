// The system clipboard for a run on X11: text set from the worker thread is handed
// to the GUI thread, which takes the clipboard and keeps owning it, so that other
// programs can paste it (on X11 the owner must stay alive and serve requests).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/platform/clipboard.hpp"

namespace zendri::ui {

class QtClipboard : public platform::Clipboard {
 public:
  static constexpr std::chrono::milliseconds DEFAULT_BOUND{1000};

  explicit QtClipboard(std::chrono::milliseconds bound = DEFAULT_BOUND) : bound_(bound) {}

  // Sets Unicode text (UTF-8 in). From any thread: on the GUI thread at once,
  // from another thread through the GUI thread's event loop, waiting at most the
  // bound. Gives the failure's text when there is no application, or the GUI
  // thread did not take the text within the bound.
  std::optional<std::string> set_text(std::string_view utf8) override;

 private:
  std::chrono::milliseconds bound_;
};

}  // namespace zendri::ui
