// The sizes and the header's sync as the window's other parts name them: the
// work is the sheet sizes controller's (sheet_sizes). The configuration header as
// the rest of the window uses it.
#include <QLineEdit>
#include <QComboBox>

#include "app/common/utils.hpp"
#include "app/ui/config_header.hpp"
#include "app/editor/document_steps.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/sheet_sizes.hpp"
#include "app/ui/sheet_editor.hpp"

namespace zendri::ui {

std::vector<int> SpreadsheetApp::_get_sheet_column_widths() const { return sizes_->column_widths(); }
std::vector<int> SpreadsheetApp::_get_sheet_row_heights() const { return sizes_->row_heights(); }
void SpreadsheetApp::_sync_sheet_dimension_cache() { sizes_->sync_cache(); }
void SpreadsheetApp::_apply_sheet_dimensions() { sizes_->show(); }
void SpreadsheetApp::sync_header_widths() { sizes_->sync_header_widths(); }
void SpreadsheetApp::sync_header_scroll() { sizes_->sync_header_scroll(); }

// --- The configuration header as the rest of the window uses it ------------------

void SpreadsheetApp::_setup_config_headers() {
  if (header_ == nullptr) return;
  header_->_setup_config_headers(_get_sheet_column_widths(), sheet_ != nullptr ? sheet_->row_index_width() : 0);
}

QString SpreadsheetApp::get_column_label(int column) { return header_->get_column_label(column); }

void SpreadsheetApp::clear_all_coordinates() {
  if (!dialogs().ask_yes_no_to_delete(this, QStringLiteral("확인"),
                            QStringLiteral("모든 이벤트 설정을 초기화하시겠습니까?\n(시트 데이터는 유지됩니다)"))) {
    return;
  }
  const editor::RecordsCapture capture(document_);
  document_.clear_coordinates_and_events();
  editor_->record_step(capture.finish(document_, "이벤트 초기화"));
  _setup_config_headers();
  update_status(QStringLiteral("이벤트 설정이 초기화되었습니다."));
}

void SpreadsheetApp::_sync_live_column_settings() {
  header_->_sync_column_settings_from_widgets(true);
  std::string coordinate = document_.start_coordinate();
  std::string event = document_.start_event();
  if (w_.start_coord_entry != nullptr) {
    coordinate = profiles::normalize_coordinate_entry_text(w_.start_coord_entry->text().toStdString());
  }
  if (w_.start_event_combo != nullptr) {
    event = common::normalize_event_name(w_.start_event_combo->currentText().toStdString());
  }
  auto step = std::make_unique<editor::StartActionStep>(document_, "시작 설정", std::move(coordinate), std::move(event));
  if (step->changes_anything()) editor_->push_step(std::move(step));
}

}  // namespace zendri::ui
