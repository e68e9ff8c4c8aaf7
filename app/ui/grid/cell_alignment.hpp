// Horizontal alignment of cell texts and how the grid resolves it.
//
// A position can carry its own alignment, its row's and its column's. The cell's
// own alignment wins over its row's, the row's over the column's; where none is
// set the text is centred.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zendri::ui {

enum class CellAlignment { Left, Center, Right };

// "left", "center", "right".
std::string_view alignment_name(CellAlignment align);
std::optional<CellAlignment> alignment_from_name(std::string_view name);

// Alignments by position: they stay where they were given when rows or columns
// are moved, and shift along when rows or columns are inserted or deleted.
struct AlignmentMaps {
  std::map<std::pair<int, int>, CellAlignment> cells;
  std::map<int, CellAlignment> rows;
  std::map<int, CellAlignment> columns;

  CellAlignment resolve(int row, int column) const;
  bool empty() const { return cells.empty() && rows.empty() && columns.empty(); }
  void clear();

  void insert_rows(int index, int count);
  void delete_rows(int index, int count);
  void insert_columns(int index, int count);
  void delete_columns(int index, int count);
  // The entries of rows (columns) [index, index + count), cell entries included.
  AlignmentMaps rows_in(int index, int count) const;
  AlignmentMaps columns_in(int index, int count) const;
  // Entries of `other` added, replacing those at the same positions.
  void merge(const AlignmentMaps& other);

  bool operator==(const AlignmentMaps&) const = default;
};

}  // namespace zendri::ui
