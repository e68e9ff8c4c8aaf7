// What the start button prepares before a run: the run plan from the column
// records, the row list from a copy of the grid, the plan's check against the event
// catalogue, the settings snapshot and the confirmation question. The window reads
// its widgets and shows the boxes; everything decided here is plain data.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/automation/engine.hpp"
#include "app/profiles/models.hpp"

namespace zendri::automation {

// The record of a column, or nullptr for a column without one. Only inline parts of
// the column model are used here, so this library needs no link to the profiles one.
using ColumnLookup = std::function<const profiles::ColumnConfig*(int column)>;
using ColumnLabel = std::function<std::string(int column)>;

struct RunPlan {
  std::vector<PlanEntry> entries;
  // Run-log lines for columns left out because their coordinate does not parse.
  std::vector<std::string> log_lines;
};

// The plan: columns 1 to max_cols in order that have an event and either input mode
// or a coordinate that parses.
RunPlan build_run_plan(int max_cols, const ColumnLookup& config_of, const ColumnLabel& label);

// Row mode: some planned column pastes the row's cell text.
bool plan_uses_row_data(const std::vector<PlanEntry>& plan);

// The rows handed to the run. `grid_rows[i]` is grid row i + 1 (index 0 is the note
// row). Row mode: grid rows 2 up to the last row holding any value, or nullopt when
// no such row exists. Otherwise only grid row 2 (empty when the grid has fewer rows).
std::optional<RowData> select_run_rows(const std::vector<std::vector<std::string>>& grid_rows, bool row_mode);

inline constexpr const char* NO_DATA_ROWS_TEXT =
    "시트에 입력된 데이터가 없습니다.\n비고 행 아래 1행부터 데이터를 입력하세요.";
inline constexpr const char* NO_PLANNED_COLUMNS_TEXT = "이벤트가 설정된 열이 없습니다.";
inline constexpr const char* ALREADY_RUNNING_TEXT = "이미 자동화가 실행 중입니다.";

// (admissible, message): the first entry whose event needs a coordinate it lacks,
// or data that no row holds in its column, decides.
std::pair<bool, std::string> validate_automation_plan(const std::vector<PlanEntry>& plan, const RowData& rows);

// The four settings of every column 1 to max_cols, and the screen-check patches
// of the columns that have one; a missing record gives the defaults, a repeat
// count of 0 becomes 1.
AutomationSettings build_automation_settings_snapshot(int max_cols, const ColumnLookup& config_of);

// The text of the "확인" question before a run.
std::string confirmation_text(const std::vector<PlanEntry>& plan, std::size_t row_count, bool row_mode);

}  // namespace zendri::automation
