// The run's looks at the screen: the screen check before a checked column's first
// action in a row, and the after-row check once a row's last action is sent.
// Both compare through compare_patch and wait through _wait_for_look.
#include <algorithm>

#include "app/automation/engine.hpp"
#include "app/automation/row_check.hpp"
#include "app/automation/window_target.hpp"

namespace zendri::automation {

bool AutomationEngine::_wait_for_look(double timeout, const std::function<bool()>& look,
                                      const std::function<void()>& on_wait) {
  auto& c = controller_;
  double deadline = c.clock().now() + timeout;
  bool waited = false;
  while (true) {
    check_cancelled();
    if (_pause_requested.load()) {
      _pause_point();
      deadline = c.clock().now() + timeout;  // the target may have changed while paused
    }
    if (look()) return true;
    if (c.clock().now() >= deadline) return false;
    if (!waited) {
      waited = true;
      if (on_wait) on_wait();
    }
    const double step = std::min(SCREEN_CHECK_INTERVAL_SECONDS, std::max(0.0, deadline - c.clock().now()));
    _pausable_wait(step);
  }
}

void AutomationEngine::_await_screen(const PlanEntry& entry, const common::PixelImage& patch, int32_t x, int32_t y,
                                     int display_row, double timeout) {
  const PatchRect rect = patch_rect_around(x, y);
  focus_window_at(controller_.backend(), {x, y});  // the look the patch was taken with
  bool waited = false;
  bool readable = false;
  const auto look = [&] {
    std::optional<common::PixelImage> shown;
    if (screen_reader_ != nullptr) shown = screen_reader_->grab(rect.x, rect.y, rect.width, rect.height);
    readable = shown.has_value();
    return shown && compare_patch(patch, *shown).matches;
  };
  const std::string cell = entry.col_label + std::to_string(display_row);
  if (_wait_for_look(timeout, look, [&] {
        waited = true;
        add_debug_message(cell + ": 화면 대기");
      })) {
    if (waited) add_debug_message(cell + ": 화면 준비됨");
    return;
  }
  if (!readable) throw std::runtime_error(screen_not_ready_text(entry.col_label, timeout) + " - 화면을 읽을 수 없습니다");
  throw std::runtime_error(screen_not_ready_text(entry.col_label, timeout));
}

void AutomationEngine::_check_row(const RowCheck& check, int display_row) {
  row_check_running_ = true;
  const common::PixelImage& patch = *check.patch;
  platform::WindowSystem* windows = check.window ? controller_.backend().windows() : nullptr;
  // The last look's outcome, for the error when the time runs out.
  std::optional<WindowTarget::State> window_state;
  bool readable = false;
  const auto look = [&] {
    platform::ScreenPoint at{check.x, check.y};
    if (windows != nullptr) {
      // Where the bound window is now; nothing is raised or restored: the
      // screen stays as the target left it.
      const WindowTarget target =
          locate_window_target(*windows, *check.window, found_windows_[check.window_key], false);
      if (target.window != 0) found_windows_[check.window_key] = target.window;
      window_state = target.state;
      if (target.state != WindowTarget::State::Ready) return false;
      at = target.point;
    }
    // The patch's own size around the point (a column's patch: the 48 x 48 square).
    const int32_t w = patch.width, h = patch.height;
    std::optional<common::PixelImage> shown;
    if (screen_reader_ != nullptr) shown = screen_reader_->grab(at.first - w / 2, at.second - h / 2, w, h);
    readable = shown.has_value();
    return shown && compare_patch(patch, *shown).matches;
  };
  bool waited = false;
  const std::string row = "행 " + std::to_string(display_row);
  if (_wait_for_look(check.seconds, look, [&] {
        waited = true;
        add_debug_message(row + ": 행 확인 대기 (" + check.spot_name + ")");
      })) {
    row_check_running_ = false;
    if (waited) add_debug_message(row + ": 행 확인됨");
    return;
  }
  if (window_state && *window_state != WindowTarget::State::Ready) {
    throw RowCheckFailed(ROW_CHECK_FAILED_PREFIX + window_error_text(*window_state, *check.window, check.spot_name));
  }
  if (!readable) throw RowCheckFailed(ROW_CHECK_UNREADABLE_TEXT);
  throw RowCheckFailed(row_check_timeout_text(check.spot_name, check.seconds));
}

void AutomationEngine::_pause_after_row_check(const std::string& row_text) {
  add_debug_message("⚠️ 행 " + row_text + ": 행 확인 실패 - 대상 화면을 확인한 뒤 계속하세요");
  _pause_for("행 " + row_text + " 확인 실패");
}

}  // namespace zendri::automation
