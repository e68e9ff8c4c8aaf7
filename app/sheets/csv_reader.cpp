#include "app/sheets/csv_reader.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace zendri::sheets {

namespace {

// How many times `delimiter` splits each of the first lines, quoted parts left out.
std::vector<size_t> counts_per_line(std::string_view text, char delimiter, size_t max_lines) {
  std::vector<size_t> counts;
  size_t count = 0;
  bool quoted = false;
  bool cell_start = true;
  for (size_t i = 0; i < text.size() && counts.size() < max_lines; ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          ++i;
        } else {
          quoted = false;
        }
      }
      continue;
    }
    if (c == '"' && cell_start) {
      quoted = true;
      cell_start = false;
    } else if (c == delimiter) {
      ++count;
      cell_start = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      counts.push_back(count);
      count = 0;
      cell_start = true;
    } else {
      cell_start = false;
    }
  }
  if (counts.size() < max_lines && count > 0) counts.push_back(count);
  return counts;
}

}  // namespace

char detect_delimiter(std::string_view text, char fallback) {
  constexpr size_t kLines = 64;
  char best = fallback;
  double best_score = 0;
  for (char candidate : {'\t', ',', ';'}) {
    const auto counts = counts_per_line(text.substr(0, 1 << 20), candidate, kLines);
    if (counts.empty()) continue;
    // The most frequent non-zero count, and how many lines have it.
    std::map<size_t, size_t> frequency;
    for (size_t n : counts) {
      if (n > 0) ++frequency[n];
    }
    if (frequency.empty()) continue;
    const auto mode = std::max_element(frequency.begin(), frequency.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // Lines that agree on the count weigh most; among equals the more cells win.
    const double score = static_cast<double>(mode->second) / static_cast<double>(counts.size()) * 1000.0 +
                         static_cast<double>(std::min<size_t>(mode->first, 999));
    if (score > best_score) {
      best_score = score;
      best = candidate;
    }
  }
  return best;
}

TextRows parse_delimited(std::string_view text, char delimiter, const ReadProgress& progress) {
  TextRows rows;
  std::vector<std::string> row;
  std::string cell;
  uint64_t cells = 0;
  const size_t n = text.size();
  const char* data = text.data();
  size_t next_report = 1 << 20;

  const auto end_cell = [&] {
    row.push_back(std::move(cell));
    cell.clear();
    if (static_cast<int64_t>(row.size()) > MAX_OPEN_COLUMNS) {
      // Empty cells past the limit (a line of trailing delimiters) do no harm.
      if (!row.back().empty()) throw SheetFileError(too_large_message());
      row.pop_back();
    }
  };
  const auto end_row = [&] {
    end_cell();
    if (row.size() == 1 && row[0].empty()) row.clear();
    cells += row.size();
    rows.push_back(std::move(row));
    row.clear();
    if (static_cast<int64_t>(rows.size()) > MAX_OPEN_ROWS || cells > MAX_OPEN_CELLS) {
      throw SheetFileError(too_large_message());
    }
  };

  size_t i = 0;
  bool row_open = false;
  while (i < n) {
    if (progress && i >= next_report) {
      next_report = i + (1 << 20);
      if (!progress(static_cast<double>(i) / static_cast<double>(n))) throw ReadCancelled();
    }
    row_open = true;
    // At the start of a cell.
    if (data[i] == '"') {
      // A quoted cell, when a closing quote follows.
      size_t j = i + 1;
      std::string quoted;
      bool closed = false;
      while (j < n) {
        const char* q = static_cast<const char*>(std::memchr(data + j, '"', n - j));
        if (q == nullptr) break;
        const size_t at = static_cast<size_t>(q - data);
        quoted.append(data + j, at - j);
        if (at + 1 < n && data[at + 1] == '"') {
          quoted.push_back('"');
          j = at + 2;
          continue;
        }
        j = at + 1;
        closed = true;
        break;
      }
      if (closed) {
        cell = std::move(quoted);
        i = j;
        // Anything after the closing quote up to the delimiter belongs to the cell.
      }
    }
    // The unquoted rest of the cell.
    size_t j = i;
    while (j < n && data[j] != delimiter && data[j] != '\n' && data[j] != '\r') ++j;
    cell.append(data + i, j - i);
    i = j;
    if (i >= n) break;
    if (data[i] == delimiter) {
      end_cell();
      ++i;
      if (i >= n) row_open = true;  // "a,b," ends with an empty cell
      continue;
    }
    // A line break.
    if (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
    ++i;
    end_row();
    row_open = false;
  }
  if (row_open) end_row();
  return rows;
}

}  // namespace zendri::sheets
