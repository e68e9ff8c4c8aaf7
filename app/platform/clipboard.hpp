// The system clipboard as the automation uses it: put Unicode text on it so that
// the target program can paste it, and, where the platform tells, learn when a
// program read it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/platform/input_backend.hpp"

namespace zendri::platform {

// Reads of the clipboard's current text since the last expect_reader().
struct ClipboardReads {
  uint64_t by_target = 0;  // by the program expected to read (any program when that is not known)
  uint64_t by_others = 0;  // by other programs (a clipboard manager)
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // Puts UTF-8 `text` on the clipboard as Unicode text. Returns nothing on
  // success, or the failure's text (for example when another program holds the
  // clipboard open). Called from the run's worker thread; an implementation that
  // must do the work on another thread (the GUI thread) blocks until it is done,
  // but never longer than a second, returning a failure text on a time-out.
  // The text is marked as not for clipboard history or managers where the
  // platform has a convention for it.
  virtual std::optional<std::string> set_text(std::string_view text) = 0;

  // True when reads() tells when other programs read the text.
  virtual bool tells_reads() const { return false; }
  // From now on reads count as the target's only when they come from the program
  // that shows `window` (0, or a requestor that cannot be told apart: every read
  // counts); the counts start again from zero.
  virtual void expect_reader(WindowHandle window) { (void)window; }
  virtual ClipboardReads reads() const { return {}; }
  // True while the clipboard's text is this clipboard's own, served by it so that
  // reads() tells who reads it (no other program has taken the clipboard since
  // set_text). A paste of whatever the clipboard holds can wait for its read
  // only then.
  virtual bool owns_text() const { return false; }

  // A run's bracket. The first set_text after begin_run keeps what the clipboard
  // held before (its text, or that it held something else); end_run puts that
  // text back (or empties the clipboard when it was not text), when the run set
  // a text at all. Worker thread.
  virtual void begin_run() {}
  virtual void end_run() {}
};

// The platform's own clipboard when the core can reach it without the GUI
// toolkit (Win32), otherwise nullptr: the window then supplies its own.
std::unique_ptr<Clipboard> make_default_clipboard();

// The run's own clipboard: serves the text itself and tells when it is read
// (X11: a selection owner on its own connection and thread; Win32: delayed
// rendering), or nullptr where there is none (then make_default_clipboard).
std::unique_ptr<Clipboard> make_run_clipboard();

}  // namespace zendri::platform
