// Excel workbooks (.xlsx, Office Open XML) through libzip and expat: the sheet
// names, and one sheet's cells as the spreadsheet shows them: shared and inline
// strings as they are, numbers through their number format (number_format.hpp),
// booleans as TRUE / FALSE, formulas by their cached value, errors by their code.
// Merged cells keep their text in the top-left cell and leave the others empty,
// as the spreadsheet's own CSV export does.
//
// Every part's declared size is checked before it is inflated (one part, all of
// them together, the ratio to its compressed size), inflating stops at the
// declared size, and the cells are held to the grid's limits as they arrive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/sheets/sheet_source.hpp"

namespace zendri::sheets {

struct SheetInfo {
  std::string name;
  bool hidden = false;
};

class XlsxBook {
 public:
  // Opens the package held in `bytes` and reads its workbook, relations and
  // styles. Throws SheetFileError (a damaged, encrypted or oversized package).
  explicit XlsxBook(std::string bytes);
  ~XlsxBook();
  XlsxBook(const XlsxBook&) = delete;
  XlsxBook& operator=(const XlsxBook&) = delete;

  const std::vector<SheetInfo>& sheets() const;
  // Sheet `index`'s rows, trailing empty cells and rows left out. The shared
  // strings are read on the first call.
  TextRows read_sheet(size_t index, const ReadProgress& progress = {});
  // Inflates the parts read_sheet(index) reads and nothing else; the bytes they
  // hold (what a read of the sheet cannot go below).
  uint64_t inflate_parts(size_t index);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// What the first bytes of a file say it is.
enum class FileKind { zip, ole, other };
FileKind file_kind(std::string_view bytes);
// The message for an OLE compound file: an encrypted (password-protected) xlsx,
// or an old binary .xls.
std::string ole_file_message(std::string_view bytes);

// Column letters ("A", "AB") of a cell reference to a 0-based index; -1 if none.
int64_t column_index(std::string_view reference);

}  // namespace zendri::sheets
