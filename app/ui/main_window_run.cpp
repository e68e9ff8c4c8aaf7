// Starting a run, stopping it and closing the window.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTimer>

#include <thread>

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include "app/automation/engine.hpp"
#include "app/automation/launch_notes.hpp"
#include "app/automation/row_check.hpp"
#include "app/automation/run_launch.hpp"
#include "app/common/logging_config.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/capture_controller.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/status_line.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/run_records_keeper.hpp"

namespace zendri::ui {

namespace {

QString to_q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::pair<bool, QString> SpreadsheetApp::_validate_automation_plan(const std::vector<automation::PlanEntry>& plan,
                                                                   const automation::RowData& rows) const {
  const auto [ok, message] = automation::validate_automation_plan(plan, rows);
  return {ok, to_q(message)};
}

automation::AutomationSettings SpreadsheetApp::_build_automation_settings_snapshot() const {
  return automation::build_automation_settings_snapshot(
      document_.max_cols(),
      [this](int col) -> const profiles::ColumnConfig* { return document_.column_configs().find(col); });
}

void SpreadsheetApp::execute_automation() { _launch_automation(nullptr); }

void SpreadsheetApp::_launch_automation(const RowRequest* request) {
  // 1.
  if (run_->active()) {
    dialogs().show_warning(this, QStringLiteral("경고"), to_q(automation::ALREADY_RUNNING_TEXT));
    return;
  }
  // 2.
  try {
    _sync_live_column_settings();
  } catch (const profiles::ColumnSettingsError& e) {
    dialogs().show_warning(this, QStringLiteral("입력 오류"), QString::fromUtf8(e.what()));
    return;
  }
  // 3.
  if (run_log_ != nullptr) {
    run_log_->clear();
    add_debug_message(QStringLiteral("자동화 시작"));
  }
  // 4.
  const auto plan = automation::build_run_plan(
      document_.max_cols(),
      [this](int col) -> const profiles::ColumnConfig* { return document_.column_configs().find(col); },
      [this](int col) { return get_column_label(col).toStdString(); });
  for (const auto& line : plan.log_lines) add_debug_message(to_q(line));
  // Beside the boxes, the real cause: columns left out for want of a position
  // are named in the run log and the status, and their entries marked.
  const auto unplaced = automation::columns_without_position(
      document_.max_cols(), [this](int col) { return document_.column_configs().find(col); });
  std::vector<std::string> unplaced_labels;
  for (int col : unplaced) unplaced_labels.push_back(get_column_label(col).toStdString());
  const QString unplaced_text = to_q(automation::missing_position_text(unplaced_labels));
  if (header_ != nullptr) header_->mark_missing_positions(unplaced);
  if (!unplaced_text.isEmpty()) add_debug_message(unplaced_text);
  // 5.
  if (plan.entries.empty()) {
    dialogs().show_warning(this, QStringLiteral("경고"), to_q(automation::NO_PLANNED_COLUMNS_TEXT));
    if (!unplaced_text.isEmpty()) update_status(unplaced_text);
    return;
  }
  // 6.-8. A request brings its own rows.
  const bool row_mode = automation::plan_uses_row_data(plan.entries);
  auto rows = request != nullptr ? _rows_for_request(*request)
                                 : automation::select_run_rows(_copy_grid_rows(), row_mode);
  if (!rows) {
    dialogs().show_warning(this, QStringLiteral("경고"),
                           request != nullptr ? QStringLiteral("실행할 행이 시트에 없습니다.")
                                              : to_q(automation::NO_DATA_ROWS_TEXT));
    return;
  }
  // 9.
  const auto [valid, message] = _validate_automation_plan(plan.entries, *rows);
  if (!valid) {
    dialogs().show_warning(this, QStringLiteral("검증 실패"), message);
    return;
  }
  // The after-row check needs its spot before anything is asked.
  auto settings = _build_automation_settings_snapshot();
  const auto row_check = automation::row_check_for_run(document_.row_check(), plan.entries, settings.screen_patches);
  if (!row_check.error.empty()) {
    dialogs().show_warning(this, QStringLiteral("행 확인"), to_q(row_check.error));
    return;
  }
  settings.row_check = row_check.check;
  if (row_check.check) {
    add_debug_message(QStringLiteral("행 확인: 각 행 뒤 %1 화면을 기다림 (최대 %2초)")
                          .arg(to_q(row_check.check->spot_name))
                          .arg(row_check.check->seconds, 0, 'g', 4));
  }
  // 10. A run over chosen rows names them; the rest of a stopped run also names
  // its partly entered rows and offers to run them from their first column.
  RowRequest chosen = request != nullptr ? *request : RowRequest{};
  if (request != nullptr) {
    if (!_ask_resume_question(chosen, plan.entries, *rows)) return;
  } else {
    std::vector<std::string> notes = automation::unfed_paste_warnings(plan.entries, *rows);
    for (const auto& note : notes) add_debug_message(QStringLiteral("주의: ") + to_q(note));
    if (!unplaced_text.isEmpty()) notes.insert(notes.begin(), unplaced_text.toStdString());
    const std::string question = automation::with_launch_notes(
        automation::confirmation_text(plan.entries, rows->size(), row_mode), notes);
    if (!dialogs().ask_yes_no(this, QStringLiteral("확인"), to_q(question))) return;
  }
  // 11.
  settings.screen_check_timeout = document_.screen_check_timeout();
  settings.start_window = document_.start_window();
  settings.window_wait_seconds = document_.window_wait_seconds();
  settings.pace = document_.run_pace().pace;
  settings.paste_read_seconds = document_.run_pace().paste_read_seconds;
  if (!automation_engine_) return;
  hide_position_preview();  // the layer is not part of the screen a run acts on
  // 12. This run's rows wait; a run over the whole sheet drops the other marks.
  automation_engine_->set_automation_stop_requested(false);
  automation_engine_->request_pause(false);
  run_->begin();
  if (run_marks_ != nullptr) {
    std::vector<int> grid_rows;
    for (const auto& [grid_row, cells] : *rows) grid_rows.push_back(grid_row);
    run_marks_->start(grid_rows, request != nullptr, chosen.starts);
  }
  _arm_focus_guard();
  if (run_control_ != nullptr) run_control_->show_running(true);
  // 13. The worker owns its copies and a reference to the engine's block; it is
  // never joined.
  auto engine = automation_engine_;
  if (run_records != nullptr) run_records->run_starting(plan.entries, *rows);
  try {
    run_->start([engine, data = std::move(*rows), run_plan = plan.entries, row_mode, settings = std::move(settings),
                 start_coord = document_.start_coordinate(), start_evt = document_.start_event(),
                 starts = std::move(chosen.starts)] {
      engine->run_automation(data, run_plan, row_mode, settings, start_coord, start_evt, starts);
    });
  } catch (const std::system_error& e) {
    if (run_marks_ != nullptr) run_marks_->clear();
    _set_automation_buttons_state(false);
    dialogs().show_error(this, QStringLiteral("오류"), QStringLiteral("자동화 스레드를 시작하지 못했습니다: %1").arg(QString::fromUtf8(e.what())));
  }
}

namespace {

// While a capture or a run waits, ESC belongs to the window's shortcut whichever
// widget has the focus: a widget that claims the key for itself (a cell being
// edited drops its edit on ESC) must not take it then. Otherwise such a widget
// keeps the key. Watches the shortcut-override step of every key press, which
// runs before the widget with the focus sees the key.
class EscapeClaim : public QObject {
 public:
  explicit EscapeClaim(SpreadsheetApp* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != window_) return false;
    if (!window_->capture().active() && !window_->automation_running()) return false;
    event->ignore();  // not overridden: the shortcut takes the key
    return true;
  }

 private:
  SpreadsheetApp* window_;
};

}  // namespace

void SpreadsheetApp::setup_keyboard_shortcuts() {
  // ESC anywhere in the window, whichever widget has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &SpreadsheetApp::on_escape_key);
  QCoreApplication::instance()->installEventFilter(new EscapeClaim(this));
}

void SpreadsheetApp::_request_automation_stop() { run_->request_stop(); }

bool SpreadsheetApp::automation_running() const { return run_->active(); }

std::shared_ptr<std::atomic<bool>> SpreadsheetApp::worker_alive_flag() const { return run_->worker_alive_flag(); }

void SpreadsheetApp::force_stop_automation() {
  if (!run_->active()) return;
  _request_automation_stop();
  update_status(QStringLiteral("⚠️ 강제 종료 버튼 클릭 - 즉시 중단 중..."));
}

void SpreadsheetApp::on_escape_key() {
  if (overlay_ != nullptr && overlay_->isVisible()) {
    hide_position_preview();
    return;
  }
  if (capture().active()) {
    cancel_coord_input_mode();
    return;
  }
  // The run's own ESC stroke, should it reach this window, is not a stop.
  if (run_->active() && automation_engine_ && !automation_engine_->controller()._sending_esc_event) {
    _request_automation_stop();
    update_status(QStringLiteral("⚠️ ESC 키 감지 - 즉시 중단 중..."));
  }
}

void SpreadsheetApp::_close_logger() {
  if (!logger_) return;
  // The file is closed now; a worker that is still ending and logs through its
  // own copy of the logger writes nowhere.
  try {
    common::close_logger(logger_->name());
  } catch (...) {
  }
  logger_.reset();
  status_->drop_logger();
}

void SpreadsheetApp::on_closing() {
  if (closing_) return;
  closing_ = true;
  if (run_->active()) _request_automation_stop();
  capture_->stop();
  ui_poll_timer_->stop();
  status_->stop();
  _close_logger();
}

void SpreadsheetApp::closeEvent(QCloseEvent* event) {
  on_closing();
  event->accept();
  QMainWindow::closeEvent(event);
}

bool SpreadsheetApp::wait_for_worker(std::chrono::milliseconds bound) const { return run_->wait_for_worker(bound); }

}  // namespace zendri::ui
