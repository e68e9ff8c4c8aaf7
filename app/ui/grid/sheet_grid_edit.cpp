// Keyboard handling, editing in place and undo of the grid.
#include <QKeyEvent>

#include <algorithm>

#include "app/ui/grid/sheet_commands.hpp"
#include "app/ui/grid/sheet_delegate.hpp"
#include "app/ui/grid/sheet_grid.hpp"

namespace zendri::ui {

// Custom bindings are tried first, then the built-in commands, then printable text, which opens
// the editor with what was typed. Whatever remains, such as arrow keys, goes to QTableView. The
// handled branches accept the event at the end so that it does not travel on to the parent.
void SheetGrid::keyPressEvent(QKeyEvent* event) {
  const auto mods = event->modifiers();
  const bool ctrl = mods & Qt::ControlModifier;
  const bool shift = mods & Qt::ShiftModifier;
  // The keypad modifier is dropped so that a binding matches the same key on the numeric keypad
  // too.
  const QKeyCombination pressed(mods & ~Qt::KeypadModifier, static_cast<Qt::Key>(event->key()));
  // Keys an open cell editor did not use come up here too: they are not the grid's
  // commands while a cell is being edited.
  for (const auto& [key, handler] : key_bindings_) {
    if (key == pressed && !is_editing()) {
      event->accept();
      // Running a copy matters because a handler that changes key_bindings_ could destroy the
      // function being executed. The return right after it also means the loop never continues
      // over a changed container.
      const std::function<void()> run = handler;  // the handler may bind keys
      if (run) run();
      return;
    }
  }
  if (event->matches(QKeySequence::Copy)) {
    copy_selection();
  } else if (event->matches(QKeySequence::Cut)) {
    cut_selection();
  } else if (event->matches(QKeySequence::Paste)) {
    paste_from_clipboard();
  } else if (ctrl && !shift && event->key() == Qt::Key_Z) {
    undo();
  } else if (ctrl && ((!shift && event->key() == Qt::Key_Y) || (shift && event->key() == Qt::Key_Z))) {
    redo();
  } else if (event->key() == Qt::Key_Delete && !ctrl) {
    delete_selection();
  } else if (event->key() == Qt::Key_Backspace && !ctrl) {
    const QString empty;
    // Passing an empty string, not a null pointer, opens the editor blank; null would keep the
    // cell's text, as F2 does.
    start_editing(&empty);
  } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !ctrl) {
    move_current(shift ? -1 : 1, 0);
  } else if (event->key() == Qt::Key_F2) {
    start_editing();
  } else if (!ctrl && !(mods & Qt::MetaModifier) && !event->text().isEmpty() &&
             event->text().at(0).isPrint()) {
    const QString text = event->text();
    start_editing(&text);
  } else {
    QTableView::keyPressEvent(event);
    return;
  }
  event->accept();
}

// Does nothing without a current cell or when an editor is already open. A non-null replacement
// overwrites the editor's text and puts the cursor at the end, so typing carries on after the
// first character.
void SheetGrid::start_editing(const QString* replacement) {
  const QModelIndex index = currentIndex();
  if (!index.isValid()) return;
  if (state() == QAbstractItemView::EditingState) return;
  edit(index);
  CellEditor* editor = delegate_->open_editor();
  // The editor can be missing even after edit(), since that call may decline to open one.
  if (editor == nullptr || replacement == nullptr) return;
  editor->setPlainText(*replacement);
  editor->moveCursor(QTextCursor::End);
}

void SheetGrid::commit_edit(int row, int column, const QString& text) {
  std::string value = text.toStdString();
  // Closing the editor with unchanged text must not add an undo step.
  if (model_->text(row, column) == value) return;
  std::vector<CellsCommand::Block> blocks;
  blocks.push_back({row, column, 1, 1, {model_->text(row, column)}, {std::move(value)}});
  history_->push(std::make_unique<CellsCommand>(this, QStringLiteral("편집"), std::move(blocks)));
}

void SheetGrid::move_current(int row_step, int column_step) {
  const QModelIndex index = currentIndex();
  if (!index.isValid()) return;
  // The inner max keeps the upper limit from dropping to -1 on an empty sheet, since std::clamp
  // requires low <= high. At row 0 a step of -1 stays on row 0.
  const int row = std::clamp(index.row() + row_step, 0, std::max(0, row_count() - 1));
  const int column = std::clamp(index.column() + column_step, 0, std::max(0, column_count() - 1));
  select_cell(row, column);
  see_cell(row, column);
}

void SheetGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableView::closeEditor(editor, hint);
  // Puts the keyboard focus back on the grid once the editor is gone, so the next key reaches
  // keyPressEvent.
  setFocus();
}

// The steps notify the model of what they change; the view repaints just that.
void SheetGrid::undo() {
  // The history is left alone while a cell is open, as a step could change or remove the cell
  // under the editor.
  if (state() == QAbstractItemView::EditingState) return;
  history_->undo();
}

void SheetGrid::redo() {
  if (state() == QAbstractItemView::EditingState) return;
  history_->redo();
}

}  // namespace zendri::ui
