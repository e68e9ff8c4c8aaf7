// Delimited text as spreadsheet programs write it: CSV (comma, or semicolon where
// the comma is the decimal mark), tab-separated text (Excel's "유니코드 텍스트",
// .tsv) and .txt. A cell that starts with a double quote runs to the closing
// quote; inside it a doubled quote stands for one, and delimiters and line breaks
// are part of the text. Rows end at CRLF, LF or a lone CR.
#pragma once

#include <string_view>

#include "app/sheets/sheet_source.hpp"

namespace zendri::sheets {

// The delimiter of the text, found from its first lines: the one of tab, comma
// and semicolon that splits them most evenly (quoted cells left out). `fallback`
// when none occurs (a file of one column).
char detect_delimiter(std::string_view text, char fallback = ',');

// The rows of UTF-8 text. A quote that is never closed stays a plain character,
// so a stray quote cannot swallow the rest of the file. One line break at the end
// adds no empty row. Throws SheetFileError past the grid's limits and
// ReadCancelled when `progress` says so.
TextRows parse_delimited(std::string_view text, char delimiter, const ReadProgress& progress = {});

}  // namespace zendri::sheets
