#include "app/common/sheet_clipboard.hpp"

#include <algorithm>

namespace zendri::common {

namespace {

bool needs_quotes(std::string_view cell) {
  return cell.find_first_of("\t\r\n\"") != std::string_view::npos;
}

// Index of the quote that closes a quoted cell opening at `open`, or npos.
size_t closing_quote(std::string_view text, size_t open) {
  size_t i = open + 1;
  while (i < text.size()) {
    const size_t q = text.find('"', i);
    if (q == std::string_view::npos) return std::string_view::npos;
    if (q + 1 < text.size() && text[q + 1] == '"') {
      i = q + 2;
      continue;
    }
    return q;
  }
  return std::string_view::npos;
}

}  // namespace

TextRows parse_clipboard_text(std::string_view text) {
  TextRows rows;
  if (text.empty()) return rows;
  std::vector<std::string> row;
  std::string cell;
  size_t i = 0;
  const size_t n = text.size();
  bool row_open = false;  // something of the current row has been read
  // Once a quote has been found that is never closed, later quotes are read as
  // plain characters too; this keeps the reading linear on text full of stray quotes.
  bool quotes_unbalanced = false;
  while (i < n) {
    // At the start of a cell.
    row_open = true;
    cell.clear();
    if (text[i] == '"' && !quotes_unbalanced) {
      const size_t close = closing_quote(text, i);
      if (close == std::string_view::npos) {
        quotes_unbalanced = true;
      } else {
        for (size_t k = i + 1; k < close; ++k) {
          cell.push_back(text[k]);
          if (text[k] == '"') ++k;  // the second of a doubled quote
        }
        i = close + 1;
      }
    }
    // Plain text up to the next separator (after a quoted part this keeps any
    // characters between the closing quote and the separator).
    const size_t stop = std::min(text.find_first_of("\t\r\n", i), n);
    cell.append(text.substr(i, stop - i));
    i = stop;
    row.push_back(std::move(cell));
    cell = std::string();
    if (i >= n) break;
    const char sep = text[i];
    if (sep == '\t') {
      ++i;
      if (i >= n) row.emplace_back();  // a trailing tab ends with an empty cell
      continue;
    }
    // A line break: CRLF, LF or CR.
    i += (sep == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
    rows.push_back(std::move(row));
    row = {};
    row_open = false;
  }
  if (row_open) rows.push_back(std::move(row));
  return rows;
}

void append_clipboard_cell(std::string& out, std::string_view cell) {
  if (!needs_quotes(cell)) {
    out.append(cell);
    return;
  }
  out.push_back('"');
  for (char ch : cell) {
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  out.push_back('"');
}

std::string format_clipboard_text(size_t rows, size_t cols,
                                  const std::function<std::string_view(size_t, size_t)>& cell) {
  std::string out;
  out.reserve(rows * (cols * 9 + 2));
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < cols; ++c) {
      if (c > 0) out.push_back('\t');
      append_clipboard_cell(out, cell(r, c));
    }
    out.append("\r\n");
  }
  return out;
}

std::string format_clipboard_text(const TextRows& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out.push_back('\t');
      append_clipboard_cell(out, row[c]);
    }
    out.append("\r\n");
  }
  return out;
}

}  // namespace zendri::common
