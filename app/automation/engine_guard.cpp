// The parts of a run that keep a record from going wrong: pauses (and what the
// run takes up again after one: the held modifiers, the cells as the sheet holds
// them now), the keyboard focus handed back at the end of a lead-in and checked
// before every input-mode action, input that this program received instead of
// the target, and the log lines that say where the run stood.
#include <algorithm>

#include "app/automation/engine.hpp"
#include "app/platform/window_system.hpp"

namespace zendri::automation {

std::string entered_until_text(const std::vector<PlanEntry>& plan, const ActionPoint& point) {
  if (point.repetition > 0) return point.col_label + "열 " + std::to_string(point.repetition) + "번째 반복까지";
  const PlanEntry* before = nullptr;
  for (const auto& entry : plan) {
    if (entry.col < point.col) before = &entry;
  }
  return before != nullptr ? before->col_label + "열까지" : point.col_label + "열 앞까지";
}

std::string action_point_text(const std::string& col_label, int repetition) {
  std::string text = col_label + "열";
  if (repetition > 0) {
    text += ' ';
    text += std::to_string(repetition + 1);
    text += "번째 반복";
  }
  return text;
}

std::string AutomationEngine::_row_status_hint() const {
  std::string hint = "ESC: 중단";
  if (pause_key != 0) hint += ", " + pause_key_name + ": 일시정지";
  return hint;
}

std::string AutomationEngine::paused_status_text() const {
  const std::string resume_hint = pause_key != 0 ? pause_key_name + " 키나 계속 버튼으로 재개" : "계속 버튼으로 재개";
  std::string reason;
  {
    std::lock_guard lock(focus_mutex_);
    reason = pause_reason_;
  }
  if (!reason.empty()) reason = " (" + reason + ")";
  return "⏸️ 일시정지됨" + reason + " - " + resume_hint + " (ESC: 중단)";
}

void AutomationEngine::_pause_for(const std::string& reason) {
  {
    std::lock_guard lock(focus_mutex_);
    pause_reason_ = reason;
  }
  _pause_requested.store(true);
}

void AutomationEngine::_pausable_wait(double seconds) {
  controller_.smart_sleep(seconds, [this] { return _pause_requested.load(); });
}

std::string AutomationEngine::_stand_text(const char* what, const char* point_suffix) const {
  std::string text = stand_row_ > 0 ? "행 " + std::to_string(stand_row_) + ": " : "시작 전: ";
  text += what;
  if (stand_row_ > 0) text += stand_point_.empty() ? std::string(" (행을 마친 뒤)") : " (" + stand_point_ + point_suffix + ")";
  return text;
}

void AutomationEngine::_pause_point() {
  if (!_pause_requested.load()) return;
  auto& c = controller_;
  // Modifiers held by "(+)Shift" / "(+)Ctrl" are pressed again before going on.
  std::set<uint8_t> held;
  while (_pause_requested.load()) {
    for (uint8_t key : c.pressed_keys()) {
      if (key == platform::vk::SHIFT || key == platform::vk::CONTROL) held.insert(key);
    }
    c.release_all_inputs();
    const double paused_at = c.clock().now();
    _paused.store(true);
    ui_queue.put("paused", true);
    update_status(paused_status_text());
    add_debug_message(_stand_text("일시정지", " 앞"));
    const int64_t percent = total_events > 0 ? completed_events * 100 / total_events : 100;
    update_progress_bar(static_cast<double>(completed_events), static_cast<double>(total_events),
                        "일시정지 - " + std::to_string(percent) + "% (" + std::to_string(completed_events) + "/" +
                            std::to_string(total_events) + ")");
    // Nothing is pressed while paused; the stop test keeps sampling ESC and the
    // pause key.
    const auto stop_or_resume = [this, &c] { return c.cancel_check_callback() || !_pause_requested.load(); };
    while (_pause_requested.load()) {
      c.check_cancelled();
      c.clock().wait_for(1.0, stop_or_resume);
    }
    c.check_cancelled();
    _paused.store(false);
    {
      std::lock_guard lock(focus_mutex_);
      pause_reason_.clear();
    }
    ui_queue.put("paused", false);
    update_status("3초 후 다시 시작합니다... (" + _row_status_hint() + ")");
    _pausable_wait(LEAD_IN_SECONDS);
    // The pause and its lead-in do not count as run time.
    automation_start_time += c.clock().now() - paused_at;
    if (!_pause_requested.load()) _return_focus();  // pauses again when it cannot
  }
  _take_new_rows();
  // What reached this program before the pause or during its lead-in is no input
  // of the rows to come.
  _input_refused.store(false);
  for (uint8_t key : held) {
    if (key == platform::vk::SHIFT) c.press_shift();
    if (key == platform::vk::CONTROL) c.press_ctrl();
  }
  add_debug_message(_stand_text("다시 시작", "부터"));
}

void AutomationEngine::use_rows_from_now(RowData rows) {
  std::lock_guard lock(focus_mutex_);
  new_rows_ = std::move(rows);
}

void AutomationEngine::_take_new_rows() {
  std::optional<RowData> rows;
  {
    std::lock_guard lock(focus_mutex_);
    rows.swap(new_rows_);
  }
  if (!rows) return;
  int changed = 0;
  for (auto& [grid_row, cells] : *rows) {
    const auto it = row_index_of_.find(grid_row);
    // Rows already entered stay as they were; the running row reads its cells
    // again for the actions it has not sent yet.
    if (it == row_index_of_.end() || it->second < current_row_index_) continue;
    auto& mine = rows_[it->second].second;
    if (mine != cells) {
      mine = std::move(cells);
      ++changed;
    }
  }
  if (changed > 0) add_debug_message("일시정지 중 고친 셀을 반영함: " + std::to_string(changed) + "행");
}

void AutomationEngine::set_focus_guard(FocusGuard guard) {
  std::lock_guard lock(focus_mutex_);
  focus_guard_ = std::move(guard);
}

FocusGuard AutomationEngine::_focus_guard() const {
  std::lock_guard lock(focus_mutex_);
  return focus_guard_;
}

namespace {

bool is_own(const FocusGuard& guard, platform::WindowHandle w) {
  return w != 0 && std::find(guard.own_windows.begin(), guard.own_windows.end(), w) != guard.own_windows.end();
}

bool over_own(platform::InputBackend& backend, const FocusGuard& guard, platform::ScreenPoint p) {
  platform::WindowSystem* windows = backend.windows();
  if (windows == nullptr) return false;
  return std::any_of(guard.own_windows.begin(), guard.own_windows.end(),
                     [&](platform::WindowHandle w) { return windows->shows_at(p, w); });
}

// Where keys would go with no window focused (the root window): the window under
// the pointer.
bool pointer_over_own(platform::InputBackend& backend, const FocusGuard& guard) {
  if (backend.windows() == nullptr) return false;
  const auto pos = backend.get_cursor_pos();
  return pos && over_own(backend, guard, *pos);
}

}  // namespace

bool AutomationEngine::_return_focus() {
  const FocusGuard guard = _focus_guard();
  if (guard.own_windows.empty()) return true;
  auto& backend = controller_.backend();
  const platform::WindowHandle focused = backend.focused_window();
  if (focused != 0 && !is_own(guard, focused)) return true;  // the user chose a window during the lead-in
  // Zendri holds the focus, or no window does (keys would go to whatever is under
  // the pointer): the window that was in front before gets it back. With none
  // known and no window focused the run goes on: the check before every
  // input-mode action stops keys that would reach Zendri.
  if (focused == 0 && (guard.return_to == 0 || is_own(guard, guard.return_to))) return true;
  auto& c = controller_;
  bool given = guard.return_to != 0 && !is_own(guard, guard.return_to) && backend.focus_window(guard.return_to);
  const double until = c.clock().now() + FOCUS_RETURN_BOUND_SECONDS;
  while (given && backend.focused_window() != guard.return_to) {
    if (c.clock().now() >= until) {
      given = false;
      break;
    }
    c.smart_sleep(SMART_SLEEP_STEP);
  }
  if (given) {
    add_debug_message("키보드 포커스를 이전 창으로 돌려줌");
    return true;
  }
  // Typing on would go into this program's own window: pause, and let the user
  // choose the target before going on.
  add_debug_message(guard.return_to != 0 ? "⚠️ 키보드 포커스를 이전 창으로 돌려주지 못해 일시정지합니다"
                                         : "⚠️ 키보드 포커스가 Zendri에 있고 돌려줄 창을 알 수 없어 일시정지합니다");
  _pause_for("키보드 포커스가 Zendri에 있습니다. 대상 창을 누른 뒤 계속하세요");
  return false;
}

void AutomationEngine::_check_input_focus(const PlanEntry& entry) {
  const FocusGuard guard = _focus_guard();
  if (guard.own_windows.empty()) return;
  auto& backend = controller_.backend();
  const platform::WindowHandle focused = backend.focused_window();
  if (is_own(guard, focused)) {
    throw InputLost("키보드 포커스가 Zendri 창에 있어 " + entry.col_label + "열을 입력하지 않았습니다");
  }
  if (focused == 0 && pointer_over_own(backend, guard)) {
    throw InputLost("키보드 포커스가 없고 마우스가 Zendri 위에 있어 " + entry.col_label + "열을 입력하지 않았습니다");
  }
}

void AutomationEngine::_focus_clicked_window(int32_t x, int32_t y) {
  const FocusGuard guard = _focus_guard();
  if (guard.own_windows.empty()) return;
  auto& backend = controller_.backend();
  const platform::WindowHandle focused = backend.focused_window();
  if (!is_own(guard, focused) && !(focused == 0 && pointer_over_own(backend, guard))) return;
  // A click gives its window the focus where a window manager runs; without one
  // the focus stays with Zendri when the user clicked it last, and the keys
  // that follow the click would reach Zendri: the clicked window gets it.
  platform::WindowSystem* windows = backend.windows();
  const platform::WindowHandle at = windows != nullptr ? windows->window_at({x, y}) : 0;
  if (at == 0 || is_own(guard, at) || !backend.focus_window(at)) return;
  auto& c = controller_;
  const double until = c.clock().now() + FOCUS_RETURN_BOUND_SECONDS;
  while (backend.focused_window() != at && c.clock().now() < until) c.smart_sleep(SMART_SLEEP_STEP);
}

void AutomationEngine::_check_point_clear(const PlanEntry& entry, int32_t x, int32_t y) {
  const FocusGuard guard = _focus_guard();
  if (guard.own_windows.empty() || !over_own(controller_.backend(), guard, {x, y})) return;
  throw InputLost("Zendri 창이 " + entry.col_label + "열의 위치를 가리고 있어 누르지 않았습니다. Zendri 창을 옮긴 뒤 계속하세요");
}

void AutomationEngine::note_refused_input() { _input_refused.store(true); }

void AutomationEngine::_check_refused_input() {
  if (_input_refused.exchange(false)) throw InputLost(REFUSED_INPUT_TEXT);
}

}  // namespace zendri::automation
