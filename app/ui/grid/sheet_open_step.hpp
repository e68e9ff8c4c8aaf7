// The undo step of a file opened into the grid: the file's rows take the place of
// every data row (the note row stays), the grid growing to hold them like a paste
// and never shrinking. Redo and undo exchange the held rows with the grid's, so a
// file of 100,000 rows goes in and out without copying its texts.
#pragma once

#include <QString>

#include <optional>

#include "app/editor/undo_history.hpp"
#include "app/ui/grid/sheet_model.hpp"

namespace zendri::ui {

class SheetGrid;

class SheetOpenStep : public editor::UndoStep {
 public:
  // `rows`: the data rows, the first going to the grid's row 1. `rows_cost`: their
  // texts_cost when already known (measured off the UI thread).
  SheetOpenStep(SheetGrid* grid, const QString& label, SheetRows rows,
                std::optional<std::size_t> rows_cost = std::nullopt);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;

  int data_rows() const { return data_rows_; }
  int data_columns() const { return data_columns_; }

 private:
  void exchange(int rows, int columns);

  SheetGrid* grid_;
  SheetRows held_;  // before redo: the new sheet (note row added); after: the old one
  int data_rows_ = 0;
  int data_columns_ = 0;
  int rows_before_ = 0;
  int columns_before_ = 0;
  int rows_after_ = 0;
  int columns_after_ = 0;
  std::size_t cost_ = 0;
};

}  // namespace zendri::ui
