// What a run tells a recorder on its worker thread, as it happens: each row's
// outcome (the same reports the window gets as "row_state"), the point a row has
// reached after each action sent, and the end of the run. The run journal is one.
#pragma once

#include "app/automation/ui_queue.hpp"

namespace zendri::automation {

class RunRecorder {
 public:
  virtual ~RunRecorder() = default;
  // A row's outcome; returns once it is kept.
  virtual void row_outcome(const RowOutcome& outcome) = 0;
  // Every action of the row before `next` has gone out (its deciding input sent).
  virtual void action_sent(int grid_row, const ActionPoint& next) = 0;
  // A row reported done has had the wait after its last action, and nothing
  // turned it into a failure: the screen shows what the row left.
  virtual void row_settled(int /*grid_row*/) {}
  // The run has ended, whichever way: every outcome has been reported.
  virtual void run_ended() = 0;
};

}  // namespace zendri::automation
