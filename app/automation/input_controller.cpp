#include "app/automation/input_controller.hpp"

#include <array>
#include <utility>

namespace zendri::automation {

namespace vk = platform::vk;
using platform::KEY_EXTENDED;
using platform::KEY_UP;

namespace {

struct KeyEntry {
  std::string_view name;
  KeyInfo info;
};

constexpr std::array<KeyEntry, 14> KEY_TABLE = {{
    {"↑", {vk::UP, true}},
    {"↓", {vk::DOWN, true}},
    {"←", {vk::LEFT, true}},
    {"→", {vk::RIGHT, true}},
    {"Tab", {vk::TAB, false}},
    {"Enter", {vk::RETURN, false}},
    {"Space bar", {vk::SPACE, false}},
    {"Backspace", {vk::BACK, false}},
    {"Delete", {vk::DEL, true}},
    {"ESC", {vk::ESCAPE, false}},
    {"Home", {vk::HOME, true}},
    {"End", {vk::END, true}},
    {"Page Up", {vk::PRIOR, true}},
    {"Page Down", {vk::NEXT, true}},
}};

// Runs a clean-up step when the scope is left by an exception or normally.
template <typename F>
class Always {
 public:
  explicit Always(F f) : f_(std::move(f)) {}
  ~Always() { f_(); }
  Always(const Always&) = delete;
  Always& operator=(const Always&) = delete;

 private:
  F f_;
};

}  // namespace

const KeyInfo* find_key(std::string_view key_name) {
  for (const auto& e : KEY_TABLE) {
    if (e.name == key_name) return &e.info;
  }
  return nullptr;
}

InputController::InputController(platform::InputBackend& backend, Clock& clock, platform::Clipboard* clipboard)
    : backend_(backend), clock_(clock), clipboard_(clipboard) {}

void InputController::check_cancelled() {
  if (cancel_check_callback && cancel_check_callback()) throw AutomationCancelled();
}

// A fixed pause. It does not raise; it ends early when the stop test answers true
// (a stop request wakes it at once, the physical ESC is sampled at least every
// 10 ms), and the next test of the operation raises.
void InputController::pause(double seconds) { clock_.wait_for(seconds, cancel_check_callback); }

void InputController::smart_sleep(double seconds, const std::function<bool()>& end_early) {
  check_cancelled();
  const double start = clock_.now();
  const double deadline = start + seconds;
  double slot = start;
  while (clock_.now() < deadline) {
    if (end_early && end_early()) return;
    check_cancelled();
    // Steps of 0.01 s anchored to the start, so the wait does not drift.
    slot += SMART_SLEEP_STEP;
    clock_.wait_until(slot, cancel_check_callback);
    check_cancelled();
  }
}

void InputController::record_and_press_key(uint8_t virtual_key, uint32_t flags) {
  // One step with respect to release_all_inputs: a release from another thread
  // sees either neither (and the key is recorded after it) or both (and its
  // key-up follows the key-down). Recording first and pressing after would let
  // a release in between send its key-up too early and forget the record, and
  // the key would then go down unrecorded and stay held.
  std::lock_guard lock(records_mutex_);
  pressed_keys_.insert(virtual_key);
  backend_.keybd_event(virtual_key, flags);
}

void InputController::forget_key(uint8_t virtual_key) {
  std::lock_guard lock(records_mutex_);
  pressed_keys_.erase(virtual_key);
}

void InputController::key_up(uint8_t virtual_key, uint32_t flags) noexcept {
  try {
    backend_.keybd_event(virtual_key, flags | KEY_UP);
  } catch (...) {
  }
  forget_key(virtual_key);
}

void InputController::button_up(uint32_t down_flag, uint32_t up_flag) noexcept {
  try {
    backend_.mouse_event(up_flag);
  } catch (...) {
  }
  std::lock_guard lock(records_mutex_);
  pressed_mouse_buttons_.erase(down_flag);
}

void InputController::move_pointer(int32_t x, int32_t y) {
  check_cancelled();
  if (!backend_.set_cursor_pos(x, y)) {
    throw InputError("마우스 포인터를 (" + std::to_string(x) + ", " + std::to_string(y) +
                     ")(으)로 옮길 수 없습니다 (SetCursorPos 실패)");
  }
  check_cancelled();
  pause(pauses_.pointer_settle);
  check_cancelled();
}

void InputController::button_cycle(uint32_t down_flag, uint32_t up_flag, bool deciding) {
  Always release([&] { button_up(down_flag, up_flag); });
  {
    // Recorded and pressed in one step (see record_and_press_key).
    std::lock_guard lock(records_mutex_);
    pressed_mouse_buttons_.insert(down_flag);
    backend_.mouse_event(down_flag);
  }
  if (deciding) ++delivered_;
  check_cancelled();
  pause(pauses_.button_hold);
  check_cancelled();
}

void InputController::click_at_position(int32_t x, int32_t y) {
  move_pointer(x, y);
  button_cycle(platform::MOUSE_LEFTDOWN, platform::MOUSE_LEFTUP);
  check_cancelled();
  pause(pauses_.after_action);
}

void InputController::right_click_at_position(int32_t x, int32_t y) {
  move_pointer(x, y);
  button_cycle(platform::MOUSE_RIGHTDOWN, platform::MOUSE_RIGHTUP);
  check_cancelled();
  pause(pauses_.after_action);
}

void InputController::double_click_at_position(int32_t x, int32_t y) {
  move_pointer(x, y);
  button_cycle(platform::MOUSE_LEFTDOWN, platform::MOUSE_LEFTUP, false);
  check_cancelled();
  pause(pauses_.double_click_gap);
  check_cancelled();
  button_cycle(platform::MOUSE_LEFTDOWN, platform::MOUSE_LEFTUP);
  check_cancelled();
  pause(pauses_.after_action);
}

void InputController::press_key(std::string_view key_name) {
  check_cancelled();
  const KeyInfo* key = find_key(key_name);
  if (key == nullptr) return;
  const bool esc = key->virtual_key == vk::ESCAPE;
  const uint8_t code = key->virtual_key;
  const uint32_t flags = key->extended ? KEY_EXTENDED : 0;

  auto finish_esc = [&]() noexcept {
    if (!esc) return;
    // Let the synthetic ESC settle before the stop test may read the key again;
    // the read clears the key's "pressed since" state.
    try {
      pause(pauses_.esc_settle);
    } catch (...) {
    }
    try {
      (void)backend_.get_async_key_state(vk::ESCAPE);
    } catch (...) {
    }
    _sending_esc_event = false;
  };
  if (esc) _sending_esc_event = true;
  Always esc_done(finish_esc);

  {
    Always release([&] { key_up(code, flags); });
    record_and_press_key(code, flags);
    ++delivered_;
    if (!esc) check_cancelled();
    pause(pauses_.key_hold);
    if (!esc) check_cancelled();
  }
  if (!esc) check_cancelled();
  pause(pauses_.after_action);
}

void InputController::hold_modifier(uint8_t virtual_key) {
  check_cancelled();
  record_and_press_key(virtual_key, 0);
  ++delivered_;
  check_cancelled();
  pause(pauses_.modifier);
}

void InputController::release_modifier(uint8_t virtual_key) {
  check_cancelled();
  backend_.keybd_event(virtual_key, KEY_UP);
  forget_key(virtual_key);
  ++delivered_;
  check_cancelled();
  pause(pauses_.modifier);
}

void InputController::press_shift() { hold_modifier(vk::SHIFT); }
void InputController::release_shift() { release_modifier(vk::SHIFT); }
void InputController::press_ctrl() { hold_modifier(vk::CONTROL); }
void InputController::release_ctrl() { release_modifier(vk::CONTROL); }

void InputController::shortcut(uint8_t letter) {
  check_cancelled();
  {
    Always release_ctrl_key([&] { key_up(vk::CONTROL, 0); });
    record_and_press_key(vk::CONTROL, 0);
    check_cancelled();
    Always release_letter([&] { key_up(letter, 0); });
    record_and_press_key(letter, 0);
    ++delivered_;
    check_cancelled();
    pause(pauses_.key_hold);
    check_cancelled();
  }  // the letter goes up first, then Ctrl
  check_cancelled();
  pause(pauses_.after_action);
}

void InputController::perform_copy_key() {
  // From the letter on, the target may own the clipboard: what a plain paste then
  // pastes is its text, whoever it was before.
  run_text_on_clipboard_ = false;
  shortcut(vk::KEY_C);
}
void InputController::perform_paste_key() { shortcut(vk::KEY_V); }

void InputController::set_clipboard_text(std::string_view text, int attempts, double pause_seconds) {
  std::string last_error;
  for (int i = 0; i < attempts; ++i) {
    check_cancelled();
    std::optional<std::string> error;
    if (clipboard_ == nullptr) {
      error = "클립보드가 연결되지 않았습니다.";
    } else {
      try {
        error = clipboard_->set_text(text);
      } catch (const std::exception& e) {
        error = e.what();
      }
    }
    if (!error) return;
    last_error = *error;
    pause(pause_seconds);
  }
  throw InputError("클립보드를 사용할 수 없습니다 (다른 프로그램이 점유 중): " + last_error);
}

void InputController::paste_text(std::string_view text, const Report& report, std::string_view where) {
  check_cancelled();
  try {
    set_clipboard_text(text);
  } catch (const AutomationCancelled&) {
    throw;
  } catch (const std::exception& e) {
    if (report) report(std::string("클립보드 오류: ") + e.what());
    throw;
  }
  run_text_on_clipboard_ = true;
  check_cancelled();
  const bool confirm = confirm_pastes_ && clipboard_ != nullptr && clipboard_->tells_reads();
  confirmed_paste(confirm, where);
}

void InputController::release_all_inputs() noexcept {
  std::set<uint8_t> keys;
  std::set<uint32_t> buttons;
  {
    // Taken and emptied in one step, so a key recorded meanwhile by the worker
    // keeps its record.
    std::lock_guard lock(records_mutex_);
    keys.swap(pressed_keys_);
    buttons.swap(pressed_mouse_buttons_);
  }
  for (uint8_t key : keys) {
    try {
      backend_.keybd_event(key, KEY_UP);
    } catch (...) {
    }
  }
  for (uint32_t down : buttons) {
    uint32_t up = platform::MOUSE_LEFTUP;
    if (down == platform::MOUSE_RIGHTDOWN) up = platform::MOUSE_RIGHTUP;
    if (down == platform::MOUSE_MIDDLEDOWN) up = platform::MOUSE_MIDDLEUP;
    try {
      backend_.mouse_event(up);
    } catch (...) {
    }
  }
}

std::set<uint8_t> InputController::pressed_keys() const {
  std::lock_guard lock(records_mutex_);
  return pressed_keys_;
}

std::set<uint32_t> InputController::pressed_mouse_buttons() const {
  std::lock_guard lock(records_mutex_);
  return pressed_mouse_buttons_;
}

}  // namespace zendri::automation
