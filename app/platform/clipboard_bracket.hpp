// The bookkeeping of a run's bracket around a clipboard (Clipboard::begin_run /
// end_run), shared by the clipboards: whether the next text set must first keep
// what the clipboard holds, what it held, and whether the run set a text at all.
// `Text` is the platform's text (UTF-8, or UTF-16 on Win32). Not locked: the
// clipboard keeps it under its own mutex.
#pragma once

#include <optional>
#include <utility>

namespace zendri::platform {

template <class Text>
class ClipboardBracket {
 public:
  // begin_run: the run's first text keeps what the clipboard holds before it.
  void begin() {
    keep_pending_ = true;
    ran_ = false;
    previous_.reset();
  }
  // At a text being set: true once per run, for its first text (keep what is
  // held now, with keep()).
  bool take_keep() { return std::exchange(keep_pending_, false); }
  // What the clipboard held before the run: a text, or nothing (something else).
  void keep(std::optional<Text> previous) { previous_ = std::move(previous); }
  // The run's text is on the clipboard.
  void set() { ran_ = true; }
  // end_run: closes the bracket. True when the run set a text, and `previous`
  // then says what goes back (a text, or nothing: empty the clipboard).
  bool end(std::optional<Text>& previous) {
    keep_pending_ = false;
    if (!ran_) return false;
    ran_ = false;
    previous = std::exchange(previous_, std::nullopt);
    return true;
  }

 private:
  bool keep_pending_ = false;
  bool ran_ = false;
  std::optional<Text> previous_;
};

}  // namespace zendri::platform
