// Capturing a screen position with the next mouse press anywhere on the screen.
//
// Arming (a left press on a coordinate entry) starts a poll chain: the window calls
// poll() at once and then every CAPTURE_POLL_INTERVAL_MS while poll() answers
// Continue. The arming press itself is never captured: the first poll sees its
// button still down and waits until both buttons have been seen up; the first press
// of either button after that is captured at the poll that sees it, also a click
// whose press and release both fell between two polls. The press is
// only observed, never consumed, so it still reaches the program under the pointer.
//
// While a capture waits, the capture key (CAPTURE_KEY, taken from every other
// program for the capture's duration only) captures the pointer position without
// any click, so that nothing reaches the program under the pointer.
//
// Only one capture waits at a time; arming another target replaces it, and the old
// target's poll chain ends at its next poll.
#pragma once

#include <cstdint>
#include <optional>

#include "app/platform/input_backend.hpp"

namespace zendri::automation {

inline constexpr int CAPTURE_POLL_INTERVAL_MS = 10;
// The start coordinate's capture target; column targets are column numbers (>= 1).
inline constexpr int START_COORDINATE_TARGET = -1;
// Scroll Lock: on most keyboards, and hardly any program acts on it.
inline constexpr uint8_t CAPTURE_KEY = platform::vk::SCROLL;
inline constexpr const char* CAPTURE_KEY_NAME = "Scroll Lock";

class CoordinateCapture {
 public:
  enum class Step {
    Ended,     // the target is no longer armed: schedule nothing
    Continue,  // schedule the next poll in CAPTURE_POLL_INTERVAL_MS
    Captured,  // position() holds the captured position; the capture is over
  };

  explicit CoordinateCapture(platform::InputBackend* backend = nullptr) : backend_(backend) {}
  ~CoordinateCapture() { release_key(); }
  CoordinateCapture(const CoordinateCapture&) = delete;
  CoordinateCapture& operator=(const CoordinateCapture&) = delete;
  void set_backend(platform::InputBackend* backend) {
    release_key();
    backend_ = backend;
  }

  // Arms a capture for `target`, replacing any capture that was waiting, and takes
  // the capture key.
  void arm(int target) {
    coord_input_mode = target;
    waiting_for_release = true;
    if (backend_ != nullptr && !key_taken_) key_taken_ = backend_->grab_key(CAPTURE_KEY, true);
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

  // One poll for `target`. A button reads as down when either the left or the right
  // button has the down bit; a failed read counts as both buttons up. On capture the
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
  void release_key() {
    if (key_taken_ && backend_ != nullptr) backend_->grab_key(CAPTURE_KEY, false);
    key_taken_ = false;
  }

  platform::InputBackend* backend_;
  bool key_taken_ = false;
  bool by_key_ = false;
  platform::ScreenPoint position_{0, 0};
};

}  // namespace zendri::automation
