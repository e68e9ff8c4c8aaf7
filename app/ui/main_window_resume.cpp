// The run launcher's wiring (run_launcher: the launch, runs over chosen rows, the
// row outcome marks and the run card's offers, the pause button, the focus
// hand-back) and the pause key.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>

#include "app/ui/config_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_launcher.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/run_records_keeper.hpp"
#include "app/ui/status_line.hpp"
#include "app/ui/position_preview.hpp"

namespace zendri::ui {

namespace {

// While a run goes on (paused included), the pause key belongs to the run: an
// entry with the focus would otherwise take a key that types (` is one).
class PauseKeyClaim : public QObject {
 public:
  explicit PauseKeyClaim(SpreadsheetApp* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != window_->pause_qt_key() || key->modifiers() != Qt::NoModifier) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != window_ || !window_->automation_running()) return false;
    event->ignore();  // not overridden: the shortcut takes the key
    return true;
  }

 private:
  SpreadsheetApp* window_;
};

// The launcher's host: the window's displays and its header.
class WindowLaunchHost final : public RunLauncherHost {
 public:
  WindowLaunchHost(SpreadsheetApp& window, RunLog* log, ConfigHeader* header)
      : w_(window), log_(log), header_(header) {}

  Dialogs& dialogs() override { return w_.dialogs(); }
  QWidget* dialog_parent() override { return &w_; }
  void update_status(const QString& text) override { w_.update_status(text); }
  void add_debug_message(const QString& text) override { w_.add_debug_message(text); }
  bool clear_run_log() override {
    if (log_ == nullptr) return false;
    log_->clear();
    return true;
  }
  void sync_live_column_settings() override { w_._sync_live_column_settings(); }
  QString column_label(int column) override { return w_.get_column_label(column); }
  void mark_missing_positions(const std::vector<int>& columns) override {
    if (header_ != nullptr) header_->mark_missing_positions(columns);
  }
  void hide_position_preview() override { w_.position_preview().hide(); }
  void run_starting(const std::vector<automation::PlanEntry>& plan, const automation::RowData& rows) override {
    if (w_.run_records != nullptr) w_.run_records->run_starting(plan, rows);
  }

 private:
  SpreadsheetApp& w_;
  RunLog* log_;
  ConfigHeader* header_;
};

}  // namespace

void SpreadsheetApp::_init_run_outcomes() {
  if (automation_engine_) {
    automation_engine_->report_row_outcomes = true;
    // The pause key: apply_app_settings.
  }
  launcher_host_ = std::make_unique<WindowLaunchHost>(*this, run_log_.get(), header_);
  launcher_ = new RunLauncher(document_, *run_, automation_engine_, platform_, *launcher_host_, this);
  launcher_->set_grid(sheet_);
  launcher_->set_card(run_control_.get());
  if (sheet_ != nullptr) {
    run_marks_ = new RunOutcomeMarks(sheet_);
    launcher_->set_marks(run_marks_);
  }
  // The pause key while the window has the focus; elsewhere the run's own key test
  // sees it (a press seen by both counts once). The settings choose the key
  // (apply_app_settings).
  auto* pause_key = pause_shortcut_ = new QShortcut(QKeySequence(Qt::Key_QuoteLeft), this);
  pause_key->setContext(Qt::WindowShortcut);
  connect(pause_key, &QShortcut::activated, launcher_, &RunLauncher::toggle_pause);
  QCoreApplication::instance()->installEventFilter(new PauseKeyClaim(this));
  // While paused the status bar keeps saying so: after its usual 3 s it returns to
  // the pause text, not to the hint (this runs after the hint has been set).
  status_->set_resting_text([this]() -> std::optional<QString> {
    if (!run_->paused() || !automation_engine_) return std::nullopt;
    return QString::fromStdString(automation_engine_->paused_status_text());
  });
  _init_run_lock();
  connect(run_, &RunController::state_changed, launcher_, &RunLauncher::update_extras);
  launcher_->update_extras();
}


}  // namespace zendri::ui
