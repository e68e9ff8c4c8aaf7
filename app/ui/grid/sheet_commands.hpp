// The undo steps of the grid. Each one is built with what it needs to go both
// ways and runs its forward step when pushed onto the undo history. Shape steps
// keep only what they took away (texts, sizes, the alignments of removed rows or
// columns); undo puts exactly that back.
#pragma once

#include <QItemSelection>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/editor/undo_history.hpp"
#include "app/ui/grid/cell_alignment.hpp"
#include "app/ui/grid/sheet_model.hpp"

namespace zendri::ui {

class SheetGrid;

// Texts written into blocks of cells (edit, paste, cut, delete, fill), with the
// rows and columns appended first to hold them.
class CellsCommand : public editor::UndoStep {
 public:
  struct Block {
    int top = 0;
    int left = 0;
    int rows = 0;
    int columns = 0;
    std::vector<std::string> before;
    std::vector<std::string> after;
  };

  CellsCommand(SheetGrid* grid, const QString& text, std::vector<Block> blocks,
               int added_rows = 0, int added_columns = 0);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;

 private:
  void select_blocks();

  SheetGrid* grid_;
  std::vector<Block> blocks_;
  int added_rows_;
  int added_columns_;
  int rows_before_;
  int columns_before_;
};

// A fill: the texts of one source row (or column) copied into a block of cells.
// Keeps only the block's old texts and the source line; redo and undo both leave
// the selection as it was when the fill was made.
class FillCommand : public editor::UndoStep {
 public:
  FillCommand(SheetGrid* grid, const QString& text, bool source_is_row, std::vector<std::string> line,
              int top, int left, int rows, int columns, std::vector<std::string> before);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;

 private:
  void restore_selection();

  SheetGrid* grid_;
  bool source_is_row_;
  std::vector<std::string> line_;  // by column (a source row) or by row (a source column)
  int top_;
  int left_;
  int rows_;
  int columns_;
  std::vector<std::string> before_;
  QItemSelection selection_;
  std::optional<std::pair<int, int>> current_;
};

// Rows or columns inserted at an index.
class InsertCommand : public editor::UndoStep {
 public:
  InsertCommand(SheetGrid* grid, Qt::Orientation orientation, int index, int count,
                std::vector<int> sizes);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;

 private:
  SheetGrid* grid_;
  Qt::Orientation orientation_;
  int index_;
  int count_;
  std::vector<int> sizes_;
};

// Rows or columns deleted from an index; keeps their texts and sizes.
class RemoveCommand : public editor::UndoStep {
 public:
  RemoveCommand(SheetGrid* grid, Qt::Orientation orientation, int index, int count);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;

 private:
  SheetGrid* grid_;
  Qt::Orientation orientation_;
  int index_;
  int count_;
  SheetRows removed_;
  std::vector<int> sizes_;
  AlignmentMaps removed_alignments_;
};

// A set of rows deleted at once (ascending, unique, inside the grid). Runs of
// consecutive rows go from the bottom up, each in one step; undo puts them back
// from the top down with their texts and heights.
class RemoveRowSetCommand : public editor::UndoStep {
 public:
  RemoveRowSetCommand(SheetGrid* grid, std::vector<int> rows);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;

 private:
  struct Run {
    int first;
    int count;
    SheetRows texts;
    std::vector<int> heights;
  };
  SheetGrid* grid_;
  std::vector<Run> runs_;  // ascending
  AlignmentMaps removed_alignments_;
};

// Rows or columns moved: order[i] is the old index of what stands at i afterwards.
class MoveCommand : public editor::UndoStep {
 public:
  MoveCommand(SheetGrid* grid, Qt::Orientation orientation, std::vector<int> order, int first,
              int count);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;

 private:
  void select_moved(int first, int count);

  SheetGrid* grid_;
  Qt::Orientation orientation_;
  std::vector<int> order_;
  std::vector<int> inverse_;
  int first_;
  int count_;
};

}  // namespace zendri::ui
