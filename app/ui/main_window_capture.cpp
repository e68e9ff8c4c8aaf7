// The toolbar's start action, the run card's commands, and the window's capture
// commands, which forward to the capture controller (capture_controller).
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/common/utils.hpp"
#include "app/platform/input_backend.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/header_input.hpp"
#include "app/automation/engine.hpp"
#include "app/editor/document_steps.hpp"
#include "app/ui/capture_controller.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/window_mark.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/position_preview.hpp"
#include "app/ui/start_action_tools.hpp"
#include "app/ui/run_launcher.hpp"

namespace zendri::ui {

namespace {
// Runs the capture of screen positions into a column's coordinate or the toolbar's start
// coordinate, and keeps the start widgets in line with the document. A click handler arms _capture
// and starts wait_for_mouse_click, which polls through one single-shot timer after another until
// the capture ends or yields a position. A position goes through capture_mouse_position to
// set_coord_from_click, which updates the entry and the document with an undo step; cancelling
// restores the entry from the document instead. Both paths stop coord_timer and finish _capture.
// Columns and the start coordinate share one integer target, with START_COORDINATE_TARGET marking
// the latter.
QString to_q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

void SpreadsheetApp::_init_run_flow() {
  // Capture reads the pointer and the buttons through the runs' input backend.
  capture_->set_backend(platform_.input);

  // The start coordinate and start event of the toolbar.
  QLineEdit* start_coord_entry = w_.start_coord_entry;
  start_coord_entry->setProperty(HEADER_PART_PROPERTY, QLatin1String("start_coord"));
  start_coord_entry->installEventFilter(header_->input_filter());
  capture_->attach(header_, start_coord_entry);
  connect(w_.start_event_combo, &QComboBox::activated, this,
          [this](int index) { start_tools_->on_event_change(w_.start_event_combo->itemText(index)); });
  start_tools_->set_widgets({w_.start_coord_entry, w_.start_event_combo, w_.screen_wait_spin, w_.window_wait_box,
                             w_.pace_control, w_.row_check_control});
  start_tools_->show();

  preview_->set_button(w_.preview_button);

  // The buttons of the run-control card and the toolbar's "이벤트 초기화".
  run_control_->set_commands({
      .start = [this] { execute_automation(); },
      .stop = [this] { force_stop_automation(); },
      .resume = [this] { launcher_->run_remaining_rows(); },
      .failed_rows = [this] { launcher_->run_failed_rows(); },
      .selected_rows = [this] { launcher_->run_selected_rows(); },
      .pause = [this] { launcher_->toggle_pause(); },
  });
  connect(w_.clear_coordinates_button, &QPushButton::clicked, this, &SpreadsheetApp::clear_all_coordinates);
}

void SpreadsheetApp::on_coord_entry_click(int column, QLineEdit* entry) { capture_->arm(column, entry); }
void SpreadsheetApp::on_start_coord_click() {
  capture_->arm(automation::START_COORDINATE_TARGET, w_.start_coord_entry);
}
void SpreadsheetApp::set_coord_from_click(int x, int y) { capture_->capture_at(x, y); }
void SpreadsheetApp::cancel_coord_input_mode() { capture_->cancel(); }
void SpreadsheetApp::clear_start_coordinate() { capture_->clear_start_coordinate(); }
const automation::CoordinateCapture& SpreadsheetApp::capture() const { return capture_->capture(); }
bool SpreadsheetApp::capture_polling() const { return capture_->polling(); }

// Yields a text for whatever is stored, unlike stored_to_display_text, whose result can be empty
// and has to be checked.
QString SpreadsheetApp::_format_coordinate_display(const QString& stored) {
  return to_q(profiles::format_coordinate_display_text(stored.toStdString()));
}

}  // namespace zendri::ui
