// The pace of a run: which pauses the input operations make. 표준 keeps the fixed
// pauses the operations have always had; 빠르게 makes only the short settles that
// the targets were measured to need, and lets a paste wait for its read instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zendri::automation {

enum class RunPace { standard, fast };

inline constexpr const char* PACE_STANDARD_NAME = "표준";
inline constexpr const char* PACE_FAST_NAME = "빠르게";

// The pace's name as profiles store it and the window shows it.
const char* pace_name(RunPace pace);
std::optional<RunPace> pace_from_name(std::string_view name);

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

// How long a paste waits for the target to read the clipboard by default, and the
// bounds of the setting.
inline constexpr double DEFAULT_PASTE_READ_SECONDS = 2.0;
inline constexpr double MIN_PASTE_READ_SECONDS = 0.1;
inline constexpr double MAX_PASTE_READ_SECONDS = 60.0;

// The time one action of `event` takes at `pace` apart from its column's delay
// (the estimate before a run): its pauses, and at 빠르게 a paste's usual wait
// for its read. `clicks_first`: a paste column that clicks its position first.
double action_seconds(RunPace pace, std::string_view event, bool clicks_first);

}  // namespace zendri::automation
