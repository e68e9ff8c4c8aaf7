// The sheet editor's context menus on the grid's column header and row index.
#include <QAction>
#include <QHeaderView>
#include <QMenu>

#include <algorithm>

#include "app/editor/shape_menus.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/sheet_editor.hpp"

namespace zendri::ui {

namespace {

void run_menu(QMenu& menu, const std::vector<editor::MenuEntry>& entries, const std::function<void(editor::ShapeCommand)>& act,
              const std::function<void(QMenu*)>& hook, const QPoint& global_pos) {
  menu.setTearOffEnabled(false);
  for (const editor::MenuEntry& entry : entries) {
    if (entry.separator_before) menu.addSeparator();
    QAction* action = menu.addAction(QString::fromStdString(entry.label));
    action->setEnabled(entry.enabled && entry.command != editor::ShapeCommand::none);
    const editor::ShapeCommand command = entry.command;
    QObject::connect(action, &QAction::triggered, &menu, [act, command] { act(command); });
  }
  if (hook) {
    hook(&menu);
  } else {
    menu.exec(global_pos);
  }
}

}  // namespace

void SheetEditor::open_column_menu(std::optional<int> column, const QPoint& global_pos,
                                   const std::function<void(QMenu*)>& hook) {
  if (grid_ == nullptr) return;
  if (!column) {
    const int under = grid_->column_header()->logicalIndexAt(grid_->column_header()->mapFromGlobal(global_pos));
    if (under >= 0) {
      column = under + 1;
    } else if (const auto selected = selected_whole_columns(); !selected.empty()) {
      column = selected.front() + 1;
    } else if (const auto current = grid_->current_cell()) {
      column = current->second + 1;
    }
  }
  if (!column || *column < 1 || *column > document_.max_cols()) return;
  const int c = *column;
  std::vector<int> selected = selected_whole_columns();
  if (std::find(selected.begin(), selected.end(), c - 1) == selected.end()) {
    try {
      grid_->select_column(c - 1);
    } catch (...) {
    }
    selected = {c - 1};
  }
  const auto entries = editor::column_menu_entries(c, static_cast<int>(selected.size()), host_.run_active());
  QMenu menu(host_.dialog_parent());
  menu.setObjectName(QStringLiteral("column_menu"));
  run_menu(
      menu, entries,
      [this, c](editor::ShapeCommand command) {
        switch (command) {
          case editor::ShapeCommand::insert_column_before: insert_column_before(c); break;
          case editor::ShapeCommand::insert_column_after: insert_column_after(c); break;
          case editor::ShapeCommand::delete_column: delete_column(c); break;
          default: break;
        }
      },
      hook, global_pos);
}

void SheetEditor::open_row_menu(const QPoint& global_pos, const std::function<void(QMenu*)>& hook) {
  if (grid_ == nullptr) return;
  std::optional<int> row;
  const int under = grid_->row_index()->logicalIndexAt(grid_->row_index()->mapFromGlobal(global_pos));
  if (under >= 0) {
    row = under + 1;
  } else if (const auto selected = grid_->selected_whole_rows(); !selected.empty()) {
    row = selected.front() + 1;
  } else if (const auto current = grid_->current_cell()) {
    row = current->first + 1;
  }
  if (!row || *row < 1 || *row > document_.max_rows()) return;
  const int r = *row;
  std::vector<int> selected = grid_->selected_whole_rows();
  if (std::find(selected.begin(), selected.end(), r - 1) == selected.end()) {
    try {
      grid_->select_row(r - 1);
    } catch (...) {
    }
    selected = {r - 1};
  }
  const bool note_selected = std::find(selected.begin(), selected.end(), 0) != selected.end();
  const auto entries = editor::row_menu_entries(r, static_cast<int>(selected.size()), note_selected, host_.run_active());
  QMenu menu(host_.dialog_parent());
  menu.setObjectName(QStringLiteral("row_menu"));
  run_menu(
      menu, entries,
      [this, r](editor::ShapeCommand command) {
        switch (command) {
          case editor::ShapeCommand::insert_row_before: insert_row_before(r); break;
          case editor::ShapeCommand::insert_row_after: insert_row_after(r); break;
          case editor::ShapeCommand::delete_row: delete_row(r); break;
          default: break;
        }
      },
      hook, global_pos);
}

}  // namespace zendri::ui
