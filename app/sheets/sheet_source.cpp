#include "app/sheets/sheet_source.hpp"

#include <algorithm>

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

namespace {

bool mostly_digits(const std::string& text) {
  size_t digits = 0;
  size_t others = 0;
  for (unsigned char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c != ' ' && c != '-' && c != '.' && c != ',' && c != '/' && c != ':' && c != '%' && c != '+') {
      ++others;
    }
  }
  return digits > 0 && digits >= others;
}

}  // namespace

bool looks_like_title_row(const TextRows& rows) {
  if (rows.size() < 2 || rows[0].empty()) return false;
  const auto& first = rows[0];
  for (const auto& cell : first) {
    if (mostly_digits(cell)) return false;
  }
  const size_t below = std::min<size_t>(rows.size() - 1, 20);
  for (size_t c = 0; c < first.size(); ++c) {
    if (first[c].empty()) continue;
    size_t filled = 0;
    size_t numeric = 0;
    for (size_t r = 1; r <= below; ++r) {
      if (c >= rows[r].size() || rows[r][c].empty()) continue;
      ++filled;
      if (mostly_digits(rows[r][c])) ++numeric;
    }
    if (filled > 0 && numeric * 10 >= filled * 8) return true;
  }
  return false;
}

}  // namespace zendri::sheets
