// The window's wiring of the sheet editor (app/ui/sheet_editor): its host over the
// window's header, sizes and toolbar, the grid's context-menu presses, and the
// window's commands that forward to it.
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

class WindowSheetHost final : public SheetEditorHost {
 public:
  explicit WindowSheetHost(SpreadsheetApp& window) : w_(window) {}

  Dialogs& dialogs() override { return w_.dialogs(); }
  QWidget* dialog_parent() override { return &w_; }
  void update_status(const QString& text) override { w_.update_status(text); }
  void add_debug_message(const QString& text) override { w_.add_debug_message(text); }
  bool run_active() const override { return w_.automation_running(); }
  bool run_locks_edits() const override { return w_.run_locks_edits(); }
  void sync_header_widgets() override { w_.config_header()._sync_column_settings_from_widgets(false); }
  void sync_live_column_settings() override { w_._sync_live_column_settings(); }
  void sync_sizes() override { w_._sync_sheet_dimension_cache(); }
  void show_sizes() override { w_._apply_sheet_dimensions(); }
  void show_alignments() override { w_._apply_alignment_cache(); }
  void show_note_row() override { w_.apply_note_row_display(); }
  void rebuild_header() override {
    w_.config_header().clear_label_cache();
    w_._setup_config_headers();
  }
  void show_header_column(int column) override { w_.config_header().show_column(column); }
  void sync_header_widths() override { w_.sync_header_widths(); }
  void show_start_action() override { w_.show_start_action(); }
  void cancel_capture() override { w_.cancel_coord_input_mode(); }
  QString column_label(int column) override { return w_.get_column_label(column); }
  void forget_all_run_marks() override { w_.forget_all_run_marks(); }

 private:
  SpreadsheetApp& w_;
};

// Right button, or Ctrl and the left button, on the grid's column header or row
// index opens the menu; the press goes no further.
class GridMenuFilter : public QObject {
 public:
  GridMenuFilter(SpreadsheetApp* window, bool columns) : QObject(window), window_(window), columns_(columns) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool ctrl = (mouse->modifiers() & Qt::ControlModifier) != 0;
    if (!(mouse->button() == Qt::RightButton || (mouse->button() == Qt::LeftButton && ctrl))) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    if (columns_) {
      window_->_open_column_menu(std::nullopt, global);
    } else {
      window_->_open_row_menu(global);
    }
    return true;
  }

 private:
  SpreadsheetApp* window_;
  bool columns_;
};

}  // namespace

void SpreadsheetApp::_init_sheet_editor() {
  sheet_host_ = std::make_unique<WindowSheetHost>(*this);
  editor_ = std::make_unique<SheetEditor>(document_, *sheet_host_);
  profile_host_ = editor_->make_profile_host();
}

void SpreadsheetApp::_bind_grid_menus() {
  if (sheet_ == nullptr) return;
  sheet_->column_header()->viewport()->installEventFilter(new GridMenuFilter(this, true));
  sheet_->row_index()->viewport()->installEventFilter(new GridMenuFilter(this, false));
  editor_->attach(sheet_);
}

editor::UndoHistory& SpreadsheetApp::undo_history() const { return editor_->history(); }
void SpreadsheetApp::undo_last_edit() { editor_->undo(); }
void SpreadsheetApp::redo_last_edit() { editor_->redo(); }
void SpreadsheetApp::_record_step(std::unique_ptr<editor::UndoStep> step) { editor_->record_step(std::move(step)); }
void SpreadsheetApp::_push_step(std::unique_ptr<editor::UndoStep> step) { editor_->push_step(std::move(step)); }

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
void SpreadsheetApp::_open_column_menu(std::optional<int> column, const QPoint& global_pos) {
  editor_->open_column_menu(column, global_pos, menu_hook);
}
void SpreadsheetApp::_open_row_menu(const QPoint& global_pos) { editor_->open_row_menu(global_pos, menu_hook); }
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
