// The window's wiring of the sheet editor (app/ui/sheet_editor): the grid's
// context-menu presses, and the window's commands that forward to the editor.
#include <QEvent>
#include <QMouseEvent>

#include <memory>

#include "app/ui/config_header.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/sheet_editor.hpp"

namespace zendri::ui {

namespace {

// Right button, or Ctrl and the left button, on the grid's column header or row
// index opens the menu; the press goes no further.
class GridMenuFilter : public QObject {
 public:
  // The window is the filter's parent, so it deletes the filter and the plain pointer needs no
  // owner of its own.
  GridMenuFilter(SpreadsheetApp* window, bool columns) : QObject(window), window_(window), columns_(columns) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool ctrl = (mouse->modifiers() & Qt::ControlModifier) != 0;
    if (!(mouse->button() == Qt::RightButton || (mouse->button() == Qt::LeftButton && ctrl))) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    if (columns_) {
      window_->sheet_editor().open_column_menu(std::nullopt, global, window_->menu_hook);
    } else {
      window_->sheet_editor().open_row_menu(global, window_->menu_hook);
    }
    return true;
  }

 private:
  SpreadsheetApp* window_;
  bool columns_;
};

}  // namespace

void SpreadsheetApp::_bind_grid_menus() {
  if (sheet_ == nullptr) return;
  sheet_->column_header()->viewport()->installEventFilter(new GridMenuFilter(this, true));
  sheet_->row_index()->viewport()->installEventFilter(new GridMenuFilter(this, false));
  editor_->attach(sheet_);
}

void SpreadsheetApp::insert_column_before(int column) { editor_->insert_column_before(column); }
void SpreadsheetApp::insert_column_after(int column) { editor_->insert_column_after(column); }
void SpreadsheetApp::delete_column(int column) { editor_->delete_column(column); }
void SpreadsheetApp::insert_row_before(int row) { editor_->insert_row_before(row); }
void SpreadsheetApp::insert_row_after(int row) { editor_->insert_row_after(row); }
void SpreadsheetApp::delete_row(int row) { editor_->delete_row(row); }
bool SpreadsheetApp::_insert_columns_at(int position, int count) { return editor_->insert_columns_at(position, count); }
bool SpreadsheetApp::_delete_columns_at(int first, int count) { return editor_->delete_columns_at(first, count); }
bool SpreadsheetApp::_insert_rows_at(int position, int count) { return editor_->insert_rows_at(position, count); }
bool SpreadsheetApp::_delete_rows_at(int first, int count) { return editor_->delete_rows_at(first, count); }
void SpreadsheetApp::add_column() { editor_->add_column(); }
void SpreadsheetApp::add_rows() { editor_->add_rows(); }
void SpreadsheetApp::clear_all() { editor_->clear_all(); }

void SpreadsheetApp::save_profile() { profile_commands_->save_profile(); }
void SpreadsheetApp::load_profile() { profile_commands_->load_profile(); }
void SpreadsheetApp::delete_profile() { profile_commands_->delete_profile(); }
void SpreadsheetApp::export_profile() { profile_commands_->export_profile(); }
void SpreadsheetApp::import_profile() { profile_commands_->import_profile(); }
void SpreadsheetApp::refresh_profile_list() { profile_commands_->refresh_profile_list(); }

}  // namespace zendri::ui
