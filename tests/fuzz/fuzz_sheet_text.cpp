// A text file opened into the grid, on arbitrary bytes: encoding recognition,
// every decoder, the delimiter and the CSV reader. Whatever is read is valid
// UTF-8 and within the grid's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/sheets/csv_reader.hpp"
#include "app/sheets/sheet_file.hpp"
#include "app/sheets/text_encoding.hpp"

using namespace zendri::sheets;

namespace {

void check(const TextRows& rows) {
  if (static_cast<int64_t>(rows.size()) > MAX_OPEN_ROWS) std::abort();
  for (const auto& row : rows) {
    if (static_cast<int64_t>(row.size()) > MAX_OPEN_COLUMNS) std::abort();
    for (const auto& cell : row) {
      if (!is_valid_utf8(cell)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    auto file = SheetFile::from_bytes(bytes, "fuzz.csv");
    if (!file->is_xlsx()) {
      for (TextEncoding encoding : all_text_encodings()) {
        try {
          check(file->read(encoding, 0));
        } catch (const SheetFileError&) {
        }
      }
    }
  } catch (const SheetFileError&) {
  }
  // The CSV reader on the raw bytes with each delimiter.
  for (char delimiter : {',', '\t', ';'}) {
    try {
      (void)parse_delimited(bytes, delimiter);
    } catch (const SheetFileError&) {
    }
  }
  (void)detect_delimiter(bytes);
  return 0;
}
