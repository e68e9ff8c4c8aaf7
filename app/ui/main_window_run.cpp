// The launch as the window names it (run_launcher), stopping a run and closing the window.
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
#include "app/ui/run_launcher.hpp"
#include "app/ui/status_line.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/run_records_keeper.hpp"
#include "app/ui/position_preview.hpp"

namespace zendri::ui {

std::pair<bool, QString> SpreadsheetApp::_validate_automation_plan(const std::vector<automation::PlanEntry>& plan,
                                                                   const automation::RowData& rows) const {
  return RunLauncher::validate_plan(plan, rows);
}

automation::AutomationSettings SpreadsheetApp::_build_automation_settings_snapshot() const {
  return launcher_->settings_snapshot();
}

void SpreadsheetApp::execute_automation() { launcher_->launch(nullptr); }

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

void SpreadsheetApp::force_stop_automation() {
  if (!run_->active()) return;
  _request_automation_stop();
  update_status(QStringLiteral("⚠️ 강제 종료 버튼 클릭 - 즉시 중단 중..."));
}

void SpreadsheetApp::on_escape_key() {
  if (preview_->showing()) {
    preview_->hide();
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

void SpreadsheetApp::on_closing() {
  if (closing_) return;
  closing_ = true;
  if (run_->active()) _request_automation_stop();
  capture_->stop();
  ui_poll_timer_->stop();
  status_->stop();
  if (logger_) {
    // The file is closed now; a worker that is still ending and logs through its
    // own copy of the logger writes nowhere.
    try {
      common::close_logger(logger_->name());
    } catch (...) {
    }
    logger_.reset();
    status_->drop_logger();
  }
}

void SpreadsheetApp::closeEvent(QCloseEvent* event) {
  on_closing();
  event->accept();
  QMainWindow::closeEvent(event);
}

}  // namespace zendri::ui
