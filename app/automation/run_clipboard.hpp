// The clipboard's bracket around a run: what it held before comes back when the
// run ends, whichever way (see Clipboard::begin_run).
#pragma once

#include "app/platform/clipboard.hpp"

namespace zendri::automation {

class RunClipboardScope {
 public:
  explicit RunClipboardScope(platform::Clipboard* clipboard) : clipboard_(clipboard) {
    if (clipboard_ != nullptr) clipboard_->begin_run();
  }
  ~RunClipboardScope() {
    if (clipboard_ == nullptr) return;
    try {
      clipboard_->end_run();
    } catch (...) {
    }
  }
  RunClipboardScope(const RunClipboardScope&) = delete;
  RunClipboardScope& operator=(const RunClipboardScope&) = delete;

 private:
  platform::Clipboard* clipboard_;
};

}  // namespace zendri::automation
