// The paste's wait for its read: the clipboard tells when the target asked for the
// text; until then the text must stay on the clipboard and the run must not go on.
#include <string>

#include "app/automation/input_controller.hpp"

namespace zendri::automation {

namespace {

// How often the wait looks at the clipboard's reads.
constexpr double READ_POLL_SECONDS = 0.001;

}  // namespace

// The window whose program must read the paste: the one with the keyboard focus.
// While the focus moves (a window manager may tell no active window for a moment)
// the last one known stands, so that any program's read does not count instead.
platform::WindowHandle InputController::paste_reader() {
  platform::WindowHandle focused = 0;
  try {
    focused = backend_.focused_window();
  } catch (...) {
  }
  if (focused != 0) last_reader_ = focused;
  return last_reader_;
}

void InputController::settle(double seconds) {
  check_cancelled();
  pause(seconds);
  check_cancelled();
}

void InputController::confirmed_paste(bool confirm, std::string_view where) {
  if (confirm) clipboard_->expect_reader(paste_reader());
  const double sent_at = clock_.now();
  perform_paste_key();
  if (confirm) await_paste_read(where, sent_at);
}

// The plain paste can be confirmed only while the clipboard's text is the one the
// run's clipboard serves: then every read of it comes to us. Once another program
// holds the clipboard (the user's own text before the run, or what a copy shortcut
// let the target take), that program answers the reads, and nothing on the
// system tells us whether or when the target read it: the paste then goes out as
// a key stroke whose effect cannot be seen, as pastes always did.
void InputController::paste_clipboard(std::string_view where) {
  check_cancelled();
  const bool confirm = confirm_pastes_ && run_text_on_clipboard_ && clipboard_ != nullptr &&
                       clipboard_->tells_reads() && clipboard_->owns_text();
  confirmed_paste(confirm, where);
}

void InputController::await_paste_read(std::string_view where, double sent_at) {
  double deadline = sent_at + paste_read_seconds_;
  for (;;) {
    if (clipboard_->reads().by_target > 0) {
      last_paste_read_seconds_ = clock_.now() - sent_at;
      return;
    }
    check_cancelled();
    if (paste_wait_pause && paste_wait_pause()) {
      deadline = clock_.now() + paste_read_seconds_;
      continue;
    }
    const double now = clock_.now();
    if (now >= deadline) {
      std::string text = PASTE_NOT_DELIVERED_TEXT;
      if (!where.empty()) {
        text += ": ";
        text += where;
      }
      throw PasteNotDelivered(text);
    }
    clock_.wait_until(std::min(deadline, now + READ_POLL_SECONDS), cancel_check_callback, READ_POLL_SECONDS);
  }
}

}  // namespace zendri::automation
