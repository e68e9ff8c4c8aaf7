// What the start button tells beside its boxes, so that a refusal or a doubtful
// set-up names its real cause: the columns a run leaves out for want of a
// position, and plain "붙여넣기" columns that paste whatever the clipboard holds
// because no copy comes before them in the row. Plain data, no widgets.
#pragma once

#include <string>
#include <vector>

#include "app/automation/engine.hpp"
#include "app/automation/run_launch.hpp"

namespace zendri::automation {

// Columns 1 to max_cols with an event, in coordinate mode and without a
// coordinate: the plan leaves them out.
std::vector<int> columns_without_position(int max_cols, const ColumnLookup& config_of);

// The run-log and status text naming those columns ("" when there are none).
std::string missing_position_text(const std::vector<std::string>& labels);

// One warning per "붙여넣기" plan entry that no "복사" entry before it in the
// row feeds: it pastes what the clipboard holds (what an earlier column pasted,
// or what was there before the run). A column whose cells hold data is told that
// they are not used.
std::vector<std::string> unfed_paste_warnings(const std::vector<PlanEntry>& plan, const RowData& rows);

// The confirmation question with the notes after it ("주의: ..." lines).
std::string with_launch_notes(const std::string& question, const std::vector<std::string>& notes);

}  // namespace zendri::automation
