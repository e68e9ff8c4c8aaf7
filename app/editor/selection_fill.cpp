#include "app/editor/selection_fill.hpp"

#include <algorithm>

#include "app/common/utils.hpp"
#include "app/profiles/column_settings.hpp"

namespace zendri::editor {

GridCell UsableArea::clamp(GridCell cell) const {
  return {std::clamp(cell.row, 0, std::max(0, rows - 1)), std::clamp(cell.column, 0, std::max(0, columns - 1))};
}

UsableArea usable_area(int data_rows, int longest_row, int max_rows, int max_cols) {
  UsableArea area;
  area.rows = std::max(0, std::min(max_rows, data_rows));
  area.columns = data_rows > 0 ? std::max(0, std::min(max_cols, longest_row)) : 0;
  return area;
}

bool text_holds_data(std::string_view text) {
  // Most texts start with a visible ASCII character: decided without decoding.
  if (!text.empty()) {
    const auto first = static_cast<unsigned char>(text.front());
    if (first > 0x20 && first < 0x7F) return true;
  }
  return !common::trim_whitespace(text).empty();
}

bool cell_has_data(const SheetTexts& data, int row, int column) {
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= data.size()) return false;
  const auto& cells = data[static_cast<size_t>(row)];
  if (static_cast<size_t>(column) >= cells.size()) return false;
  return text_holds_data(cells[static_cast<size_t>(column)]);
}

namespace {

// Whether any cell of row `row` in columns from..to holds data.
bool row_span_has_data(const SheetTexts& data, int row, int from, int to) {
  if (from > to || row < 0 || static_cast<size_t>(row) >= data.size()) return false;
  const auto& cells = data[static_cast<size_t>(row)];
  const int end = std::min(to, static_cast<int>(cells.size()) - 1);
  for (int c = std::max(0, from); c <= end; ++c) {
    if (text_holds_data(cells[static_cast<size_t>(c)])) return true;
  }
  return false;
}

// Whether any cell of column `column` in rows from..to holds data.
bool column_span_has_data(const SheetTexts& data, int column, int from, int to) {
  for (int r = std::max(0, from); r <= to; ++r) {
    if (cell_has_data(data, r, column)) return true;
  }
  return false;
}

// One side of the growing rectangle: the line just outside it, and the part of
// that line already found empty. The rectangle only grows, so a line found empty
// over [from, to] needs only its new cells checked when the rectangle grows along
// it; once the side moves out, the next line starts unchecked.
struct SideMemo {
  int line = -1;
  int from = 0;
  int to = -1;  // from > to: nothing checked yet
};

}  // namespace

CellRect grow_data_region(const SheetTexts& data, UsableArea area, GridCell start) {
  CellRect r{start.row, start.column, start.row, start.column};
  if (area.empty() || !area.contains(start)) return r;

  SideMemo above, below, before, after;

  // A row next to the rectangle (above or below): true when it holds data across
  // the rectangle's columns.
  auto row_line_has_data = [&](SideMemo& memo, int line) {
    if (memo.line != line) memo = {line, r.left, r.left - 1};
    if (row_span_has_data(data, line, r.left, memo.from - 1) ||
        row_span_has_data(data, line, memo.to + 1, r.right)) {
      return true;
    }
    memo.from = r.left;
    memo.to = r.right;
    return false;
  };
  auto column_line_has_data = [&](SideMemo& memo, int line) {
    if (memo.line != line) memo = {line, r.top, r.top - 1};
    if (column_span_has_data(data, line, r.top, memo.from - 1) ||
        column_span_has_data(data, line, memo.to + 1, r.bottom)) {
      return true;
    }
    memo.from = r.top;
    memo.to = r.bottom;
    return false;
  };

  // The result does not depend on the order of the steps (each step only adds a
  // line that holds data next to the rectangle, and any rectangle closed against
  // such steps that holds the start holds every step's result), so each side
  // grows as far as it can before the next one is tried.
  bool changed = true;
  while (changed) {
    changed = false;
    while (r.top > 0 && row_line_has_data(above, r.top - 1)) {
      --r.top;
      changed = true;
    }
    while (r.bottom + 1 < area.rows && row_line_has_data(below, r.bottom + 1)) {
      ++r.bottom;
      changed = true;
    }
    while (r.left > 0 && column_line_has_data(before, r.left - 1)) {
      --r.left;
      changed = true;
    }
    while (r.right + 1 < area.columns && column_line_has_data(after, r.right + 1)) {
      ++r.right;
      changed = true;
    }
  }
  return r;
}

GridCell find_destination(const SheetTexts& data, UsableArea area, GridCell from, Direction direction) {
  int dr = 0;
  int dc = 0;
  switch (direction) {
    case Direction::up: dr = -1; break;
    case Direction::down: dr = 1; break;
    case Direction::left: dc = -1; break;
    case Direction::right: dc = 1; break;
  }
  auto step = [&](GridCell c) { return GridCell{c.row + dr, c.column + dc}; };
  auto has = [&](GridCell c) { return cell_has_data(data, c.row, c.column); };

  GridCell cur = step(from);
  if (!area.contains(cur)) return from;
  if (has(from) && has(cur)) {
    // To the end of the filled run.
    for (GridCell next = step(cur); area.contains(next) && has(next); next = step(next)) cur = next;
    return cur;
  }
  // To the next filled cell, or the edge.
  while (!has(cur)) {
    const GridCell next = step(cur);
    if (!area.contains(next)) break;
    cur = next;
  }
  return cur;
}

std::optional<FillPlan> plan_fill(FillDirection direction, int top, int left, int bottom_exclusive,
                                  int right_exclusive, int max_rows, int max_cols) {
  FillPlan plan;
  plan.direction = direction;
  plan.top = top;
  plan.left = left;
  plan.bottom = bottom_exclusive;
  plan.right = right_exclusive;
  if (direction == FillDirection::down) {
    if (bottom_exclusive - top <= 1) {
      if (top <= 0) return std::nullopt;
      plan.source = top - 1;
    } else {
      plan.source = top;
      plan.top = top + 1;
    }
  } else {
    if (right_exclusive - left <= 1) {
      if (left <= 0) return std::nullopt;
      plan.source = left - 1;
    } else {
      plan.source = left;
      plan.left = left + 1;
    }
  }
  plan.top = std::max(plan.top, 0);
  plan.left = std::max(plan.left, 0);
  plan.bottom = std::min(plan.bottom, max_rows);
  plan.right = std::min(plan.right, max_cols);
  return plan;
}

std::string grid_address(GridCell cell) {
  return profiles::column_letters(cell.column + 1) + std::to_string(cell.row + 1);
}

}  // namespace zendri::editor
