// Copy, cut, paste and delete in the spreadsheet clipboard convention.
#include <QApplication>
#include <QClipboard>

#include <algorithm>

#include "app/common/sheet_clipboard.hpp"
#include "app/ui/grid/sheet_commands.hpp"
#include "app/ui/grid/sheet_grid.hpp"

namespace zendri::ui {

// Builds the text that copy_selection puts on the clipboard, choosing among three cases: no
// selection falls back to the current cell, one box is read straight from the model, and several
// boxes go through a mask. With neither a selection nor a current cell the result is empty.
std::string SheetGrid::selection_clipboard_text() const {
  const QItemSelection selection = selectionModel()->selection();
  if (selection.isEmpty()) {
    const auto cell = current_cell();
    if (!cell) return {};
    return common::format_clipboard_text(1, 1, [&](size_t, size_t) -> std::string_view {
      return model_->text(cell->first, cell->second);
    });
  }
  const CellBounds b = *selection_bounds();
  // The bounds hold top, left, bottom, right with the last two exclusive, so a plain difference
  // gives the size: rows 2 to 4 are stored as 2 and 5, which makes 3 rows.
  const auto rows = static_cast<size_t>(b[2] - b[0]);
  const auto columns = static_cast<size_t>(b[3] - b[1]);
  if (selection.size() == 1) {
    return common::format_clipboard_text(rows, columns, [&](size_t r, size_t c) -> std::string_view {
      return model_->text(b[0] + static_cast<int>(r), b[1] + static_cast<int>(c));
    });
  }
  // Several boxes: their bounding box, with the cells outside every box empty.
  std::vector<bool> chosen(rows * columns, false);
  for (const QItemSelectionRange& range : selection) {
    for (int r = range.top(); r <= range.bottom(); ++r) {
      for (int c = range.left(); c <= range.right(); ++c) {
        // The mask is stored row by row, relative to the top-left corner of the bounds. With
        // bounds starting at row 2, column 1 and 3 columns wide, cell (3, 2) lands at 1 * 3 + 1 =
        // 4. Overlapping boxes just set the same entry twice.
        chosen[static_cast<size_t>(r - b[0]) * columns + static_cast<size_t>(c - b[1])] = true;
      }
    }
  }
  return common::format_clipboard_text(rows, columns, [&](size_t r, size_t c) -> std::string_view {
    if (!chosen[r * columns + c]) return {};
    return model_->text(b[0] + static_cast<int>(r), b[1] + static_cast<int>(c));
  });
}

void SheetGrid::copy_selection() {
  const std::string text = selection_clipboard_text();
  // An empty result leaves the clipboard's present content alone instead of replacing it with
  // nothing.
  if (text.empty()) return;
  QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void SheetGrid::cut_selection() {
  // Copying has to come first, because the text is read from the model and the erase clears those
  // same cells.
  copy_selection();
  erase_selection(QStringLiteral("잘라내기"));
}

void SheetGrid::delete_selection() { erase_selection(QStringLiteral("삭제")); }

// Shared by cut and delete, which differ here just in the label given to the command. All boxes go
// into a single CellsCommand, so one undo brings them back together.
void SheetGrid::erase_selection(const QString& label) {
  std::vector<CellsCommand::Block> blocks;
  QItemSelection selection = selectionModel()->selection();
  // The selection is a local copy, so adding the current cell to it does not change what is
  // selected on screen.
  if (selection.isEmpty() && currentIndex().isValid()) {
    selection.select(currentIndex(), currentIndex());
  }
  for (const QItemSelectionRange& range : selection) {
    CellsCommand::Block block;
    block.top = range.top();
    block.left = range.left();
    block.rows = range.height();
    block.columns = range.width();
    block.before = model_->block(block.top, block.left, block.rows, block.columns);
    // A box that is already blank adds nothing to the command. If that holds for all boxes,
    // nothing is pushed and no empty undo step appears.
    if (std::all_of(block.before.begin(), block.before.end(), [](const std::string& s) { return s.empty(); })) {
      continue;
    }
    block.after.assign(block.before.size(), std::string());
    blocks.push_back(std::move(block));
  }
  if (blocks.empty()) return;
  history_->push(std::make_unique<CellsCommand>(this, label, std::move(blocks)));
}

void SheetGrid::paste_from_clipboard() {
  const QString text = QApplication::clipboard()->text();
  if (text.isEmpty()) return;
  // Paste at the top-left corner of the box holding the current cell.
  int row = -1;
  int column = -1;
  const QModelIndex current = currentIndex();
  // Finds the paste origin in three steps: the box around the current cell, then the current cell
  // itself, then the corner of the selection's bounds. A row of -1 means no origin has been found
  // yet.
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    if (current.isValid() && range.contains(current)) {
      row = range.top();
      column = range.left();
      break;
    }
  }
  if (row < 0 && current.isValid()) {
    row = current.row();
    column = current.column();
  }
  if (row < 0) {
    const auto bounds = selection_bounds();
    if (!bounds) return;
    row = (*bounds)[0];
    column = (*bounds)[1];
  }
  paste_text(text.toStdString(), row, column);
}

bool SheetGrid::paste_text(const std::string& text, int row, int column) {
  // A row or column equal to the count is accepted, so a paste can start directly below or to the
  // right of the last cell and extend the sheet. Anything further out is refused, as it would
  // leave a gap.
  if (row < 0 || column < 0 || row > row_count() || column > column_count()) return false;
  common::TextRows rows = common::parse_clipboard_text(text);
  if (rows.empty()) return false;
  size_t width = 0;
  // Parsed rows may differ in length, so the widest one sets the width of the pasted block.
  for (const auto& r : rows) width = std::max(width, r.size());
  if (width == 0) return false;
  const int height = static_cast<int>(rows.size());
  const int columns = static_cast<int>(width);

  // One value onto several selected cells fills them all.
  const QItemSelection selection = selectionModel()->selection();
  if (height == 1 && columns == 1 && !selection.isEmpty()) {
    size_t selected = 0;
    for (const QItemSelectionRange& range : selection) {
      selected += static_cast<size_t>(range.width()) * static_cast<size_t>(range.height());
    }
    // With a single selected cell the fill is skipped and the ordinary paste below runs, at the
    // row and column passed in.
    if (selected > 1) {
      std::vector<CellsCommand::Block> blocks;
      for (const QItemSelectionRange& range : selection) {
        CellsCommand::Block block{range.top(), range.left(), range.height(), range.width(), {}, {}};
        block.before = model_->block(block.top, block.left, block.rows, block.columns);
        block.after.assign(block.before.size(), rows[0][0]);
        blocks.push_back(std::move(block));
      }
      history_->push(std::make_unique<CellsCommand>(this, QStringLiteral("붙여넣기"), std::move(blocks)));
      const auto b = *selection_bounds();
      // The signal carries one rectangle, so for several boxes it reports their bounding box,
      // which can include cells that were not filled. A fill stays inside the selection, hence the
      // two zeros for added rows and columns.
      emit cells_pasted(b[0], b[1], b[2] - b[0], b[3] - b[1], 0, 0);
      return true;
    }
  }

  // Counts how far the block reaches past the edge. Pasting 3 rows at row 9 of a 10-row sheet
  // gives 9 + 3 - 10 = 2 added rows; a block that fits gives a negative number, which becomes 0.
  const int added_rows = std::max(0, row + height - row_count());
  const int added_columns = std::max(0, column + columns - column_count());
  CellsCommand::Block block{row, column, height, columns, {}, {}};
  block.before = model_->block(row, column, height, columns);
  block.after.reserve(block.before.size());
  for (auto& r : rows) {
    // Short rows are padded with empty strings so that the flat list has exactly height * width
    // entries in row order. Without it, the cells after a short row would slide into the wrong
    // columns.
    r.resize(width);
    for (auto& cell : r) block.after.push_back(std::move(cell));
  }
  rows = common::TextRows();
  std::vector<CellsCommand::Block> blocks;
  blocks.push_back(std::move(block));
  history_->push(std::make_unique<CellsCommand>(this, QStringLiteral("붙여넣기"), std::move(blocks), added_rows, added_columns));
  emit cells_pasted(row, column, height, columns, added_rows, added_columns);
  return true;
}

}  // namespace zendri::ui
