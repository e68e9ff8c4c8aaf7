// The input controller: turns one action of a run into synthetic input (pointer
// moves and clicks, key strokes, held modifiers, copy and paste shortcuts,
// clipboard text). Every operation tests for a stop between its steps and releases
// whatever it pressed before a stop or an error leaves it. The keys and buttons it
// holds are recorded so that a stop can release them all, from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/automation/clock.hpp"
#include "app/automation/run_pace.hpp"
#include "app/platform/clipboard.hpp"
#include "app/platform/input_backend.hpp"

namespace zendri::automation {

inline constexpr const char* AUTOMATION_CANCELLED_TEXT = "자동화가 중단되었습니다.";

// A cancelled run.
class AutomationCancelled : public std::runtime_error {
 public:
  AutomationCancelled() : std::runtime_error(AUTOMATION_CANCELLED_TEXT) {}
};

// A failed input operation (the pointer could not be moved, the clipboard is busy).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A paste whose text the target did not read from the clipboard in time: what it
// entered is not known, so the row cannot count as done.
inline constexpr const char* PASTE_NOT_DELIVERED_TEXT = "붙여넣기가 대상에 전달되지 않았습니다";
class PasteNotDelivered : public InputError {
 public:
  using InputError::InputError;
};

struct KeyInfo {
  uint8_t virtual_key;
  bool extended;
};
// The key table: a key name of the event catalogue to its virtual key, or nullptr.
const KeyInfo* find_key(std::string_view key_name);

// The pauses of the input operations are the pace's (run_pace.hpp).
inline constexpr double SMART_SLEEP_STEP = 0.01;
inline constexpr int CLIPBOARD_ATTEMPTS = 10;
inline constexpr double CLIPBOARD_RETRY_PAUSE = 0.05;

class InputController {
 public:
  using Report = std::function<void(const std::string&)>;

  InputController(platform::InputBackend& backend, Clock& clock, platform::Clipboard* clipboard = nullptr);

  // The clipboard may be supplied after construction (the window brings its own);
  // set it before a run starts.
  void set_clipboard(platform::Clipboard* clipboard) { clipboard_ = clipboard; }

  // The stop test; the engine installs its own at the start of every run. Worker
  // thread only. Also asked during every pause, which ends early when it answers
  // true (the next test then raises).
  std::function<bool()> cancel_check_callback;
  // True while the controller itself is sending an ESC stroke. Written by the
  // worker; atomic so that a stop test asked from another thread stays sound.
  std::atomic<bool> _sending_esc_event{false};

  void check_cancelled();
  // The interruptible wait. With `end_early`, the wait also returns (without
  // raising) at the first 10 ms step at which it answers true.
  void smart_sleep(double seconds, const std::function<bool()>& end_early = {});
  // A short settle between two operations: a stop test, a pause of exactly
  // `seconds` (woken at once by a stop), a stop test.
  void settle(double seconds);
  void click_at_position(int32_t x, int32_t y);
  void right_click_at_position(int32_t x, int32_t y);
  void double_click_at_position(int32_t x, int32_t y);
  void press_key(std::string_view key_name);
  void press_shift();
  void release_shift();
  void press_ctrl();
  void release_ctrl();
  void perform_copy_key();
  void perform_paste_key();
  void set_clipboard_text(std::string_view text, int attempts = CLIPBOARD_ATTEMPTS,
                          double pause_seconds = CLIPBOARD_RETRY_PAUSE);
  // Clipboard text, then Ctrl+V. When the clipboard tells reads, the paste waits
  // until the program that had the keyboard focus read the text (a read by another
  // program does not count), at most the paste read time, and otherwise raises
  // PasteNotDelivered naming `where` (the cell, "B3").
  void paste_text(std::string_view text, const Report& report = {}, std::string_view where = {});
  // Ctrl+V of whatever the clipboard holds (the plain 붙여넣기). It waits for the
  // read as paste_text does while that is the run's own text (input_controller_paste).
  void paste_clipboard(std::string_view where = {});

  // The pauses the operations make (the standard pace until told otherwise).
  void set_pace(RunPace pace) { pauses_ = pauses_for(pace); }
  const InputPauses& pauses() const { return pauses_; }
  void set_paste_read_seconds(double seconds) { paste_read_seconds_ = seconds; }
  double paste_read_seconds() const { return paste_read_seconds_; }
  // Asked while a paste waits for its read: takes a requested pause there (the
  // owner releases, waits and comes back) and answers true, or answers false at
  // once. The wait then starts again with its full time.
  std::function<bool()> paste_wait_pause;
  // Whether pastes wait for their read where the clipboard tells it (on unless a
  // test turns it off).
  void set_paste_confirmation(bool on) { confirm_pastes_ = on; }
  // From the last confirmed paste's letter key-down to the read seen, in seconds
  // (negative when no paste was confirmed yet).
  double last_paste_read_seconds() const { return last_paste_read_seconds_; }
  // Forgets the window the last paste expected its read from (a new run).
  void forget_paste_reader() {
    last_reader_ = 0;
    run_text_on_clipboard_ = false;
  }
  platform::Clipboard* clipboard() const { return clipboard_; }
  // Releases every recorded key and button; never fails; callable from any thread.
  void release_all_inputs() noexcept;

  // Operations whose deciding event has been sent, counted over the controller's
  // life: the button down of a click (the second one of a double click), the key
  // down of a stroke, the letter of Ctrl+C / Ctrl+V (so also of a paste), the
  // down or up of a modifier. An operation cut short by a stop after that event
  // counts: the target has received it. Worker thread.
  uint64_t delivered() const { return delivered_; }

  // Snapshots of the records of held keys and buttons.
  std::set<uint8_t> pressed_keys() const;
  std::set<uint32_t> pressed_mouse_buttons() const;

  Clock& clock() { return clock_; }
  platform::InputBackend& backend() { return backend_; }

 private:
  void pause(double seconds);
  void move_pointer(int32_t x, int32_t y);
  void button_cycle(uint32_t down_flag, uint32_t up_flag, bool deciding = true);
  void hold_modifier(uint8_t virtual_key);
  void release_modifier(uint8_t virtual_key);
  void shortcut(uint8_t letter);
  void confirmed_paste(bool confirm, std::string_view where);
  void await_paste_read(std::string_view where, double sent_at);
  platform::WindowHandle paste_reader();
  void record_and_press_key(uint8_t virtual_key, uint32_t flags);
  void forget_key(uint8_t virtual_key);
  void key_up(uint8_t virtual_key, uint32_t flags) noexcept;
  void button_up(uint32_t down_flag, uint32_t up_flag) noexcept;

  platform::InputBackend& backend_;
  Clock& clock_;
  platform::Clipboard* clipboard_;
  uint64_t delivered_ = 0;
  InputPauses pauses_ = pauses_for(RunPace::standard);
  double paste_read_seconds_ = DEFAULT_PASTE_READ_SECONDS;
  bool confirm_pastes_ = true;
  double last_paste_read_seconds_ = -1.0;
  platform::WindowHandle last_reader_ = 0;
  // A paste of this run put its text on the clipboard, and no copy shortcut went
  // out since (which may let the target take the clipboard).
  bool run_text_on_clipboard_ = false;

  mutable std::mutex records_mutex_;  // guards both records; never held during a pause
  std::set<uint8_t> pressed_keys_;
  std::set<uint32_t> pressed_mouse_buttons_;
};

}  // namespace zendri::automation
