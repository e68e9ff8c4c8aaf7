// The text a spreadsheet shows for a number under a cell's number format: the
// General format (at most 15 significant digits, so 0.1 + 0.2 shows as 0.3 and a
// whole number has no ".0"), the built-in formats by their id and custom format
// codes (sections for positive, negative, zero and text; digit placeholders,
// thousands separators, percent, scientific; dates and times with the year,
// month, day, weekday, hour, minute, second, fractions of a second, elapsed
// hours and AM/PM; quoted and escaped literals). Colours, conditions, fill and
// width characters and locale tags change nothing in the text.
#pragma once

#include <string>
#include <string_view>

namespace zendri::sheets {

// The General format.
std::string format_general(double value);

// The format code of a built-in number format id (empty for an unknown id, which
// shows as General). The date formats that depend on the reader's locale take
// their Korean forms: id 14 is "yyyy-mm-dd".
std::string_view builtin_format_code(int id);

// Whether the format code shows dates or times.
bool is_date_format(std::string_view code);

// The number as the format code shows it. `date1904`: serial numbers count from
// 1904-01-01 (the workbook's own setting) instead of 1899-12-31.
std::string format_number(double value, std::string_view code, bool date1904 = false);

// Text cells under a format with a text section ("@" stands for the text).
std::string format_text(std::string_view text, std::string_view code);

}  // namespace zendri::sheets
