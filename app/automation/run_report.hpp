// The run report "report.csv" in a run's records folder: a byte order mark (so that
// a spreadsheet opens it as UTF-8, Korean included), a title line, then one line
// per row as the row ends: row number, outcome, start and end time, the error and
// the picture's file name. Lines end in CRLF; cells are quoted where a spreadsheet
// needs it. No cell text of the sheet goes into it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation/ui_queue.hpp"
#include "app/common/run_records.hpp"

namespace zendri::automation {

struct ReportRow {
  int row = 0;  // data row number, as the grid shows it
  RowState state = RowState::none;
  std::optional<common::WallTime> started;
  std::optional<common::WallTime> ended;
  std::string error;
  std::string picture;  // file name beside the report; empty for none
};

// The file's start: the mark and "행,결과,시작,끝,오류,사진".
std::string run_report_head();
// One row's line, CRLF included.
std::string run_report_line(const ReportRow& row);
// "완료", "실패", "건너뜀", "중단됨", "실행 안 됨".
std::string_view report_outcome_text(RowState state);
// Local time "2027-01-05 09:30:12", which spreadsheets read as a date and time.
std::string report_time_text(common::WallTime t);

// The error text with every value of the row's cells (two characters or more)
// taken out ("***"): an error may quote what it was given.
std::string without_cell_values(std::string_view error, const std::vector<std::string>& cells);

}  // namespace zendri::automation
