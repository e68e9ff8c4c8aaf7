// The run's pace: what the engine tells the input controller at the start of a
// run, the estimate of an action at that pace, and the pause after a lost paste.
#include "app/automation/engine.hpp"

namespace zendri::automation {

void AutomationEngine::_apply_pace(const AutomationSettings& settings) {
  controller_.set_pace(settings.pace);
  controller_.set_paste_read_seconds(settings.paste_read_seconds);
  controller_.forget_paste_reader();
  // A pause asked for while a paste waits for its read takes effect there.
  controller_.paste_wait_pause = [this] {
    if (!_pause_requested.load()) return false;
    _pause_point();
    return true;
  };
}

double AutomationEngine::_action_estimate(const AutomationSettings& settings, const PlanEntry& entry) {
  const bool clicks_first = entry.mode == "coord" && entry.x.has_value() && entry.y.has_value();
  return action_seconds(settings.pace, entry.event, clicks_first);
}

void AutomationEngine::_pause_after_lost_paste() {
  add_debug_message("⚠️ 붙여넣기가 대상에 전달되지 않아 일시정지합니다. 대상의 입력을 확인한 뒤 계속하세요.");
  _pause_for("붙여넣기가 대상에 전달되지 않음");
}

}  // namespace zendri::automation
