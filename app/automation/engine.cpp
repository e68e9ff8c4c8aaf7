#include "app/automation/engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>

#include <spdlog/logger.h>

#include "app/automation/run_clipboard.hpp"
#include "app/automation/window_target.hpp"
#include "app/common/constants.hpp"
#include "app/common/log_values.hpp"
#include "app/common/utils.hpp"

namespace zendri::automation {

namespace {

// Events that are one stroke of a key of the key table.
bool is_key_event(std::string_view event) {
  static constexpr std::string_view KEY_EVENTS[] = {"ESC", "End",  "Tab", "Home", "Enter", "Delete",  "Backspace",
                                                    "←",   "↑",    "→",   "↓",    "Page Up", "Page Down", "Space bar"};
  return std::find(std::begin(KEY_EVENTS), std::end(KEY_EVENTS), event) != std::end(KEY_EVENTS);
}

std::string xy_text(int32_t x, int32_t y) { return "(X:" + std::to_string(x) + ", Y:" + std::to_string(y) + ")"; }

// Actions that act at their position (the others ignore it).
bool acts_at_point(std::string_view event, const std::string& cell_text) {
  if (common::is_cell_copy_paste_event(event)) return !cell_text.empty();
  return event == "클릭" || event == "우클릭" || event == "더블클릭";
}

bool row_has_value(const std::vector<std::string>& cells) {
  return std::any_of(cells.begin(), cells.end(), [](const std::string& c) { return common::has_cell_value(c); });
}

}  // namespace

std::string format_duration(double seconds) {
  if (!(seconds >= 0)) seconds = 0;  // negative or NaN never shows
  const double m = std::floor(seconds / 60.0);
  const long long s = static_cast<long long>(std::fmod(seconds, 60.0));
  char buf[64];
  if (m > 0) {
    std::snprintf(buf, sizeof buf, "%.0f:%02lld", m, s);
  } else {
    std::snprintf(buf, sizeof buf, "%lld초", s);
  }
  return buf;
}

std::string value_preview(std::string_view text) {
  if (common::utf8_length(text) <= VALUE_PREVIEW_CHARS) return std::string(text);
  return common::utf8_prefix(text, VALUE_PREVIEW_CHARS) + "...";
}

AutomationEngine::AutomationEngine(UiQueue& queue, std::shared_ptr<spdlog::logger> log, InputController& controller)
    : ui_queue(queue), logger(std::move(log)), controller_(controller) {}

bool AutomationEngine::automation_stop_requested() {
  if (_automation_stop_requested.load()) return true;
  if (automation_running.load() && !controller_._sending_esc_event) {
    try {
      // Down now, or pressed and released since the last test (a short tap).
      if (controller_.backend().get_async_key_state(platform::vk::ESCAPE) &
          (platform::KEY_STATE_DOWN | platform::KEY_STATE_PRESSED_SINCE)) {
        _automation_stop_requested.store(true);
        return true;
      }
    } catch (...) {
      // The key state could not be read: no stop signal.
    }
  }
  if (pause_key != 0 && automation_running.load()) _sample_pause_key();
  return false;
}

void AutomationEngine::_sample_pause_key() {
  uint16_t state = 0;
  try {
    state = controller_.backend().get_async_key_state(pause_key);
  } catch (...) {
    return;  // no key state, no pause signal
  }
  const bool down = (state & platform::KEY_STATE_DOWN) != 0;
  const bool tapped = (state & platform::KEY_STATE_PRESSED_SINCE) != 0;
  const bool was_down = _pause_key_down.exchange(down);
  // A new press: the key went down, or it was pressed and released between two
  // samples. Presses repeated while the key is held do not count.
  if ((down && !was_down) || (tapped && !down && !was_down)) toggle_pause();
}

void AutomationEngine::request_pause(bool pause) {
  _pause_requested.store(pause);
  controller_.clock().wake();
}

bool AutomationEngine::toggle_pause() {
  const double now = controller_.clock().now();
  double last = _last_pause_toggle.load();
  if (now - last < PAUSE_TOGGLE_DEBOUNCE_SECONDS || !_last_pause_toggle.compare_exchange_strong(last, now)) {
    return _pause_requested.load();
  }
  const bool pause = !_pause_requested.load();
  request_pause(pause);
  return pause;
}

void AutomationEngine::set_automation_stop_requested(bool value) {
  _automation_stop_requested.store(value);
  if (value) controller_.clock().wake();
}

void AutomationEngine::connect_input_controller() {
  controller_.cancel_check_callback = [this] { return automation_stop_requested(); };
}

void AutomationEngine::check_cancelled() {
  if (automation_stop_requested()) throw AutomationCancelled();
}

void AutomationEngine::update_status(const std::string& text) { ui_queue.put("status", text); }

void AutomationEngine::add_debug_message(const std::string& text) { add_debug_message(text, text); }

void AutomationEngine::add_debug_message(const std::string& text, const std::string& log_text) {
  // One time for the log file and the window: the line shows when it happened.
  const WallTime at = ui_queue.now();
  if (logger) {
    try {
      logger->log(at, spdlog::source_loc{}, spdlog::level::info, log_text);
    } catch (...) {
      // A failing log file does not stop a run.
    }
  }
  ui_queue.put(UiMessage{"debug", text, at});
}

void AutomationEngine::update_progress_bar(double value, double maximum, const std::string& text) {
  ui_queue.put("progress", ProgressPayload{value, maximum, text});
}

void AutomationEngine::_set_buttons_state(bool running) { ui_queue.put("buttons_state", running); }

void AutomationEngine::release_all_inputs() { controller_.release_all_inputs(); }

int AutomationEngine::repeat_count_for(const AutomationSettings& settings, int col, int display_row) {
  auto flag = [col](const std::map<int, bool>& m) {
    auto it = m.find(col);
    return it != m.end() && it->second;
  };
  if (flag(settings.repeat_mode)) {
    auto it = settings.repeat_count.find(col);
    return it != settings.repeat_count.end() ? it->second : 1;
  }
  if (flag(settings.increment_mode)) return display_row;
  return 1;
}

double AutomationEngine::delay_for(const AutomationSettings& settings, int col) {
  auto it = settings.delays.find(col);
  return it != settings.delays.end() ? it->second : DEFAULT_DELAY_SECONDS;
}

std::string AutomationEngine::_sent_line(const PlanEntry& entry, const std::string& cell_text,
                                        std::optional<int32_t> x, std::optional<int32_t> y,
                                        const std::string& cell_ref, bool for_file) {
  const std::string& event = entry.event;
  const std::string at =
      x && y ? "(" + std::to_string(*x) + "," + std::to_string(*y) + ")" : std::string("(현재위치)");
  if (is_key_event(event)) return cell_ref + ": 키 " + event;
  if (event == "복사") return cell_ref + ": 복사 (Ctrl+C)";
  if (event == "붙여넣기") return cell_ref + ": 붙여넣기 (Ctrl+V)";
  if (event == "클릭" || event == "우클릭" || event == "더블클릭") return cell_ref + ": " + event + " " + at;
  if (common::is_cell_copy_paste_event(event)) {
    return cell_text.empty() ? cell_ref + ": 붙여넣기 데이터 없음"
                             : cell_ref + ": 붙여넣기 '" +
                                   (for_file ? common::value_for_log(cell_text) : value_preview(cell_text)) + "'";
  }
  return {};  // held modifiers and unknown names
}

void AutomationEngine::_log_sent(const PlanEntry& entry, const std::string& cell_text, std::optional<int32_t> x,
                                 std::optional<int32_t> y, const std::string& cell_ref) {
  const std::string line = _sent_line(entry, cell_text, x, y, cell_ref);
  if (!line.empty()) add_debug_message(line, _sent_line(entry, cell_text, x, y, cell_ref, true));
}

void AutomationEngine::_execute_action(const PlanEntry& entry, const std::string& cell_text,
                                       std::optional<int32_t> current_x, std::optional<int32_t> current_y,
                                       const std::string& cell_ref) {
  const std::string& event = entry.event;
  auto& c = controller_;
  const bool has_coord = current_x.has_value() && current_y.has_value();
  // Each line is written once the action has gone out.
  const auto sent = [&] { _log_sent(entry, cell_text, current_x, current_y, cell_ref); };

  if (is_key_event(event)) {
    c.press_key(event);
    sent();
  } else if (event == "(+)Shift") {
    c.press_shift();
  } else if (event == "(-)Shift") {
    c.release_shift();
  } else if (event == "(+)Ctrl") {
    c.press_ctrl();
  } else if (event == "(-)Ctrl") {
    c.release_ctrl();
  } else if (event == "복사") {
    c.perform_copy_key();
    sent();
  } else if (event == "붙여넣기") {
    c.paste_clipboard(cell_ref);
    sent();
  } else if (event == "클릭") {
    if (!has_coord) throw InputError("클릭 좌표가 없습니다.");
    c.click_at_position(*current_x, *current_y);
    sent();
  } else if (event == "우클릭") {
    if (has_coord) {
      c.right_click_at_position(*current_x, *current_y);
      sent();
    } else {
      const auto pos = c.backend().get_cursor_pos();
      if (!pos) throw InputError("현재 마우스 위치를 읽을 수 없습니다 (GetCursorPos 실패)");
      c.right_click_at_position(pos->first, pos->second);
      add_debug_message(cell_ref + ": 우클릭 (현재위치 " + std::to_string(pos->first) + "," +
                        std::to_string(pos->second) + ")");
    }
  } else if (event == "더블클릭") {
    if (!has_coord) throw InputError("더블클릭 좌표가 없습니다.");
    c.double_click_at_position(*current_x, *current_y);
    sent();
  } else if (common::is_cell_copy_paste_event(event)) {
    if (cell_text.empty()) {
      sent();
      return;
    }
    if (has_coord) {
      c.click_at_position(*current_x, *current_y);
      _focus_clicked_window(*current_x, *current_y);
      c.settle(c.pauses().cell_click_gap);
    }
    c.paste_text(cell_text, [this](const std::string& line) { add_debug_message(line); }, cell_ref);
    sent();
  }
  // Any other name does nothing.
}

platform::ScreenPoint AutomationEngine::resolve_action_point(int32_t x, int32_t y,
                                                            const std::optional<common::WindowBinding>& window,
                                                            double wait_seconds, const std::string& where,
                                                            int cache_key) {
  if (!window) return {x, y};
  platform::WindowSystem* windows = controller_.backend().windows();
  if (windows == nullptr) return {x, y};  // no window knowledge here: the plain position
  auto& c = controller_;
  const double deadline = c.clock().now() + std::max(0.0, wait_seconds);
  bool told = false;
  for (;;) {
    c.check_cancelled();
    const WindowTarget target = locate_window_target(*windows, *window, found_windows_[cache_key]);
    if (target.window != 0) found_windows_[cache_key] = target.window;
    if (target.state == WindowTarget::State::Ready) return target.point;
    const double now = c.clock().now();
    if (now >= deadline) throw WindowError(window_error_text(target.state, *window, where));
    if (!told) {
      told = true;
      add_debug_message(where + ": 대상 창을 기다리는 중 - " + window_error_text(target.state, *window, where));
    }
    c.smart_sleep(std::min(WINDOW_RETRY_SECONDS, deadline - now));
  }
}

void AutomationEngine::_note_window_failure(bool failed) {
  if (!failed) {
    window_failures_ = 0;
    return;
  }
  if (++window_failures_ < WINDOW_FAILURES_BEFORE_PAUSE) return;
  window_failures_ = 0;
  add_debug_message("⚠️ 대상 창 오류가 " + std::to_string(WINDOW_FAILURES_BEFORE_PAUSE) +
                    "행 연속되어 일시정지합니다. 대상 창을 확인한 뒤 계속하세요.");
  _pause_requested.store(true);
}

void AutomationEngine::_perform_start_action(int32_t x, int32_t y) {
  auto& c = controller_;
  const std::string event = common::normalize_event_name(start_event);
  if (event.empty()) {
    update_status("첫 시작 좌표로 이동: " + xy_text(x, y));
    c.click_at_position(x, y);
  } else if (event == "클릭" || common::is_cell_copy_paste_event(event)) {
    update_status("첫 시작: 클릭 " + xy_text(x, y));
    c.click_at_position(x, y);
  } else if (event == "우클릭") {
    update_status("첫 시작: 우클릭 " + xy_text(x, y));
    c.right_click_at_position(x, y);
  } else if (event == "더블클릭") {
    update_status("첫 시작: 더블클릭 " + xy_text(x, y));
    c.double_click_at_position(x, y);
  } else if (is_key_event(event)) {
    update_status("첫 시작: " + event + " " + xy_text(x, y));
    c.click_at_position(x, y);
    c.smart_sleep(START_KEY_GAP_SECONDS);
    c.press_key(event);
  } else if (event == "복사") {
    update_status("첫 시작: 복사 (Ctrl+C) " + xy_text(x, y));
    c.click_at_position(x, y);
    c.smart_sleep(START_KEY_GAP_SECONDS);
    c.perform_copy_key();
  } else if (event == "붙여넣기") {
    update_status("첫 시작: 붙여넣기 (Ctrl+V) " + xy_text(x, y));
    c.click_at_position(x, y);
    c.smart_sleep(START_KEY_GAP_SECONDS);
    c.perform_paste_key();
  }
  // Held modifiers and any other name: no start action.
}

std::string progress_text(int64_t completed_events, int64_t total_events, double remaining_seconds) {
  long long percent = 100;
  double remaining = 0.0;
  if (total_events > 0) {
    percent = static_cast<long long>(static_cast<double>(completed_events) / static_cast<double>(total_events) * 100.0);
    remaining = std::max(0.0, remaining_seconds);
  }
  return std::to_string(percent) + "% (" + std::to_string(completed_events) + "/" + std::to_string(total_events) +
         ") 남음: " + format_duration(remaining);
}

void AutomationEngine::_report_row(int grid_row, RowState state, const std::string& error, ActionPoint at) {
  RowOutcome outcome{grid_row, state, error, std::move(at)};
  if (run_recorder) run_recorder->row_outcome(outcome);
  if (report_row_outcomes) ui_queue.put("row_state", std::move(outcome));
}


void AutomationEngine::_note_modifier(const std::string& event) {
  if (event == "(+)Shift") plan_held_.insert(platform::vk::SHIFT);
  if (event == "(-)Shift") plan_held_.erase(platform::vk::SHIFT);
  if (event == "(+)Ctrl") plan_held_.insert(platform::vk::CONTROL);
  if (event == "(-)Ctrl") plan_held_.erase(platform::vk::CONTROL);
}

void AutomationEngine::_await_screen(const PlanEntry& entry, const common::PixelImage& patch, int32_t x, int32_t y,
                                     int display_row, double timeout) {
  auto& c = controller_;
  const PatchRect rect = patch_rect_around(x, y);
  focus_window_at(c.backend(), {x, y});  // the look the patch was taken with
  double deadline = c.clock().now() + timeout;
  bool waited = false;
  while (true) {
    check_cancelled();
    if (_pause_requested.load()) {
      _pause_point();
      deadline = c.clock().now() + timeout;  // the target may have changed while paused
    }
    std::optional<common::PixelImage> shown;
    if (screen_reader_ != nullptr) shown = screen_reader_->grab(rect.x, rect.y, rect.width, rect.height);
    if (shown && compare_patch(patch, *shown).matches) {
      if (waited) add_debug_message(entry.col_label + std::to_string(display_row) + ": 화면 준비됨");
      return;
    }
    if (c.clock().now() >= deadline) {
      if (screen_reader_ == nullptr || !shown) {
        throw std::runtime_error(screen_not_ready_text(entry.col_label, timeout) + " - 화면을 읽을 수 없습니다");
      }
      throw std::runtime_error(screen_not_ready_text(entry.col_label, timeout));
    }
    if (!waited) {
      waited = true;
      add_debug_message(entry.col_label + std::to_string(display_row) + ": 화면 대기");
    }
    const double step = std::min(SCREEN_CHECK_INTERVAL_SECONDS, std::max(0.0, deadline - c.clock().now()));
    _pausable_wait(step);
  }
}

void AutomationEngine::_report_progress() {
  const double left = estimate_.remaining(controller_.clock().now() - automation_start_time);
  update_progress_bar(static_cast<double>(completed_events), static_cast<double>(total_events),
                      progress_text(completed_events, total_events, left));
}

namespace {

// Input events of an action that decide whether it reached the target (see
// InputController::delivered): an action cut short by a stop after all of them
// has been performed.
int deciding_events(const PlanEntry& entry, const std::string& cell_text, bool has_coord) {
  const std::string& event = entry.event;
  if (common::is_cell_copy_paste_event(event)) {
    if (cell_text.empty()) return 0;
    return has_coord ? 2 : 1;  // the click, then the paste
  }
  if (is_key_event(event) || event == "(+)Shift" || event == "(-)Shift" || event == "(+)Ctrl" ||
      event == "(-)Ctrl" || event == "복사" || event == "붙여넣기" || event == "클릭" || event == "우클릭" ||
      event == "더블클릭") {
    return 1;
  }
  return 0;
}

}  // namespace

void AutomationEngine::run_automation(const RowData& data, const std::vector<PlanEntry>& plan, bool has_data_event,
                                      const AutomationSettings& settings, const std::string& start_coord,
                                      const std::string& start_evt, const RowStarts& row_starts) {
  // 1.
  automation_running.store(true);
  set_automation_stop_requested(false);
  _pause_requested.store(false);
  _paused.store(false);
  _pause_key_down.store(false);
  _input_refused.store(false);
  plan_held_.clear();
  found_windows_.clear();
  window_failures_ = 0;
  rows_ = data;
  row_index_of_.clear();
  for (size_t i = 0; i < rows_.size(); ++i) row_index_of_.emplace(rows_[i].first, i);
  current_row_index_ = 0;
  stand_row_ = 0;
  stand_point_.clear();
  {
    std::lock_guard lock(focus_mutex_);
    new_rows_.reset();
    pause_reason_.clear();
  }
  _set_buttons_state(true);
  connect_input_controller();
  _apply_pace(settings);
  // Whatever way the run ends, the clipboard gets back what it held before.
  const RunClipboardScope clipboard_scope(controller_.clipboard());
  start_coordinate = start_coord;
  start_event = start_evt;

  // Where a row begins: the first entry and repetition to perform. A row going on
  // from an action skips the entries before its column, and the repetitions
  // before the given one.
  struct Cursor {
    size_t entry = 0;
    int repetition = 0;
  };
  const auto row_begin = [&](int grid_row) {
    const auto it = row_starts.find(grid_row);
    if (it == row_starts.end() || it->second.col == 0) return Cursor{};
    for (size_t e = 0; e < plan.size(); ++e) {
      if (plan[e].col == it->second.col) return Cursor{e, std::max(0, it->second.repetition)};
      if (plan[e].col > it->second.col) return Cursor{e, 0};
    }
    return Cursor{plan.size(), 0};
  };

  // 2.-5. Actions before a row's own beginning are not part of this run. A row's
  // plan: its actions, and their time with the delay after each.
  const auto row_plan = [&](int grid_row) {
    const int display_row = grid_row - 1;
    const Cursor begin = row_begin(grid_row);
    std::pair<int64_t, double> out{0, 0.0};
    for (size_t e = begin.entry; e < plan.size(); ++e) {
      const auto& entry = plan[e];
      int count = repeat_count_for(settings, entry.col, display_row);
      if (e == begin.entry) count = std::max(0, count - begin.repetition);
      out.first += count;
      out.second += count * (delay_for(settings, entry.col) + _action_estimate(settings, entry));
    }
    return out;
  };
  int success_count = 0;
  int error_count = 0;
  int64_t total = 0;
  double actions_time = 0.0;
  int64_t timed_actions = 0;
  // The rows whose time the plan counts: an empty row in row mode is skipped.
  std::vector<char> timed_rows;
  timed_rows.reserve(data.size());
  for (const auto& [grid_row, cells] : data) {
    const auto [count, seconds] = row_plan(grid_row);
    total += count;
    const bool runs = !has_data_event || row_has_value(cells);
    timed_rows.push_back(runs ? 1 : 0);
    if (!runs) continue;
    actions_time += seconds;
    timed_actions += count;
  }
  const double start_time = !start_coordinate.empty() && common::parse_coordinate_pair(start_coordinate)
                                ? start_action_seconds(settings.pace, start_event)
                                : 0.0;
  estimate_.plan(LEAD_IN_SECONDS, start_time, actions_time, timed_actions, _learned_action_cost(settings.pace));
  completed_events = 0;
  total_events = total;
  total_estimated_seconds = estimate_.planned_seconds();
  update_progress_bar(0, static_cast<double>(total_events),
                      "준비 중 (예상: " + format_duration(total_estimated_seconds) + ")");

  auto& c = controller_;
  try {
    // 6.
    update_status("3초 후 시작됩니다... (ESC 또는 강제 종료 버튼으로 중단)");
    _pausable_wait(LEAD_IN_SECONDS);
    // A first action at a bound position brings its own window to the front.
    const bool bound_first = row_starts.empty() && (!start_coordinate.empty() ? settings.start_window.has_value() :
                             (!plan.empty() && plan.front().window &&
                              plan.front().mode == "coord" && plan.front().x && acts_at_point(plan.front().event, "-")));
    if (!bound_first) _return_focus();
    _input_refused.store(false);  // nothing of the run was typed yet
    // 7.
    automation_start_time = c.clock().now();
    // 8.
    if (!start_coordinate.empty()) {
      check_cancelled();
      if (const auto xy = common::parse_coordinate_pair(start_coordinate)) {
        _pause_point();
        const auto [sx, sy] = resolve_action_point(xy->first, xy->second, settings.start_window,
                                                   settings.window_wait_seconds, "첫 시작 좌표");
        _perform_start_action(sx, sy);
        _pausable_wait(AFTER_START_ACTION_SECONDS);
        estimate_.spent(start_time);
      }
    }
    // 9.
    const int n = static_cast<int>(rows_.size());
    for (size_t row_index = 0; row_index < rows_.size(); ++row_index) {
      current_row_index_ = row_index;
      // Cells may be replaced after a pause (edits made meanwhile): always read
      // them through the reference.
      const int grid_row = rows_[row_index].first;
      const std::vector<std::string>& cells = rows_[row_index].second;
      const int display_row_idx = grid_row - 1;
      const std::string row_text = std::to_string(display_row_idx);
      check_cancelled();
      const Cursor begin = row_begin(grid_row);
      if (has_data_event && !row_has_value(cells)) {
        const auto [skipped, seconds] = row_plan(grid_row);
        total_events = std::max<int64_t>(0, total_events - skipped);
        if (timed_rows[row_index] != 0) estimate_.drop(seconds, skipped);
        add_debug_message("행 " + row_text + ": 빈 행 건너뜀");
        _report_row(grid_row, RowState::skipped);
        continue;
      }
      stand_row_ = display_row_idx;
      stand_point_ = begin.entry < plan.size() ? action_point_text(plan[begin.entry].col_label, begin.repetition) : "";
      _pause_point();
      _report_row(grid_row, RowState::running);
      {
        const auto [count, seconds] = row_plan(grid_row);
        if (timed_rows[row_index] == 0) estimate_.add(seconds, count);  // filled while paused
        estimate_.row_begins(seconds, count);
      }

      // The row's actions in order; `next` is the first one not yet sent.
      const auto count_of = [&](size_t e) { return repeat_count_for(settings, plan[e].col, display_row_idx); };
      const auto advance = [&](Cursor at) {
        if (at.entry < plan.size() && at.repetition + 1 < count_of(at.entry)) return Cursor{at.entry, at.repetition + 1};
        for (size_t e = at.entry + 1; e < plan.size(); ++e) {
          if (count_of(e) > 0) return Cursor{e, 0};
        }
        return Cursor{plan.size(), 0};
      };
      const auto settle = [&](Cursor at) {  // the first real action at or after `at`
        for (size_t e = at.entry; e < plan.size(); ++e) {
          if ((e == at.entry ? at.repetition : 0) < count_of(e)) return Cursor{e, e == at.entry ? at.repetition : 0};
        }
        return Cursor{plan.size(), 0};
      };
      const Cursor first = settle(Cursor{});
      Cursor next = settle(begin);
      const auto point_at = [&](Cursor at) {
        if (at.entry >= plan.size()) return ActionPoint{};
        return ActionPoint{plan[at.entry].col, at.repetition, plan[at.entry].col_label,
                           std::vector<uint8_t>(plan_held_.begin(), plan_held_.end())};
      };
      const auto stand_at = [&](Cursor at) {
        stand_point_ = at.entry < plan.size() ? action_point_text(plan[at.entry].col_label, at.repetition) : "";
      };
      stand_at(next);
      bool row_done = false;
      const int this_row = grid_row;  // a structured binding is not captured by every compiler
      const auto finish_row = [&] {
        _check_refused_input();  // the row's input may have gone to this program
        row_done = true;
        ++success_count;
        _note_window_failure(false);
        update_status("진행 중: " + row_text + "행 완료 (" + std::to_string(success_count) + "/" +
                      std::to_string(n) + ") - " + _row_status_hint());
        add_debug_message("행 " + row_text + " 완료");
        _report_row(this_row, RowState::done);
      };
      try {
        // A row going on from an action first holds again what its earlier actions held.
        if (const auto it = row_starts.find(grid_row); it != row_starts.end() && next.entry < plan.size()) {
          for (uint8_t key : it->second.held_keys) {
            if (key == platform::vk::SHIFT) c.press_shift();
            if (key == platform::vk::CONTROL) c.press_ctrl();
            plan_held_.insert(key);
          }
        }
        if (next.entry >= plan.size()) finish_row();
        for (size_t e = begin.entry; e < plan.size(); ++e) {
          const auto& entry = plan[e];
          check_cancelled();
          const size_t idx = static_cast<size_t>(entry.col - 1);
          const auto cell_now = [&] {
            return (entry.col >= 1 && idx < cells.size() && common::has_cell_value(cells[idx])) ? cells[idx]
                                                                                                 : std::string();
          };
          std::string cell_text = cell_now();
          std::optional<int32_t> cx, cy;
          if (entry.mode == "coord" && entry.x && entry.y) {
            cx = entry.x;
            cy = entry.y;
          }
          const std::string cell_ref = entry.col_label + row_text;
          const int count = count_of(e);
          const double delay = delay_for(settings, entry.col);
          int needed = deciding_events(entry, cell_text, cx.has_value());
          const auto patch_it = settings.screen_patches.find(entry.col);
          const common::PixelImage* patch = patch_it != settings.screen_patches.end() ? patch_it->second.get() : nullptr;
          const int first_rep = e == begin.entry ? begin.repetition : 0;
          for (int rep = first_rep; rep < count; ++rep) {
            check_cancelled();
            if (_pause_requested.load()) {
              _pause_point();
              cell_text = cell_now();  // edited while paused
              needed = deciding_events(entry, cell_text, cx.has_value());
            }
            // Keys of an input-mode action go wherever the keyboard focus is.
            if (needed > 0 && entry.mode == "input") _check_input_focus(entry);
            _check_refused_input();
            // A bound position is where its window is now, for the screen check
            // as for the action (found again after a wait: the window may move).
            const bool check = rep == first_rep && patch != nullptr && cx && cy;
            std::optional<int32_t> ax = cx, ay = cy;
            const auto resolve = [&] {
              const auto [px, py] = resolve_action_point(*cx, *cy, entry.window, settings.window_wait_seconds,
                                                         entry.col_label + "열", entry.col);
              ax = px;
              ay = py;
            };
            const bool bound = cx && entry.window;
            if (bound && (check || acts_at_point(entry.event, cell_text))) resolve();
            if (check) {
              _await_screen(entry, *patch, *ax, *ay, display_row_idx, settings.screen_check_timeout);
              if (bound && acts_at_point(entry.event, cell_text)) resolve();
            }
            if (ax && ay && acts_at_point(entry.event, cell_text)) _check_point_clear(entry, *ax, *ay);
            const uint64_t before = c.delivered();
            try {
              _execute_action(entry, cell_text, ax, ay, cell_ref);
            } catch (const AutomationCancelled&) {
              // Stopped inside the action after its deciding input went out: the
              // target has it, so it counts as sent.
              if (needed > 0 && c.delivered() - before >= static_cast<uint64_t>(needed)) {
                _log_sent(entry, cell_text, ax, ay, cell_ref);
                _note_modifier(entry.event);
                next = advance(Cursor{e, rep});
                stand_at(next);
                ++completed_events;
                if (next.entry >= plan.size() && !_input_refused.load()) finish_row();
              }
              throw;
            }
            _note_modifier(entry.event);
            next = advance(Cursor{e, rep});
            stand_at(next);
            if (run_recorder && next.entry < plan.size()) run_recorder->action_sent(grid_row, point_at(next));
            ++completed_events;
            estimate_.action_sent(_action_estimate(settings, entry), delay);
            _report_progress();
            if (next.entry >= plan.size() && !row_done) finish_row();
            if (rep < count - 1) _pausable_wait(delay);
          }
          _pausable_wait(delay);
        }
        if (!row_done) finish_row();
        // Input refused in the wait after the row's last action was the row's own.
        if (_input_refused.exchange(false)) {
          --success_count;
          throw InputLost(REFUSED_INPUT_TEXT);
        }
      } catch (const AutomationCancelled&) {
        if (!row_done && report_row_outcomes) {
          if (_input_refused.load()) {
            _report_row(grid_row, RowState::failed, REFUSED_INPUT_TEXT);
          } else if (next.entry == first.entry && next.repetition == first.repetition) {
            _report_row(grid_row, RowState::not_reached);
          } else {
            _report_row(grid_row, RowState::interrupted, {}, point_at(next));
          }
        }
        throw;
      } catch (const std::exception& e) {
        ++error_count;
        const bool lost = dynamic_cast<const InputLost*>(&e) != nullptr;
        const bool refused = lost && std::string_view(e.what()) == REFUSED_INPUT_TEXT;
        // Some of the row is in the target (from this run or an earlier one): the
        // next record must not go into the half-filled form. The run pauses, and
        // the row can go on from its first action not sent (unless input went
        // astray, when nobody knows what arrived).
        const bool half = !(next.entry == first.entry && next.repetition == first.repetition);
        ActionPoint point = half && !refused ? point_at(next) : ActionPoint{};
        update_status("오류 발생 (행 " + row_text + "): " + e.what());
        add_debug_message("행 " + row_text + " 오류: " + common::utf8_prefix(e.what(), ROW_ERROR_LOG_CHARS));
        _report_row(grid_row, RowState::failed, e.what(), point);
        _note_window_failure(dynamic_cast<const WindowError*>(&e) != nullptr);
        if (half) {
          const std::string how_far =
              point.col != 0 ? entered_until_text(plan, point) : std::string("일부");
          add_debug_message("⚠️ 행 " + row_text + ": " + how_far + " 입력된 채 오류 - 대상의 입력란을 확인한 뒤 계속하세요");
          _pause_for("행 " + row_text + "이 " + how_far + " 입력된 채 오류");
        } else if (lost) {
          _pause_for(e.what());
        } else if (dynamic_cast<const PasteNotDelivered*>(&e) != nullptr) {
          _pause_after_lost_paste();
        }
        stand_point_.clear();
        _pausable_wait(AFTER_ROW_ERROR_SECONDS);
      }
      estimate_.row_ends();
    }
    // 10.
    if (error_count == 0) _learn_action_cost(settings.pace, c.clock().now() - automation_start_time);
    update_progress_bar(static_cast<double>(total_events), static_cast<double>(total_events),
                        "100% 완료! (" + std::to_string(total_events) + "/" + std::to_string(total_events) + ")");
    ui_queue.put("showinfo", TitledText{"완료", "Zendri 실행 완료!\n성공: " + std::to_string(success_count) +
                                                    "행\n오류: " + std::to_string(error_count) + "행"});
    update_status("Zendri 실행 완료: " + std::to_string(success_count) + "행 성공, " + std::to_string(error_count) +
                  "행 오류");
    add_debug_message("완료: 성공 " + std::to_string(success_count) + ", 오류 " + std::to_string(error_count));
  } catch (const AutomationCancelled&) {
    // 11.
    add_debug_message(_stand_text("중단", " 앞"));
    if (report_row_outcomes) ui_queue.put("rows_ended", std::monostate{});
    update_status("⚠️ 자동화 중단됨 - " + std::to_string(success_count) + "행 완료");
    ui_queue.put("showinfo", TitledText{"중단됨", "자동화가 중단되었습니다.\n\n완료: " + std::to_string(success_count) +
                                                       "행\n오류: " + std::to_string(error_count) + "행"});
  } catch (const std::exception& e) {
    // 12.
    if (report_row_outcomes) ui_queue.put("rows_ended", std::monostate{});
    const std::string text = e.what();
    update_status("오류로 자동화 종료: " + text);
    add_debug_message("오류: " + text);
    ui_queue.put("showerror", TitledText{"오류", "자동화 실행 중 오류가 발생했습니다:\n" + text});
  } catch (...) {
    if (report_row_outcomes) ui_queue.put("rows_ended", std::monostate{});
    const std::string text = "알 수 없는 오류";
    update_status("오류로 자동화 종료: " + text);
    add_debug_message("오류: " + text);
    ui_queue.put("showerror", TitledText{"오류", "자동화 실행 중 오류가 발생했습니다:\n" + text});
  }
  // 13.
  if (run_recorder) run_recorder->run_ended();
  automation_running.store(false);
  set_automation_stop_requested(false);
  _pause_requested.store(false);
  _paused.store(false);
  release_all_inputs();
  _set_buttons_state(false);
  update_progress_bar(0, 100, "대기 중");
}

}  // namespace zendri::automation
