// The system clipboard as the automation uses it: put Unicode text on it so that
// the target program can paste it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zendri::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // Puts UTF-8 `text` on the clipboard as Unicode text. Returns nothing on
  // success, or the failure's text (for example when another program holds the
  // clipboard open). Called from the run's worker thread; an implementation that
  // must do the work on another thread (the GUI thread) blocks until it is done,
  // but never longer than a second, returning a failure text on a time-out.
  virtual std::optional<std::string> set_text(std::string_view text) = 0;
};

// The platform's own clipboard when the core can reach it without the GUI
// toolkit (Win32), otherwise nullptr: the window then supplies its own.
std::unique_ptr<Clipboard> make_default_clipboard();

}  // namespace zendri::platform
