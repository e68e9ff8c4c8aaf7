// An xlsx package on arbitrary bytes: libzip, the part size checks, expat and the
// handlers of the workbook, relations, styles, shared strings and sheets, the
// number formats. Whatever is read stays within the grid's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/sheets/number_format.hpp"
#include "app/sheets/xlsx_reader.hpp"

using namespace zendri::sheets;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    XlsxBook book(bytes);
    for (size_t i = 0; i < book.sheets().size() && i < 4; ++i) {
      try {
        const TextRows rows = book.read_sheet(i);
        if (static_cast<int64_t>(rows.size()) > MAX_OPEN_ROWS) std::abort();
        for (const auto& row : rows) {
          if (static_cast<int64_t>(row.size()) > MAX_OPEN_COLUMNS) std::abort();
        }
      } catch (const SheetFileError&) {
      }
    }
  } catch (const SheetFileError&) {
  }
  // The bytes as a number format code, for a few values.
  if (size < 256) {
    for (double v : {0.0, -1.5, 45306.604166666664, 1e300, 0.1 + 0.2}) (void)format_number(v, bytes);
    (void)format_text("text", bytes);
  }
  return 0;
}
