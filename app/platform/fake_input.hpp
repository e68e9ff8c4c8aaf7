// A recording input backend and clipboard for tests and benchmarks: no input
// reaches the system, every call is logged with the time it was made.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/clipboard.hpp"
#include "app/platform/clipboard_bracket.hpp"
#include "app/platform/fake_windows.hpp"
#include "app/platform/input_backend.hpp"

namespace zendri::platform {

struct RecordedCall {
  double time = 0;   // seconds, from the time source given to the fake
  std::string text;  // "move 10,20", "mouse LEFTDOWN", "key 0x26 down ext", ...
};

class FakeInput : public InputBackend {
 public:
  using TimeSource = std::function<double()>;
  explicit FakeInput(TimeSource now = {});

  bool set_cursor_pos(int32_t x, int32_t y) override;
  std::optional<ScreenPoint> get_cursor_pos() override;
  void mouse_event(uint32_t flags) override;
  void keybd_event(uint8_t virtual_key, uint32_t flags) override;
  uint16_t get_async_key_state(uint8_t virtual_key) override;
  // Not recorded (the window asks often); focus_window records "focus 0x2A".
  WindowHandle focused_window() override;
  bool focus_window(WindowHandle window) override;
  // Records "grab 0x91" / "ungrab 0x91"; a press added with add_physical_press
  // reads as down while it lasts, as for any key.
  bool grab_key(uint8_t virtual_key, bool grab) override;
  // nullptr until enable_windows() (positions then stay plain screen positions).
  WindowSystem* windows() override { return windows_.get(); }

  // --- control -------------------------------------------------------------
  // Makes set_cursor_pos report failure (the call is still recorded).
  void set_cursor_fails(bool fails);
  // Makes the pointer moves with these numbers (counted from 1 over the fake's
  // life) report failure, and no other.
  void refuse_cursor_moves(std::vector<int> move_numbers);
  // Where get_cursor_pos says the pointer is when nothing moved it yet; nullopt
  // makes get_cursor_pos fail.
  void set_cursor_pos_reading(std::optional<ScreenPoint> pos);
  // The physical state of a key or button: a fixed state, or down during
  // [from, to) of the time source. The first call at or after `from` also reports
  // the press as KEY_STATE_PRESSED_SINCE (from == to: a tap never seen down).
  void set_physical_down(uint8_t virtual_key, bool down);
  void add_physical_press(uint8_t virtual_key, double from, double to);
  // Whether get_async_key_state also sees the keys and buttons this fake was told
  // to press, as the real systems do (on by default).
  void set_synthetic_visible(bool visible);
  // The window that has the keyboard focus (0 at first). focus_window moves it,
  // `delay` seconds of the time source later, unless focus requests are refused.
  void set_focused_window(WindowHandle window);
  void set_focus_refused(bool refused);
  void set_focus_delay(double delay);
  // Called with every key event after it is recorded (a test may pass the keys
  // on to a window, as the system would). Set it before the input starts.
  void set_key_sink(std::function<void(uint8_t virtual_key, bool up)> sink);
  // Gives this fake a programmable desktop (logged into this record) and returns it.
  FakeWindows& enable_windows();
  // Records a free-form line into the same log (the fake clipboard uses it).
  void record(std::string text);

  // --- inspection ------------------------------------------------------------
  std::vector<RecordedCall> calls() const;
  // Only the texts, optionally without the key-state reads.
  std::vector<std::string> texts(bool with_key_state_reads = false) const;
  void clear();
  // Keys and buttons that are down according to the recorded events.
  std::vector<uint8_t> keys_down() const;
  std::vector<uint32_t> buttons_down() const;

  static std::string mouse_flag_name(uint32_t flags);

 private:
  struct Press {
    uint8_t key;
    double from, to;
    bool reported = false;  // its KEY_STATE_PRESSED_SINCE was given
  };
  double now_locked() const;

  mutable std::mutex mutex_;
  TimeSource now_;
  std::vector<RecordedCall> calls_;
  bool cursor_fails_ = false;
  std::vector<int> refused_moves_;
  int moves_ = 0;
  bool synthetic_visible_ = true;
  std::optional<ScreenPoint> cursor_;
  std::vector<uint8_t> fixed_down_;
  std::vector<Press> presses_;
  std::vector<uint8_t> keys_down_;
  std::vector<uint32_t> buttons_down_;
  WindowHandle focused_ = 0;
  WindowHandle focus_pending_ = 0;
  double focus_at_ = 0;
  bool focus_refused_ = false;
  double focus_delay_ = 0;
  std::function<void(uint8_t, bool)> key_sink_;
  std::unique_ptr<FakeWindows> windows_;
};

// A clipboard that remembers what was put on it and can play "held open by
// another program" for a number of attempts (or for ever).
class FakeClipboard : public Clipboard {
 public:
  // Log lines "clipboard <text>" / "clipboard busy" go to `log` when given.
  explicit FakeClipboard(FakeInput* log = nullptr);

  std::optional<std::string> set_text(std::string_view text) override;

  // The next `attempts` calls fail (-1: every call) with `error`.
  void set_busy(int attempts, std::string error = "OpenClipboard: 액세스가 거부되었습니다.");

  std::string text() const;
  int attempts() const;  // calls so far, failed ones included

  // --- reads, for runs that wait for them ------------------------------------
  // From now on the fake tells reads: the program expected to read (any window)
  // reads each text `delay` seconds of `now` after expect_reader, unless the text
  // is one it ignores. A "clipboard manager" also reads every text at once; that
  // read is the other programs'.
  void set_target_reads(std::function<double()> now, double delay);
  void ignore_text(std::string text);
  // The target does not read for the n-th expect_reader (from 1) of the fake's life.
  void ignore_expectation(int n);
  int expectations() const;  // expect_reader calls so far
  void set_manager_reads(bool on);
  bool tells_reads() const override;
  void expect_reader(WindowHandle window) override;
  ClipboardReads reads() const override;
  WindowHandle expected_reader() const;
  // Another program takes the clipboard (a copy in the target): the text is no
  // longer this clipboard's own until the next set_text.
  void take_by_other();
  bool owns_text() const override;

  // --- the run's bracket ---------------------------------------------------------
  // What the clipboard holds before a run: text, or something else (`text`
  // absent). Only a fake told this keeps and restores around a run; end_run logs "clipboard restored <text>" or
  // "clipboard emptied".
  void set_held(std::optional<std::string> text);
  void begin_run() override;
  void end_run() override;
  bool holds_text() const;

 private:
  mutable std::mutex mutex_;
  FakeInput* log_;
  int busy_ = 0;
  std::string error_;
  std::string text_;
  bool holds_text_ = true;
  int attempts_ = 0;
  std::function<double()> now_;
  double read_delay_ = 0;
  std::vector<std::string> ignored_;
  bool manager_ = false;
  bool expecting_ = false;
  double expected_at_ = 0;
  WindowHandle expected_ = 0;
  std::vector<int> ignored_expectations_;
  int expectations_ = 0;
  bool taken_ = false;  // another program holds the clipboard
  bool keeps_ = false;  // told what it holds before a run (set_held)
  ClipboardBracket<std::string> run_;
};

}  // namespace zendri::platform
