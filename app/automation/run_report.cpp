#include "app/automation/run_report.hpp"

#include <algorithm>

#include "app/common/command_line.hpp"
#include "app/common/local_time.hpp"
#include "app/common/utils.hpp"

namespace zendri::automation {

std::string run_report_head() { return "\xEF\xBB\xBF행,결과,시작,끝,오류,사진\r\n"; }

std::string_view report_outcome_text(RowState state) {
  switch (state) {
    case RowState::done: return "완료";
    case RowState::failed: return "실패";
    case RowState::skipped: return "건너뜀";
    case RowState::interrupted:
    case RowState::running: return "중단됨";
    case RowState::none:
    case RowState::waiting:
    case RowState::not_reached: break;
  }
  return "실행 안 됨";
}

std::string report_time_text(common::WallTime t) { return common::local_time_text(t, common::LOCAL_DATE_TIME); }

std::string run_report_line(const ReportRow& row) {
  std::string out = std::to_string(row.row);
  out += ',';
  common::append_csv_cell(out, std::string(report_outcome_text(row.state)));
  out += ',';
  if (row.started) out += report_time_text(*row.started);
  out += ',';
  if (row.ended) out += report_time_text(*row.ended);
  out += ',';
  common::append_csv_cell(out, row.error);
  out += ',';
  common::append_csv_cell(out, row.picture);
  out += "\r\n";
  return out;
}

std::string without_cell_values(std::string_view error, const std::vector<std::string>& cells) {
  std::string text(error);
  std::vector<std::string> values;
  for (const std::string& cell : cells) {
    const std::string value(common::trim_whitespace(cell));
    if (common::utf8_length(value) >= 2) values.push_back(value);
  }
  // Longer values first, so that a value inside another goes with it.
  std::sort(values.begin(), values.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& value : values) {
    for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 3)) {
      text.replace(at, value.size(), "***");
    }
  }
  return text;
}

}  // namespace zendri::automation
