// The run's pace: what the engine tells the input controller at the start of a
// run, the estimate of an action at that pace and the platform's cost per action
// measured in the last run, and the pause after a lost paste.
#include "app/automation/engine.hpp"

#include <algorithm>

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

namespace {

// A run with fewer actions measures too little to go by; a cost beyond this is
// not the platform's but something the run met (a slow screen, a window found late).
constexpr int64_t ACTIONS_TO_LEARN_FROM = 10;
constexpr double MAX_LEARNED_COST_SECONDS = 0.25;

}  // namespace

double AutomationEngine::_learned_action_cost(RunPace pace) const {
  return pace == RunPace::fast ? learned_cost_fast_ : learned_cost_standard_;
}

void AutomationEngine::_learn_action_cost(RunPace pace, double elapsed) {
  if (estimate_.actions_sent() < ACTIONS_TO_LEARN_FROM) return;
  const double cost = std::clamp(estimate_.measured_cost_per_action(elapsed), 0.0, MAX_LEARNED_COST_SECONDS);
  (pace == RunPace::fast ? learned_cost_fast_ : learned_cost_standard_) = cost;
}

void AutomationEngine::_pause_after_lost_paste() {
  add_debug_message("⚠️ 붙여넣기가 대상에 전달되지 않아 일시정지합니다. 대상의 입력을 확인한 뒤 계속하세요.");
  _pause_for("붙여넣기가 대상에 전달되지 않음");
}

}  // namespace zendri::automation
