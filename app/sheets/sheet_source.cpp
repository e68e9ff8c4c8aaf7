#include "app/sheets/sheet_source.hpp"

namespace zendri::sheets {

std::string too_large_message() {
  return "시트가 너무 큽니다. 한 번에 " + std::to_string(MAX_OPEN_ROWS) + "행, " + std::to_string(MAX_OPEN_COLUMNS) +
         "열, 셀 " + std::to_string(MAX_OPEN_CELLS) + "개까지 열 수 있습니다.";
}

void trim_rows(TextRows& rows) {
  for (auto& row : rows) {
    size_t n = row.size();
    while (n > 0 && row[n - 1].empty()) --n;
    row.resize(n);
  }
  size_t n = rows.size();
  while (n > 0 && rows[n - 1].empty()) --n;
  rows.resize(n);
}

}  // namespace zendri::sheets
