// A file opened into the grid: an xlsx workbook or delimited text (CSV, TSV, TXT)
// in one of the encodings of text_encoding.hpp, told apart by its content (the
// name's extension only picks the delimiter of a one-column text). The file is
// read into memory once; its rows can then be read again with another encoding
// or another sheet, as the open dialog asks.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sheets/sheet_source.hpp"
#include "app/sheets/text_encoding.hpp"
#include "app/sheets/xlsx_reader.hpp"

namespace zendri::sheets {

class SheetFile {
 public:
  // Reads and recognises the file. Throws SheetFileError: no such file, too
  // large, an old .xls, a password-protected or damaged xlsx, not text.
  static std::unique_ptr<SheetFile> open(const std::filesystem::path& path);
  // The same from bytes already read (`name` gives the extension).
  static std::unique_ptr<SheetFile> from_bytes(std::string bytes, const std::string& name);

  bool is_xlsx() const { return book_ != nullptr; }
  // Text files: the encoding recognised from the content.
  TextEncoding detected_encoding() const { return detected_; }
  // Workbooks: the sheets (at least one).
  const std::vector<SheetInfo>& sheets() const;
  // The delimiter used by the last read of a text file.
  char delimiter() const { return delimiter_; }

  // The rows, trailing empty cells and rows left out: a text file decoded with
  // `encoding`, a workbook's sheet `sheet`. Throws SheetFileError (bytes that are
  // not valid in the encoding, a damaged sheet, beyond the limits) or
  // ReadCancelled.
  TextRows read(TextEncoding encoding, size_t sheet, const ReadProgress& progress = {});
  // With what was recognised (the detected encoding, the first visible sheet).
  TextRows read(const ReadProgress& progress = {});
  size_t default_sheet() const;

 private:
  SheetFile() = default;
  std::string bytes_;
  std::string extension_;
  std::unique_ptr<XlsxBook> book_;
  TextEncoding detected_ = TextEncoding::utf8;
  char delimiter_ = ',';
};

// A data file in one call: open() and read() with what was recognised.
TextRows read_sheet_file(const std::filesystem::path& path, const ReadProgress& progress = {});

}  // namespace zendri::sheets
