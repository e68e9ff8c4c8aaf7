// The pace of a run: which pauses the input operations make. 표준 keeps the fixed
// pauses the operations have always had; 빠르게 makes only the short settles that
// the targets were measured to need, and lets a paste wait for its read instead.
#pragma once

#include <string_view>

#include "app/common/run_pace.hpp"

namespace zendri::automation {

using common::pace_from_name;
using common::pace_name;
using common::RunPace;

// The pauses of the input operations, in seconds.
struct InputPauses {
  double pointer_settle;    // after the pointer moved, before a button goes down
  double button_hold;       // a button held down
  double double_click_gap;  // between the two clicks of a double click
  double key_hold;          // a key or a shortcut's letter held down
  double after_action;      // after a click, a key stroke or a shortcut
  double modifier;          // after a modifier went down or up
  double esc_settle;        // after our own ESC, before the stop test reads ESC again
  double cell_click_gap;    // between the click of a paste column and its paste
};

const InputPauses& pauses_for(RunPace pace);

using common::DEFAULT_PASTE_READ_SECONDS;

// The time one action of `event` takes at `pace` apart from its column's delay
// (the estimate before a run): its pauses, and at 빠르게 a paste's usual wait
// for its read. `clicks_first`: a paste column that clicks its position first.
double action_seconds(RunPace pace, std::string_view event, bool clicks_first);

}  // namespace zendri::automation
