#include "app/automation/coordinate_capture.hpp"

#include <exception>

namespace zendri::automation {

bool CoordinateCapture::any_button_down() {
  if (backend_ == nullptr) return false;
  bool down = false;
  for (uint8_t button : {platform::vk::LBUTTON, platform::vk::RBUTTON}) {
    try {
      // Down now, or clicked since the last poll (down and up at once).
      const uint16_t state = backend_->get_async_key_state(button);
      if ((state & (platform::KEY_STATE_DOWN | platform::KEY_STATE_PRESSED_SINCE)) != 0) down = true;
    } catch (const std::exception&) {
      // The platform could not be asked; this button counts as up.
    }
  }
  return down;
}

void CoordinateCapture::forget_presses() {
  if (backend_ == nullptr) return;
  for (uint8_t key : {platform::vk::LBUTTON, platform::vk::RBUTTON, platform::vk::ESCAPE, key_}) {
    try {
      (void)backend_->get_async_key_state(key);
    } catch (const std::exception&) {
    }
  }
}

bool CoordinateCapture::capture_key_pressed() {
  if (backend_ == nullptr || !key_taken_) return false;
  try {
    const uint16_t state = backend_->get_async_key_state(key_);
    return (state & (platform::KEY_STATE_DOWN | platform::KEY_STATE_PRESSED_SINCE)) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool CoordinateCapture::escape_pressed() {
  if (backend_ == nullptr) return false;
  try {
    const uint16_t state = backend_->get_async_key_state(platform::vk::ESCAPE);
    return (state & (platform::KEY_STATE_DOWN | platform::KEY_STATE_PRESSED_SINCE)) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

CoordinateCapture::Step CoordinateCapture::poll(int target) {
  if (coord_input_mode != target) return Step::Ended;
  if (escape_pressed()) return Step::Escaped;
  by_key_ = capture_key_pressed();
  const bool down = by_key_ || any_button_down();
  if (settle_polls_ > 0) --settle_polls_;
  if (waiting_for_release && !by_key_) {
    if (!down && settle_polls_ == 0) waiting_for_release = false;
    return Step::Continue;
  }
  if (!down) return Step::Continue;
  std::optional<platform::ScreenPoint> pos;
  if (backend_ != nullptr) pos = backend_->get_cursor_pos();
  position_ = pos.value_or(platform::ScreenPoint{0, 0});
  return Step::Captured;
}

}  // namespace zendri::automation
