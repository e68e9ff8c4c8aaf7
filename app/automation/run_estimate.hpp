// The time of a run: the estimate it shows before it starts ("예상") and what is
// left while it goes on ("남음").
//
// The plan is what the run's own steps take: the lead-in, the start action, each
// action's pauses at the run's pace and the column's delay after it. What the
// platform adds to each action (the round trips of the input and the clipboard,
// the wake-ups of the waits, a slow target's read) is measured while the run goes
// on: the time the run took beyond the plan of what it has done, per action sent,
// and added to each action still to come. Rows that are skipped, or that fail and
// leave the rest of their actions, take their plan with them.
//
// In a steady run the time left shown never rises: a new value that lies above
// the last one shown by less than the noise of the measure (10 % and a second)
// keeps the last one; a run that truly slows down shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/common/run_pace.hpp"

namespace zendri::automation {

// What the start action takes at `pace`, its 0.5 s wait after it included.
double start_action_seconds(common::RunPace pace, std::string_view start_event);

class RunEstimate {
 public:
  // Prior weight of the measure, in actions: the first few actions move the
  // platform's cost from the plan's guess to what was measured.
  static constexpr double PRIOR_ACTIONS = 2.0;

  // A new run: its lead-in, its start action and every action with its delay,
  // in seconds; `cost_per_action` the platform's cost per action as last measured.
  void plan(double lead_in, double start_action, double actions, int64_t action_count, double cost_per_action = 0.0);
  // The whole run's time as planned: what the run shows before it starts.
  double planned_seconds() const { return planned_; }

  // Planned time now behind the run that is no action (the start action).
  void spent(double seconds) { spent_ += seconds; }
  // A row begins: its plan, in seconds and actions.
  void row_begins(double row_seconds, int64_t row_actions);
  // An action was sent: its own planned time, and the delay that follows it.
  void action_sent(double action_seconds, double delay_after);
  // The row is over, done or failed: what it did not do leaves the plan.
  void row_ends();
  // A row of the plan that will not run (skipped), or one the plan left out
  // that will (`add`: an empty row filled while the run was paused).
  void drop(double seconds, int64_t actions) {
    timed_ -= seconds;
    actions_left_ -= actions;
  }
  void add(double seconds, int64_t actions) {
    timed_ += seconds;
    actions_left_ += actions;
  }

  // The time still to come at `elapsed` seconds since the actions began (time
  // spent paused not counted).
  double remaining(double elapsed);
  // The cost per action as it stands after `elapsed`: the measure, weighed
  // against the plan's guess while few actions were sent.
  double cost_per_action(double elapsed) const;
  // The measure alone: what the run took beyond its plan, per action sent.
  double measured_cost_per_action(double elapsed) const;
  int64_t actions_sent() const { return sent_; }

 private:
  double planned_ = 0.0;
  double timed_ = 0.0;             // the plan of what the clock of the actions measures: start action, actions, delays
  double spent_ = 0.0;             // planned time behind the run (start action, actions sent, delays waited)
  double pending_delay_ = 0.0;     // the delay after the last action sent, not yet waited
  double row_plan_ = 0.0;
  double row_spent_ = 0.0;
  int64_t row_actions_ = 0;
  int64_t row_sent_ = 0;
  int64_t actions_left_ = 0;
  int64_t sent_ = 0;
  double prior_cost_ = 0.0;
  std::optional<double> shown_;
};

}  // namespace zendri::automation
