#include "app/automation/run_estimate.hpp"

#include <algorithm>

#include "app/automation/input_controller.hpp"
#include "app/automation/run_pace.hpp"
#include "app/common/constants.hpp"

namespace zendri::automation {

namespace {

constexpr double AFTER_START_ACTION = 0.5;  // the engine's wait after the start action
constexpr double START_KEY_GAP = 0.1;       // between its click and its key

// A new value above the last one shown by less than this is noise.
constexpr double NOISE_SHARE = 0.10;
constexpr double NOISE_SECONDS = 1.0;

}  // namespace

double start_action_seconds(common::RunPace pace, std::string_view start_event) {
  const std::string event = common::normalize_event_name(std::string(start_event));
  const double click = action_seconds(pace, "클릭", false);
  if (event.empty() || event == "클릭" || event == "우클릭" || common::is_cell_copy_paste_event(event)) {
    return click + AFTER_START_ACTION;
  }
  if (event == "더블클릭") return action_seconds(pace, "더블클릭", false) + AFTER_START_ACTION;
  if (event == "복사" || event == "붙여넣기" || event == "ESC" || find_key(event) != nullptr) {
    return click + START_KEY_GAP + action_seconds(pace, event, false) + AFTER_START_ACTION;
  }
  return AFTER_START_ACTION;  // held modifiers and other names: only the wait
}

void RunEstimate::plan(double lead_in, double start_action, double actions, int64_t action_count,
                       double cost_per_action) {
  *this = RunEstimate{};
  timed_ = start_action + actions;
  actions_left_ = action_count;
  prior_cost_ = cost_per_action;
  planned_ = lead_in + timed_ + static_cast<double>(std::max<int64_t>(0, action_count)) * cost_per_action;
}

void RunEstimate::row_begins(double row_seconds, int64_t row_actions) {
  row_plan_ = row_seconds;
  row_spent_ = 0.0;
  row_actions_ = row_actions;
  row_sent_ = 0;
}

void RunEstimate::action_sent(double action_seconds, double delay_after) {
  spent_ += pending_delay_ + action_seconds;
  row_spent_ += pending_delay_ + action_seconds;
  pending_delay_ = delay_after;
  ++sent_;
  ++row_sent_;
  --actions_left_;
}

void RunEstimate::row_ends() {
  spent_ += pending_delay_;
  row_spent_ += pending_delay_;
  pending_delay_ = 0.0;
  timed_ -= std::max(0.0, row_plan_ - row_spent_);
  actions_left_ -= std::max<int64_t>(0, row_actions_ - row_sent_);
  row_plan_ = row_spent_ = 0.0;
  row_actions_ = row_sent_ = 0;
}

double RunEstimate::cost_per_action(double elapsed) const {
  // The time beyond the plan of what was done, shared by the actions sent, with
  // the plan's own guess counting as PRIOR_ACTIONS actions.
  const double beyond = elapsed - spent_;
  return (beyond + prior_cost_ * PRIOR_ACTIONS) / (static_cast<double>(sent_) + PRIOR_ACTIONS);
}

double RunEstimate::measured_cost_per_action(double elapsed) const {
  return sent_ > 0 ? (elapsed - spent_) / static_cast<double>(sent_) : prior_cost_;
}

double RunEstimate::remaining(double elapsed) {
  const double planned_left = std::max(0.0, timed_ - spent_);
  const double cost = cost_per_action(elapsed);
  double left = std::max(0.0, planned_left + static_cast<double>(std::max<int64_t>(0, actions_left_)) * cost);
  if (shown_ && left > *shown_ && left <= *shown_ * (1.0 + NOISE_SHARE) + NOISE_SECONDS) left = *shown_;
  shown_ = left;
  return left;
}

}  // namespace zendri::automation
