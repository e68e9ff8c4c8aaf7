// Clipboard text of a block of cells, in the convention that spreadsheet programs
// use: cells separated by tabs, rows by line breaks, and a cell that holds a tab,
// a line break or a double quote written between double quotes with each of its
// quotes doubled.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zendri::common {

using TextRows = std::vector<std::vector<std::string>>;

// Reads clipboard text into rows of cells. Rows end at CRLF, LF or a lone CR; one
// line break at the very end closes the last row and adds no empty row. A cell
// that starts with a double quote is read as a quoted cell when a closing quote
// follows it; inside it doubled quotes stand for one quote and tabs and line
// breaks are part of the text. A quote that is never closed is read as a plain
// character (and so is every quote after it), so a stray quote cannot swallow the
// rest of the text. Empty text
// gives no rows. Rows keep their own lengths (they may differ).
TextRows parse_clipboard_text(std::string_view text);

// Appends one cell, quoted when it holds a tab, CR, LF or double quote.
void append_clipboard_cell(std::string& out, std::string_view cell);

// Writes a block of rows x cols cells, each read through `cell`, with CRLF after
// every row (the form spreadsheet programs put on the clipboard).
std::string format_clipboard_text(size_t rows, size_t cols,
                                  const std::function<std::string_view(size_t, size_t)>& cell);
std::string format_clipboard_text(const TextRows& rows);

}  // namespace zendri::common
