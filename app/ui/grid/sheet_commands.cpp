/*
 * Carries out the grid's changes as steps that can be undone and redone. Constructors record
 * positions and whatever the forward step needs, redo applies the change through the grid's raw
 * operations, and undo applies the opposite in reverse order. Indexes are plain numbers, so a step
 * fits only a grid in the state it had when the step was built or last undone. Removal steps
 * collect the lost texts, sizes and alignments during redo, so undo relies on a redo before it.
 * The cost methods estimate the memory each step holds.
 */
#include "app/ui/grid/sheet_commands.hpp"

#include <QItemSelectionModel>

#include <algorithm>
#include <string>

#include "app/ui/grid/sheet_grid.hpp"

namespace zendri::ui {

// The row and column counts are read here, before anything is appended; redo and undo use them as
// the index where the added rows and columns begin.
CellsCommand::CellsCommand(SheetGrid* grid, const QString& text, std::vector<Block> blocks,
                           int added_rows, int added_columns)
    : editor::UndoStep(text.toStdString()),
      grid_(grid),
      blocks_(std::move(blocks)),
      added_rows_(added_rows),
      added_columns_(added_columns),
      rows_before_(grid->row_count()),
      columns_before_(grid->column_count()) {}

void CellsCommand::redo() {
  // Rows and columns are appended before the texts are written, since blocks may reach into the
  // new area.
  if (added_rows_ > 0) grid_->raw_insert_rows(rows_before_, SheetRows(static_cast<size_t>(added_rows_)), {});
  if (added_columns_ > 0) grid_->raw_insert_columns(columns_before_, added_columns_, {}, {});
  for (const auto& b : blocks_) grid_->raw_set_block(b.top, b.left, b.rows, b.columns, b.after);
  select_blocks();
}

void CellsCommand::undo() {
  // Blocks are rolled back last to first, so where two overlap, the earlier block's old texts are
  // the ones that remain. The added columns and rows go only after that, while all block positions
  // still exist.
  for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
    grid_->raw_set_block(it->top, it->left, it->rows, it->columns, it->before);
  }
  if (added_columns_ > 0) grid_->raw_remove_columns(columns_before_, added_columns_);
  if (added_rows_ > 0) grid_->raw_remove_rows(rows_before_, added_rows_);
  select_blocks();
}

void CellsCommand::select_blocks() {
  QItemSelectionModel* sel = grid_->selectionModel();
  if (sel == nullptr || blocks_.empty()) return;
  QItemSelection selection;
  for (const auto& b : blocks_) {
    // After undo a block may reach past the shrunken grid, so it is cut to what is left. A block
    // with top 8 and 4 rows in a grid of 10 rows ends at min(12, 10) - 1 = 9; one with top 10 also
    // gets bottom 9, lies fully outside and is skipped.
    const int bottom = std::min(b.top + b.rows, grid_->row_count()) - 1;
    const int right = std::min(b.left + b.columns, grid_->column_count()) - 1;
    if (bottom < b.top || right < b.left) continue;
    const QAbstractItemModel* m = grid_->model();
    selection.select(m->index(b.top, b.left), m->index(bottom, right));
  }
  sel->select(selection, QItemSelectionModel::ClearAndSelect);
  const auto& first = blocks_.front();
  if (first.top < grid_->row_count() && first.left < grid_->column_count()) {
    // NoUpdate moves the current cell without disturbing the selection just made.
    sel->setCurrentIndex(grid_->model()->index(first.top, first.left), QItemSelectionModel::NoUpdate);
  }
}

FillCommand::FillCommand(SheetGrid* grid, const QString& text, bool source_is_row,
                         std::vector<std::string> line, int top, int left, int rows, int columns,
                         std::vector<std::string> before)
    : editor::UndoStep(text.toStdString()),
      grid_(grid),
      source_is_row_(source_is_row),
      line_(std::move(line)),
      top_(top),
      left_(left),
      rows_(rows),
      columns_(columns),
      before_(std::move(before)) {
  // The selection is captured at construction, before redo changes any text, and both directions
  // return to it.
  if (QItemSelectionModel* sel = grid->selectionModel()) {
    selection_ = sel->selection();
    const QModelIndex current = sel->currentIndex();
    if (current.isValid()) current_ = std::make_pair(current.row(), current.column());
  }
}

void FillCommand::redo() {
  SheetModel* model = grid_->sheet_model();
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      // A source row is indexed by column and a source column by row, so line_ needs at least
      // columns_ or rows_ entries respectively. A row source {"a", "b"} over a block of 3 x 2
      // writes "a", "b" into each of the three rows.
      model->set_text(top_ + r, left_ + c, line_[static_cast<size_t>(source_is_row_ ? c : r)]);
    }
  }
  // The texts go straight into the model, so one notification for the whole block follows the
  // loop; the corners are inclusive, hence the - 1.
  model->notify_cells_changed(top_, left_, top_ + rows_ - 1, left_ + columns_ - 1);
  restore_selection();
}

void FillCommand::undo() {
  grid_->raw_set_block(top_, left_, rows_, columns_, before_);
  restore_selection();
}

void FillCommand::restore_selection() {
  QItemSelectionModel* sel = grid_->selectionModel();
  if (sel == nullptr) return;
  sel->select(selection_, QItemSelectionModel::ClearAndSelect);
  // The saved current cell is set again only if it still lies inside the grid.
  if (current_ && current_->first < grid_->row_count() && current_->second < grid_->column_count()) {
    sel->setCurrentIndex(grid_->model()->index(current_->first, current_->second), QItemSelectionModel::NoUpdate);
  }
}

InsertCommand::InsertCommand(SheetGrid* grid, Qt::Orientation orientation, int index, int count,
                             std::vector<int> sizes)
    : editor::UndoStep(orientation == Qt::Vertical ? "행 삽입" : "열 삽입"),
      grid_(grid),
      orientation_(orientation),
      index_(index),
      count_(count),
      sizes_(std::move(sizes)) {}

// The new lines start without texts, so undo can simply remove them and has nothing to save.
void InsertCommand::redo() {
  if (orientation_ == Qt::Vertical) {
    grid_->raw_insert_rows(index_, SheetRows(static_cast<size_t>(count_)), sizes_);
  } else {
    grid_->raw_insert_columns(index_, count_, {}, sizes_);
  }
}

void InsertCommand::undo() {
  if (orientation_ == Qt::Vertical) {
    grid_->raw_remove_rows(index_, count_);
  } else {
    grid_->raw_remove_columns(index_, count_);
  }
}

RemoveCommand::RemoveCommand(SheetGrid* grid, Qt::Orientation orientation, int index, int count)
    : editor::UndoStep(orientation == Qt::Vertical ? "행 삭제" : "열 삭제"),
      grid_(grid),
      orientation_(orientation),
      index_(index),
      count_(count) {}

void RemoveCommand::redo() {
  // The alignments must be copied while the lines are still in place, because removing them shifts
  // what follows onto the same indexes.
  removed_alignments_ = orientation_ == Qt::Vertical ? grid_->alignments().rows_in(index_, count_)
                                                     : grid_->alignments().columns_in(index_, count_);
  removed_ = orientation_ == Qt::Vertical ? grid_->raw_remove_rows(index_, count_, &sizes_)
                                          : grid_->raw_remove_columns(index_, count_, &sizes_);
}

void RemoveCommand::undo() {
  if (orientation_ == Qt::Vertical) {
    grid_->raw_insert_rows(index_, std::move(removed_), sizes_);
  } else {
    grid_->raw_insert_columns(index_, count_, removed_, sizes_);
  }
  // The texts are back in the grid, so the step lets go of its copy; the next redo fills it again.
  removed_ = SheetRows();
  // Merging comes after the insertion, when the saved positions again belong to the restored
  // lines.
  grid_->merge_alignments(removed_alignments_);
}

RemoveRowSetCommand::RemoveRowSetCommand(SheetGrid* grid, std::vector<int> rows)
    : editor::UndoStep("행 삭제"), grid_(grid) {
  // Consecutive rows are joined into runs: {2, 3, 4, 7} becomes 2 with count 3 and 7 with count 1.
  // This relies on ascending, unique input; a repeated row would open a second run for the same
  // row.
  for (int r : rows) {
    if (!runs_.empty() && runs_.back().first + runs_.back().count == r) {
      ++runs_.back().count;
    } else {
      runs_.push_back({r, 1, {}, {}});
    }
  }
}

void RemoveRowSetCommand::redo() {
  std::vector<std::pair<int, int>> runs;
  runs.reserve(runs_.size());
  for (const Run& run : runs_) runs.emplace_back(run.first, run.count);
  removed_alignments_ = AlignmentMaps();
  // All runs are read before any row goes, so every key is a position in the undivided grid. The
  // runs do not overlap, so no merge replaces an entry of another run.
  for (const Run& run : runs_) removed_alignments_.merge(grid_->alignments().rows_in(run.first, run.count));
  std::vector<SheetRows> texts;
  std::vector<std::vector<int>> heights;
  grid_->raw_remove_row_runs(runs, &texts, &heights);
  // Results are matched to runs by position, so the grid has to return texts and heights in the
  // order in which the runs were passed.
  for (size_t i = 0; i < runs_.size() && i < texts.size(); ++i) {
    runs_[i].texts = std::move(texts[i]);
    runs_[i].heights = std::move(heights[i]);
  }
}

void RemoveRowSetCommand::undo() {
  std::vector<SheetGrid::RowRun> runs;
  runs.reserve(runs_.size());
  for (Run& run : runs_) runs.push_back({run.first, std::move(run.texts), run.heights});
  grid_->raw_insert_row_runs(std::move(runs));
  // The texts were moved out above; assigning an empty value gives them a definite state until the
  // next redo.
  for (Run& run : runs_) run.texts = SheetRows();
  grid_->merge_alignments(removed_alignments_);
}

MoveCommand::MoveCommand(SheetGrid* grid, Qt::Orientation orientation, std::vector<int> order,
                         int first, int count)
    : editor::UndoStep(orientation == Qt::Vertical ? "행 이동" : "열 이동"),
      grid_(grid),
      orientation_(orientation),
      order_(std::move(order)),
      inverse_(order_.size()),
      first_(first),
      count_(count) {
  // If order is {2, 0, 1}, the inverse is {1, 2, 0}, and applying one after the other restores the
  // start. order must hold each index from 0 to size - 1 exactly once, as its values are used as
  // subscripts. inverse_ takes its size from order_, which therefore has to stay declared before
  // it.
  for (size_t i = 0; i < order_.size(); ++i) inverse_[static_cast<size_t>(order_[i])] = static_cast<int>(i);
}

void MoveCommand::redo() {
  if (orientation_ == Qt::Vertical) {
    grid_->raw_permute_rows(order_);
  } else {
    grid_->raw_permute_columns(order_);
  }
  select_moved(first_, count_);
}

void MoveCommand::undo() {
  if (orientation_ == Qt::Vertical) {
    grid_->raw_permute_rows(inverse_);
  } else {
    grid_->raw_permute_columns(inverse_);
  }
  // The moved lines no longer stand at first_, so the selection made by redo is dropped.
  grid_->clear_cell_selection();
}

void MoveCommand::select_moved(int first, int count) {
  grid_->clear_cell_selection();
  if (orientation_ == Qt::Vertical) {
    // The box spans the full width or height of the grid; its end values are one past the last row
    // and column.
    grid_->create_selection_box(first, 0, first + count, grid_->column_count());
  } else {
    grid_->create_selection_box(0, first, grid_->row_count(), first + count);
  }
}

}  // namespace zendri::ui

namespace zendri::ui {

namespace {

std::size_t texts_cost(const std::vector<std::string>& texts) {
  std::size_t total = texts.capacity() * sizeof(std::string);
  for (const auto& text : texts) {
    // Strings with a capacity of up to 15 count as stored inside the string object, which sizeof
    // already covers. A capacity of 30 adds 31 bytes, the terminator included.
    if (text.capacity() > 15) total += text.capacity() + 1;
  }
  return total;
}

std::size_t alignments_cost(const AlignmentMaps& maps) {
  // One flat rate per map entry: with 8-byte pointers and 4-byte ints, 32 + 12 = 44 bytes.
  return (maps.cells.size() + maps.rows.size() + maps.columns.size()) * (4 * sizeof(void*) + 3 * sizeof(int));
}

}  // namespace

std::size_t CellsCommand::cost() const {
  std::size_t total = sizeof(*this) + blocks_.capacity() * sizeof(Block);
  // Both text sets stay in memory for the life of the step, so both are counted.
  for (const Block& b : blocks_) total += texts_cost(b.before) + texts_cost(b.after);
  return total;
}

std::size_t FillCommand::cost() const {
  return sizeof(*this) + texts_cost(line_) + texts_cost(before_) +
         static_cast<std::size_t>(selection_.size()) * 2 * sizeof(void*) * 4;
}

std::size_t InsertCommand::cost() const { return sizeof(*this) + sizes_.capacity() * sizeof(int); }

std::size_t RemoveCommand::cost() const {
  return sizeof(*this) + texts_cost(removed_) + sizes_.capacity() * sizeof(int) + alignments_cost(removed_alignments_);
}

std::size_t RemoveRowSetCommand::cost() const {
  std::size_t total = sizeof(*this) + runs_.capacity() * sizeof(Run) + alignments_cost(removed_alignments_);
  for (const Run& run : runs_) total += texts_cost(run.texts) + run.heights.capacity() * sizeof(int);
  return total;
}

std::size_t MoveCommand::cost() const { return sizeof(*this) + (order_.capacity() + inverse_.capacity()) * sizeof(int); }

}  // namespace zendri::ui
