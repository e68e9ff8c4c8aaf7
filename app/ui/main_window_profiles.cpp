// The profile card of the window and what its commands use of the window.
//
// The commands work on an editor document. Until the window keeps its state in one,
// the card's host holds a document that mirrors the window's fields: it is filled
// from them when a command asks for it and written back before anything is shown.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <memory>
#include <utility>

#include "app/common/constants.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

class WindowProfileHost final : public ProfileCardHost {
 public:
  explicit WindowProfileHost(SpreadsheetApp& window) : w_(window) {}

  Dialogs& dialogs() override { return w_.dialogs(); }
  QWidget* dialog_parent() override { return &w_; }
  void update_status(const QString& text) override { w_.update_status(text); }
  void add_debug_message(const QString& text) override { w_.add_debug_message(text); }

  void sync_live_column_settings() override { w_._sync_live_column_settings(); }
  void sync_sheet_dimension_cache() override { w_._sync_sheet_dimension_cache(); }

  editor::EditorDocument& document() override {
    pull();
    return document_;
  }
  void document_changed() override { push(); }
  editor::SheetTexts sheet_texts() const override { return w_.sheet->get_sheet_data(); }

  bool insert_rows_at(int position, int count) override { return grow(Qt::Vertical, position, count); }
  bool insert_columns_at(int position, int count) override { return grow(Qt::Horizontal, position, count); }

  void replace_sheet(editor::SheetTexts sheet) override {
    push();
    // Not undoable: the grid's undo history goes with its old texts.
    w_.sheet->set_sheet_data(std::move(sheet));
    w_.apply_note_row_display();
    w_._apply_sheet_dimensions();
  }
  void show_alignments() override {
    push();
    w_._apply_alignment_cache();
  }
  void rebuild_config_header() override {
    push();
    w_._setup_config_headers();
    w_.sync_header_widths();
  }
  void show_start_action() override {
    push();
    if (w_.start_coord_entry != nullptr) {
      w_.start_coord_entry->clear();
      if (!w_.start_coordinate.isEmpty()) {
        w_.start_coord_entry->setText(SpreadsheetApp::_format_coordinate_display(w_.start_coordinate));
      }
    }
    if (w_.start_event_combo != nullptr) {
      const int index = w_.start_event_combo->findText(w_.start_event);
      w_.start_event_combo->setCurrentIndex(index >= 0 ? index : 0);
    }
  }
  void redraw_grid() override { w_.sheet->redraw(); }

 private:
  // The window's fields into the document.
  void pull() {
    editor::EditorState state;
    state.max_rows = w_.max_rows;
    state.max_cols = w_.max_cols;
    for (const auto& [column, config] : w_.column_configs) state.columns.emplace_back(column, config);
    state.column_widths = w_.column_widths;
    state.row_heights = w_.row_heights;
    for (const auto& [cell, align] : w_.cell_alignments) state.alignments.cell_alignments[cell] = align.toStdString();
    for (const auto& [row, align] : w_.row_alignments) state.alignments.row_alignments[row] = align.toStdString();
    for (const auto& [col, align] : w_.column_alignments) state.alignments.column_alignments[col] = align.toStdString();
    state.start_coordinate = w_.start_coordinate.toStdString();
    state.start_event = w_.start_event.toStdString();
    document_.restore(state);
  }

  // The document back into the window's fields (the record map in place).
  void push() {
    const editor::EditorState state = document_.snapshot();
    w_.column_configs.clear();
    for (const auto& [column, config] : state.columns) w_.column_configs.insert_or_assign(column, config);
    w_.column_widths = state.column_widths;
    w_.row_heights = state.row_heights;
    w_.cell_alignments.clear();
    w_.row_alignments.clear();
    w_.column_alignments.clear();
    for (const auto& [cell, align] : state.alignments.cell_alignments) w_.cell_alignments[cell] = q(align);
    for (const auto& [row, align] : state.alignments.row_alignments) w_.row_alignments[row] = q(align);
    for (const auto& [col, align] : state.alignments.column_alignments) w_.column_alignments[col] = q(align);
    w_.start_coordinate = q(state.start_coordinate);
    w_.start_event = q(state.start_event);
  }

  // Rows (columns) appended at the grid's end; the window follows the grid's shape
  // change, the document gets the same insertion.
  bool grow(Qt::Orientation orientation, int position, int count) {
    if (w_.sheet == nullptr || count < 1) return false;
    const bool rows = orientation == Qt::Vertical;
    const bool ok = rows ? w_.sheet->insert_rows(position - 1, count) : w_.sheet->insert_columns(position - 1, count);
    if (!ok) {
      w_.dialogs().show_error(&w_, QStringLiteral("오류"),
                              rows ? QStringLiteral("행 추가 중 오류가 발생했습니다:\n") : QStringLiteral("열 추가 중 오류가 발생했습니다:\n"));
      return false;
    }
    if (rows) {
      document_.insert_rows(position, count);
    } else {
      document_.insert_columns(position, count);
    }
    return true;
  }

  SpreadsheetApp& w_;
  editor::EditorDocument document_;
};

}  // namespace

void SpreadsheetApp::_build_profile_card(QWidget* parent, QVBoxLayout* column) {
  profile_host_ = std::make_unique<WindowProfileHost>(*this);
  profile_commands = new ProfileCard(parent, *profile_host_, profiles_file);
  profile_card = profile_commands->card();
  profile_name_entry = profile_commands->profile_name_entry();
  save_profile_button = profile_commands->save_button();
  delete_profile_button = profile_commands->delete_button();
  export_profile_button = profile_commands->export_button();
  import_profile_button = profile_commands->import_button();
  profile_listbox = profile_commands->profile_listbox();
  profile_listbox->viewport()->installEventFilter(this);
  wheel_targets_[profile_listbox->viewport()] = profile_listbox;
  column->addWidget(profile_card, 1);
}

void SpreadsheetApp::save_profile() { profile_commands->save_profile(); }
void SpreadsheetApp::load_profile() { profile_commands->load_profile(); }
void SpreadsheetApp::delete_profile() { profile_commands->delete_profile(); }
void SpreadsheetApp::export_profile() { profile_commands->export_profile(); }
void SpreadsheetApp::import_profile() { profile_commands->import_profile(); }
void SpreadsheetApp::refresh_profile_list() { profile_commands->refresh_profile_list(); }

}  // namespace zendri::ui
