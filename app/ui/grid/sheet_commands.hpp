// The undo steps of the grid. Each one is built with what it needs to go both
// ways and runs its forward step when pushed onto the undo stack.
#pragma once

#include <QUndoCommand>

#include <string>
#include <vector>

#include "app/ui/grid/cell_alignment.hpp"
#include "app/ui/grid/sheet_model.hpp"

namespace zendri::ui {

class SheetGrid;

// Texts written into blocks of cells (edit, paste, cut, delete, fill), with the
// rows and columns appended first to hold them.
class CellsCommand : public QUndoCommand {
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

 private:
  void select_blocks();

  SheetGrid* grid_;
  std::vector<Block> blocks_;
  int added_rows_;
  int added_columns_;
  int rows_before_;
  int columns_before_;
};

// Rows or columns inserted at an index.
class InsertCommand : public QUndoCommand {
 public:
  InsertCommand(SheetGrid* grid, Qt::Orientation orientation, int index, int count,
                std::vector<int> sizes);
  void redo() override;
  void undo() override;

 private:
  SheetGrid* grid_;
  Qt::Orientation orientation_;
  int index_;
  int count_;
  std::vector<int> sizes_;
  AlignmentMaps alignments_before_;
};

// Rows or columns deleted from an index; keeps their texts and sizes.
class RemoveCommand : public QUndoCommand {
 public:
  RemoveCommand(SheetGrid* grid, Qt::Orientation orientation, int index, int count);
  void redo() override;
  void undo() override;

 private:
  SheetGrid* grid_;
  Qt::Orientation orientation_;
  int index_;
  int count_;
  SheetRows removed_;
  std::vector<int> sizes_;
  AlignmentMaps alignments_before_;
};

// A set of rows deleted at once (ascending, unique, inside the grid). Runs of
// consecutive rows go from the bottom up, each in one step; undo puts them back
// from the top down with their texts and heights.
class RemoveRowSetCommand : public QUndoCommand {
 public:
  RemoveRowSetCommand(SheetGrid* grid, std::vector<int> rows);
  void redo() override;
  void undo() override;

 private:
  struct Run {
    int first;
    int count;
    SheetRows texts;
    std::vector<int> heights;
  };
  SheetGrid* grid_;
  std::vector<Run> runs_;  // ascending
  AlignmentMaps alignments_before_;
};

// Rows or columns moved: order[i] is the old index of what stands at i afterwards.
class MoveCommand : public QUndoCommand {
 public:
  MoveCommand(SheetGrid* grid, Qt::Orientation orientation, std::vector<int> order, int first,
              int count);
  void redo() override;
  void undo() override;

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
