#include "app/platform/fake_input.hpp"

#include <algorithm>
#include <cstdio>

namespace zendri::platform {

namespace {

std::string hex_key(uint8_t key) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(key));
  return buf;
}

template <typename T>
void erase_value(std::vector<T>& v, T value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

template <typename T>
void add_value(std::vector<T>& v, T value) {
  if (std::find(v.begin(), v.end(), value) == v.end()) v.push_back(value);
}

}  // namespace

FakeInput::FakeInput(TimeSource now) : now_(std::move(now)) {}

bool FakeInput::grab_key(uint8_t virtual_key, bool grab) {
  std::lock_guard lock(mutex_);
  calls_.push_back({now_locked(), (grab ? "grab " : "ungrab ") + hex_key(virtual_key)});
  return true;
}

FakeWindows& FakeInput::enable_windows() {
  if (!windows_) windows_ = std::make_unique<FakeWindows>(this);
  return *windows_;
}

double FakeInput::now_locked() const { return now_ ? now_() : 0.0; }

std::string FakeInput::mouse_flag_name(uint32_t flags) {
  struct Name {
    uint32_t flag;
    const char* name;
  };
  static const Name names[] = {{MOUSE_LEFTDOWN, "LEFTDOWN"},     {MOUSE_LEFTUP, "LEFTUP"},
                               {MOUSE_RIGHTDOWN, "RIGHTDOWN"},   {MOUSE_RIGHTUP, "RIGHTUP"},
                               {MOUSE_MIDDLEDOWN, "MIDDLEDOWN"}, {MOUSE_MIDDLEUP, "MIDDLEUP"}};
  std::string out;
  for (const auto& n : names) {
    if (flags & n.flag) {
      if (!out.empty()) out += '|';
      out += n.name;
    }
  }
  return out.empty() ? "0" : out;
}

bool FakeInput::set_cursor_pos(int32_t x, int32_t y) {
  std::lock_guard lock(mutex_);
  calls_.push_back({now_locked(), "move " + std::to_string(x) + "," + std::to_string(y)});
  ++moves_;
  if (cursor_fails_ || std::find(refused_moves_.begin(), refused_moves_.end(), moves_) != refused_moves_.end()) {
    return false;
  }
  cursor_ = ScreenPoint{x, y};
  return true;
}

std::optional<ScreenPoint> FakeInput::get_cursor_pos() {
  std::lock_guard lock(mutex_);
  calls_.push_back({now_locked(), "get_cursor"});
  return cursor_;
}

void FakeInput::mouse_event(uint32_t flags) {
  std::lock_guard lock(mutex_);
  calls_.push_back({now_locked(), "mouse " + mouse_flag_name(flags)});
  if (flags & MOUSE_LEFTDOWN) add_value(buttons_down_, MOUSE_LEFTDOWN);
  if (flags & MOUSE_RIGHTDOWN) add_value(buttons_down_, MOUSE_RIGHTDOWN);
  if (flags & MOUSE_MIDDLEDOWN) add_value(buttons_down_, MOUSE_MIDDLEDOWN);
  if (flags & MOUSE_LEFTUP) erase_value(buttons_down_, MOUSE_LEFTDOWN);
  if (flags & MOUSE_RIGHTUP) erase_value(buttons_down_, MOUSE_RIGHTDOWN);
  if (flags & MOUSE_MIDDLEUP) erase_value(buttons_down_, MOUSE_MIDDLEDOWN);
}

void FakeInput::keybd_event(uint8_t virtual_key, uint32_t flags) {
  const bool up = (flags & KEY_UP) != 0;
  std::function<void(uint8_t, bool)> sink;
  {
    std::lock_guard lock(mutex_);
    std::string text = "key " + hex_key(virtual_key) + (up ? " up" : " down");
    if (flags & KEY_EXTENDED) text += " ext";
    calls_.push_back({now_locked(), std::move(text)});
    if (up) {
      erase_value(keys_down_, virtual_key);
    } else {
      add_value(keys_down_, virtual_key);
    }
    sink = key_sink_;
  }
  if (sink) sink(virtual_key, up);
}

WindowHandle FakeInput::focused_window() {
  std::lock_guard lock(mutex_);
  if (focus_pending_ != 0 && now_locked() >= focus_at_) {
    focused_ = focus_pending_;
    focus_pending_ = 0;
  }
  return focused_;
}

bool FakeInput::focus_window(WindowHandle window) {
  std::lock_guard lock(mutex_);
  char buf[32];
  std::snprintf(buf, sizeof buf, "focus 0x%llX", static_cast<unsigned long long>(window));
  calls_.push_back({now_locked(), buf});
  if (focus_refused_) return false;
  if (focus_delay_ > 0) {
    focus_pending_ = window;
    focus_at_ = now_locked() + focus_delay_;
  } else {
    focused_ = window;
  }
  return true;
}

void FakeInput::set_focused_window(WindowHandle window) {
  std::lock_guard lock(mutex_);
  focused_ = window;
  focus_pending_ = 0;
}

void FakeInput::set_focus_refused(bool refused) {
  std::lock_guard lock(mutex_);
  focus_refused_ = refused;
}

void FakeInput::set_focus_delay(double delay) {
  std::lock_guard lock(mutex_);
  focus_delay_ = delay;
}

void FakeInput::set_key_sink(std::function<void(uint8_t, bool)> sink) {
  std::lock_guard lock(mutex_);
  key_sink_ = std::move(sink);
}

uint16_t FakeInput::get_async_key_state(uint8_t virtual_key) {
  std::lock_guard lock(mutex_);
  const double t = now_locked();
  calls_.push_back({t, "key_state " + hex_key(virtual_key)});
  bool down = std::find(fixed_down_.begin(), fixed_down_.end(), virtual_key) != fixed_down_.end();
  bool pressed_since = false;
  for (auto& p : presses_) {
    if (p.key != virtual_key || t < p.from) continue;
    if (t < p.to) down = true;
    if (!p.reported) pressed_since = true;
    p.reported = true;
  }
  if (synthetic_visible_) {
    auto has_button = [&](uint32_t f) { return std::find(buttons_down_.begin(), buttons_down_.end(), f) != buttons_down_.end(); };
    if (std::find(keys_down_.begin(), keys_down_.end(), virtual_key) != keys_down_.end()) down = true;
    if (virtual_key == vk::LBUTTON && has_button(MOUSE_LEFTDOWN)) down = true;
    if (virtual_key == vk::RBUTTON && has_button(MOUSE_RIGHTDOWN)) down = true;
  }
  return static_cast<uint16_t>((down ? KEY_STATE_DOWN : 0) | (pressed_since ? KEY_STATE_PRESSED_SINCE : 0));
}

void FakeInput::set_cursor_fails(bool fails) {
  std::lock_guard lock(mutex_);
  cursor_fails_ = fails;
}

void FakeInput::refuse_cursor_moves(std::vector<int> move_numbers) {
  std::lock_guard lock(mutex_);
  refused_moves_ = std::move(move_numbers);
}

void FakeInput::set_cursor_pos_reading(std::optional<ScreenPoint> pos) {
  std::lock_guard lock(mutex_);
  cursor_ = pos;
}

void FakeInput::set_physical_down(uint8_t virtual_key, bool down) {
  std::lock_guard lock(mutex_);
  if (down) {
    add_value(fixed_down_, virtual_key);
  } else {
    erase_value(fixed_down_, virtual_key);
  }
}

void FakeInput::add_physical_press(uint8_t virtual_key, double from, double to) {
  std::lock_guard lock(mutex_);
  presses_.push_back({virtual_key, from, to});
}

void FakeInput::set_synthetic_visible(bool visible) {
  std::lock_guard lock(mutex_);
  synthetic_visible_ = visible;
}

void FakeInput::record(std::string text) {
  std::lock_guard lock(mutex_);
  calls_.push_back({now_locked(), std::move(text)});
}

std::vector<RecordedCall> FakeInput::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> FakeInput::texts(bool with_key_state_reads) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& c : calls_) {
    if (!with_key_state_reads && c.text.rfind("key_state ", 0) == 0) continue;
    out.push_back(c.text);
  }
  return out;
}

void FakeInput::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::vector<uint8_t> FakeInput::keys_down() const {
  std::lock_guard lock(mutex_);
  return keys_down_;
}

std::vector<uint32_t> FakeInput::buttons_down() const {
  std::lock_guard lock(mutex_);
  return buttons_down_;
}

FakeClipboard::FakeClipboard(FakeInput* log) : log_(log) {}

std::optional<std::string> FakeClipboard::set_text(std::string_view text) {
  std::optional<std::string> result;
  {
    std::lock_guard lock(mutex_);
    ++attempts_;
    if (busy_ != 0) {
      if (busy_ > 0) --busy_;
      result = error_;
    } else {
      if (run_.take_keep()) run_.keep(holds_text_ ? std::optional<std::string>(text_) : std::nullopt);
      text_ = std::string(text);
      holds_text_ = true;
      taken_ = false;
      run_.set();
      expecting_ = false;
    }
  }
  if (log_ != nullptr) log_->record(result ? "clipboard busy" : "clipboard " + std::string(text));
  return result;
}

void FakeClipboard::set_busy(int attempts, std::string error) {
  std::lock_guard lock(mutex_);
  busy_ = attempts;
  error_ = std::move(error);
}

std::string FakeClipboard::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

int FakeClipboard::attempts() const {
  std::lock_guard lock(mutex_);
  return attempts_;
}

void FakeClipboard::set_target_reads(std::function<double()> now, double delay) {
  std::lock_guard lock(mutex_);
  now_ = std::move(now);
  read_delay_ = delay;
}

void FakeClipboard::ignore_text(std::string text) {
  std::lock_guard lock(mutex_);
  ignored_.push_back(std::move(text));
}

void FakeClipboard::ignore_expectation(int n) {
  std::lock_guard lock(mutex_);
  ignored_expectations_.push_back(n);
}

int FakeClipboard::expectations() const {
  std::lock_guard lock(mutex_);
  return expectations_;
}

void FakeClipboard::set_manager_reads(bool on) {
  std::lock_guard lock(mutex_);
  manager_ = on;
}

bool FakeClipboard::tells_reads() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(now_);
}

void FakeClipboard::expect_reader(WindowHandle window) {
  std::lock_guard lock(mutex_);
  expected_ = window;
  ++expectations_;
  expecting_ = static_cast<bool>(now_);
  expected_at_ = now_ ? now_() : 0;
}

ClipboardReads FakeClipboard::reads() const {
  std::lock_guard lock(mutex_);
  ClipboardReads reads;
  if (taken_) return reads;  // the other program serves its text: no read comes here
  if (manager_ && expecting_) reads.by_others = 1;
  const bool ignored = std::find(ignored_.begin(), ignored_.end(), text_) != ignored_.end() ||
                       std::find(ignored_expectations_.begin(), ignored_expectations_.end(), expectations_) !=
                           ignored_expectations_.end();
  if (expecting_ && !ignored && now_() >= expected_at_ + read_delay_) reads.by_target = 1;
  return reads;
}

void FakeClipboard::take_by_other() {
  std::lock_guard lock(mutex_);
  taken_ = true;
}

bool FakeClipboard::owns_text() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(now_) && !taken_;
}

WindowHandle FakeClipboard::expected_reader() const {
  std::lock_guard lock(mutex_);
  return expected_;
}

void FakeClipboard::set_held(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  keeps_ = true;
  holds_text_ = text.has_value();
  text_ = text.value_or("");
}

void FakeClipboard::begin_run() {
  std::lock_guard lock(mutex_);
  run_.begin();
  if (!keeps_) (void)run_.take_keep();  // keeps nothing it was not told of
}

void FakeClipboard::end_run() {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    std::optional<std::string> previous;
    if (!keeps_) {
      (void)run_.take_keep();
      return;
    }
    if (!run_.end(previous)) return;
    expecting_ = false;
    holds_text_ = previous.has_value();
    text_ = previous.value_or("");
    line = previous ? "clipboard restored " + *previous : "clipboard emptied";
  }
  if (log_ != nullptr) log_->record(line);
}

bool FakeClipboard::holds_text() const {
  std::lock_guard lock(mutex_);
  return holds_text_;
}

}  // namespace zendri::platform
