// The rules behind the grid's keyboard selection and fill commands, over the
// sheet's texts and without Qt:
//   Ctrl+A            the block of filled cells around a cell (grow_data_region)
//   Ctrl+Shift+arrow  where the moving corner of the selection goes (find_destination)
//   Ctrl+D / Ctrl+R   which cells a fill writes and from where (plan_fill)
//
// Positions count from 0 as inside the grid: row 0 is the note row. The texts are
// rows of cells that may be shorter than the grid (cells past a row's end are
// empty), as the grid model keeps them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendri::editor {

using SheetTexts = std::vector<std::vector<std::string>>;

struct GridCell {
  int row = 0;
  int column = 0;
  bool operator==(const GridCell&) const = default;
};

// A rectangle of cells, all four bounds inclusive.
struct CellRect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  bool operator==(const CellRect&) const = default;
};

// The part of the grid the commands look at: rows 0..rows-1, columns 0..columns-1.
struct UsableArea {
  int rows = 0;
  int columns = 0;

  bool empty() const { return rows <= 0 || columns <= 0; }
  bool contains(GridCell cell) const {
    return cell.row >= 0 && cell.row < rows && cell.column >= 0 && cell.column < columns;
  }
  // The nearest usable cell; the area must not be empty.
  GridCell clamp(GridCell cell) const;
};

// R = min(max_rows, rows of the sheet data), C = min(max_cols, length of its
// longest row), C = 0 when there are no rows.
UsableArea usable_area(int data_rows, int longest_row, int max_rows, int max_cols);

// A text holds data when something other than white space is left after trimming
// it; a cell of spaces counts as empty.
bool text_holds_data(std::string_view text);
bool cell_has_data(const SheetTexts& data, int row, int column);

// Ctrl+A: the smallest rectangle around `start` whose four neighbouring lines
// (the row above and below it across its columns, the column left and right of it
// across its rows, inside the area) hold no data. This is where growing the
// rectangle one line at a time, while any neighbouring line holds data, ends;
// cells touching the block only at a corner stay outside. `start` must lie in
// the area. Each cell is looked at a bounded number of times, so a block of
// millions of cells takes time in proportion to it, not to its square.
CellRect grow_data_region(const SheetTexts& data, UsableArea area, GridCell start);

enum class Direction { up, down, left, right };

// Ctrl+Shift+arrow: the cell the selection's moving corner goes to from `from`.
//   - the next cell lies outside the area: `from` itself;
//   - `from` and the next cell both hold data: the last cell of that filled run;
//   - otherwise: the first cell holding data from the next cell on, or the last
//     cell before the edge when none does.
GridCell find_destination(const SheetTexts& data, UsableArea area, GridCell from, Direction direction);

enum class FillDirection { down, right };

// What a fill writes: every cell of rows [top, bottom) x columns [left, right)
// gets the text of the source line's cell in the same column (fill down: the
// source is a row) or the same row (fill right: the source is a column).
struct FillPlan {
  FillDirection direction = FillDirection::down;
  int source = 0;
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;

  bool empty() const { return top >= bottom || left >= right; }
  int cell_count() const { return empty() ? 0 : (bottom - top) * (right - left); }
  bool operator==(const FillPlan&) const = default;
};

// The fill of the selection bounds (top, left, bottom + 1, right + 1):
//   - one row (column) selected: copied from the row above (column to the left);
//     nothing to copy from on the first row (column): nullopt;
//   - several rows (columns): the first one is copied into the others.
// Targets are kept inside [0, max_rows) x [0, max_cols); the plan may be empty.
std::optional<FillPlan> plan_fill(FillDirection direction, int top, int left, int bottom_exclusive,
                                  int right_exclusive, int max_rows, int max_cols);

// The cell's address in status texts: column letters and the grid row number
// counted from 1 with the note row as 1, e.g. (1, 0) is "A2".
std::string grid_address(GridCell cell);

}  // namespace zendri::editor
