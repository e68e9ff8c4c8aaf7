#include "app/ui/grid/sheet_open_step.hpp"

#include <QItemSelectionModel>

#include <algorithm>

#include "app/ui/grid/sheet_grid.hpp"

namespace zendri::ui {

SheetOpenStep::SheetOpenStep(SheetGrid* grid, const QString& label, SheetRows rows,
                             std::optional<std::size_t> rows_cost)
    : editor::UndoStep(label.toStdString()), grid_(grid) {
  data_rows_ = static_cast<int>(rows.size());
  for (const auto& row : rows) data_columns_ = std::max(data_columns_, static_cast<int>(row.size()));
  rows_before_ = grid->row_count();
  columns_before_ = grid->column_count();
  rows_after_ = std::max(rows_before_, data_rows_ + 1);
  columns_after_ = std::max(columns_before_, data_columns_);
  // The note row as it is, then the file's rows.
  const SheetRows& current = grid->sheet_model()->rows();
  const std::size_t new_cost = rows_cost ? *rows_cost : texts_cost(rows);
  held_.reserve(rows.size() + 1);
  held_.push_back(current.empty() ? std::vector<std::string>() : current.front());
  for (auto& row : rows) held_.push_back(std::move(row));
  // Both sheets live in the step in turn: the new one now, the old one once done.
  cost_ = sizeof(*this) + std::max(new_cost, texts_cost(current));
}

void SheetOpenStep::exchange(int rows, int columns) {
  held_ = grid_->swap_sheet_data(std::move(held_), rows, columns);
  if (QItemSelectionModel* sel = grid_->selectionModel()) sel->clearSelection();
  if (grid_->row_count() > 1) grid_->select_cell(1, 0);
  grid_->redraw();
}

void SheetOpenStep::redo() { exchange(rows_after_, columns_after_); }
void SheetOpenStep::undo() { exchange(rows_before_, columns_before_); }
std::size_t SheetOpenStep::cost() const { return cost_; }

}  // namespace zendri::ui
