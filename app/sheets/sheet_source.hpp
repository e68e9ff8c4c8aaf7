// What the readers of opened files share: the error a bad file raises (its text
// is the Korean message the user sees), the limits every file is held to, the
// rows they produce and the progress callback that can cancel a read.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zendri::sheets {

using TextRows = std::vector<std::vector<std::string>>;

// A file that cannot be opened into the grid; what() is the message for the user.
class SheetFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user cancelled the read.
class ReadCancelled : public std::runtime_error {
 public:
  ReadCancelled() : std::runtime_error("취소되었습니다.") {}
};

// Called now and then with the share of the work done (0..1); false cancels.
using ReadProgress = std::function<bool(double done)>;

// Limits. A text file and an xlsx package are read whole into memory; an xlsx
// part's declared size is checked before anything is inflated, and inflating
// never goes past it. The grid takes at most the rows of a spreadsheet sheet and
// as many columns as a profile holds.
inline constexpr uint64_t MAX_TEXT_FILE_BYTES = 256ull << 20;       // 256 MiB
inline constexpr uint64_t MAX_XLSX_FILE_BYTES = 100ull << 20;       // 100 MiB
inline constexpr uint64_t MAX_XLSX_PART_BYTES = 1ull << 30;         // 1 GiB inflated, one part
inline constexpr uint64_t MAX_XLSX_TOTAL_BYTES = 2ull << 30;        // 2 GiB inflated, all parts read
inline constexpr uint64_t MAX_XLSX_SMALL_PART_BYTES = 64ull << 20;  // workbook, relations, styles
inline constexpr uint64_t MAX_XLSX_RATIO = 1200;  // past what deflate can reach: a crafted part
inline constexpr int64_t MAX_OPEN_ROWS = 1048576;
inline constexpr int64_t MAX_OPEN_COLUMNS = 200;
inline constexpr uint64_t MAX_OPEN_CELLS = 20000000;

// "시트가 너무 큽니다 ..." naming the limits.
std::string too_large_message();

// Rows without their trailing empty cells, and without empty rows at the end.
void trim_rows(TextRows& rows);

// Whether the first row looks like column titles rather than a record: none of
// its cells is mostly digits, and in some column the rows below it mostly are
// (phone numbers, dates, amounts under "전화", "가입일", "금액"). A guess for the
// open dialog's "첫 행은 제목"; the user sees the preview and decides.
bool looks_like_title_row(const TextRows& rows);

}  // namespace zendri::sheets
