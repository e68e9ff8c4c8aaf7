// Capturing a screen position with the next mouse press anywhere on the screen.
//
// Arming (a left press on a coordinate entry) starts a poll chain: the window calls
// poll() at once and then every CAPTURE_POLL_INTERVAL_MS while poll() answers
// Continue. The arming press itself is never captured: the polls wait until both
// buttons have been seen up and at least ARMING_SETTLE_POLLS polls have passed
// (the press watch may count a tap on the entry a moment after the window saw
// it); the first press of either button after that is captured at the poll that
// sees it, also a click whose press and release both fell between two polls (a
// touchpad tap). The press is only observed, never consumed, so it still reaches
// the program under the pointer.
//
// While a capture waits, the capture key (the settings' choice, taken from every
// other program for the capture's duration only) captures the pointer position
// without any click, so that nothing reaches the program under the pointer, and
// ESC ends the capture wherever the keyboard focus is.
//
// Only one capture waits at a time; arming another target replaces it, and the old
// target's poll chain ends at its next poll.
#pragma once

#include <cstdint>
#include <optional>

#include "app/automation/app_keys.hpp"
#include "app/platform/input_backend.hpp"

namespace zendri::automation {

inline constexpr int CAPTURE_POLL_INTERVAL_MS = 10;
// The start coordinate's capture target; column targets are column numbers (>= 1).
inline constexpr int START_COORDINATE_TARGET = -1;
// Polls after arming that still belong to the arming press (about 50 ms).
inline constexpr int ARMING_SETTLE_POLLS = 5;

class CoordinateCapture {
 public:
  enum class Step {
    Ended,     // the target is no longer armed: schedule nothing
    Continue,  // schedule the next poll in CAPTURE_POLL_INTERVAL_MS
    Captured,  // position() holds the captured position; the capture is over
    Escaped,   // ESC was pressed: the caller cancels the capture
  };

  explicit CoordinateCapture(platform::InputBackend* backend = nullptr) : backend_(backend) {}
  ~CoordinateCapture() { release_key(); }
  CoordinateCapture(const CoordinateCapture&) = delete;
  CoordinateCapture& operator=(const CoordinateCapture&) = delete;
  void set_backend(platform::InputBackend* backend) {
    release_key();
    backend_ = backend;
  }

  // The capture key (a virtual-key code of automation::key_choices()); a capture
  // that waits gives the old one back and takes the new one.
  void set_key(uint8_t key) {
    if (key == key_) return;
    const bool was_taken = key_taken_;
    release_key();
    key_ = key;
    if (was_taken && backend_ != nullptr) key_taken_ = backend_->grab_key(key_, true);
  }
  uint8_t key() const { return key_; }

  // Arms a capture for `target`, replacing any capture that was waiting, and takes
  // the capture key.
  void arm(int target) {
    coord_input_mode = target;
    waiting_for_release = true;
    settle_polls_ = ARMING_SETTLE_POLLS;
    if (backend_ != nullptr && !key_taken_) key_taken_ = backend_->grab_key(key_, true);
    forget_presses();  // presses before the arming are not this capture's
  }
  // Ends the waiting capture (written or cancelled) and gives the capture key back;
  // the next poll of its chain ends.
  void finish() {
    coord_input_mode.reset();
    waiting_for_release = false;
    release_key();
  }
  // Whether the capture key was taken for the waiting capture.
  bool key_taken() const { return key_taken_; }
  bool active() const { return coord_input_mode.has_value(); }
  bool armed_for(int target) const { return coord_input_mode == target; }

  // One poll for `target`. ESC pressed since the last poll answers Escaped. A
  // button reads as down when either the left or the right button has the down
  // or the pressed-since bit; a failed read counts as both buttons up. On capture the
  // pointer position is read, (0, 0) when the platform cannot tell, and the capture
  // stays armed until the caller has written it and calls finish().
  Step poll(int target);
  // Reads the buttons and the capture key once, so that presses from before count
  // no more.
  void forget_presses();

  // True when the capturing poll was the capture key's.
  bool by_key() const { return by_key_; }
  // The position read by the capturing poll.
  platform::ScreenPoint position() const { return position_; }

  // The target a capture waits for, or nothing.
  std::optional<int> coord_input_mode;
  // True from the arming press until a poll has seen both buttons up.
  bool waiting_for_release = false;

 private:
  bool any_button_down();
  bool capture_key_pressed();
  bool escape_pressed();
  void release_key() {
    if (key_taken_ && backend_ != nullptr) backend_->grab_key(key_, false);
    key_taken_ = false;
  }

  platform::InputBackend* backend_;
  uint8_t key_ = DEFAULT_CAPTURE_KEY;
  int settle_polls_ = 0;
  bool key_taken_ = false;
  bool by_key_ = false;
  platform::ScreenPoint position_{0, 0};
};

}  // namespace zendri::automation
