// Row outcome marks in the grid, runs over chosen rows (the rest of a stopped run,
// the failed rows, the rows selected in the row index) and pausing a run. Runs
// over chosen rows go through the same launch as the start button, with their own
// row list.
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "app/automation/run_launch.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/status_line.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

QString ranges_text(const std::vector<int>& grid_rows) {
  std::vector<int> labels;
  labels.reserve(grid_rows.size());
  for (int row : grid_rows) labels.push_back(row - 1);
  return QString::fromStdString(automation::row_ranges_text(labels));
}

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

}  // namespace

void SpreadsheetApp::_init_run_outcomes() {
  if (automation_engine_) {
    automation_engine_->report_row_outcomes = true;
    // The pause key: apply_app_settings.
  }
  if (sheet_ != nullptr) {
    run_marks_ = new RunOutcomeMarks(sheet_);
    connect(run_marks_, &RunOutcomeMarks::changed, this, &SpreadsheetApp::_update_run_extras);
  }
  // The pause key while the window has the focus; elsewhere the run's own key test
  // sees it (a press seen by both counts once). The settings choose the key
  // (apply_app_settings).
  auto* pause_key = pause_shortcut_ = new QShortcut(QKeySequence(Qt::Key_QuoteLeft), this);
  pause_key->setContext(Qt::WindowShortcut);
  connect(pause_key, &QShortcut::activated, this, &SpreadsheetApp::toggle_pause_automation);
  QCoreApplication::instance()->installEventFilter(new PauseKeyClaim(this));
  // While paused the status bar keeps saying so: after its usual 3 s it returns to
  // the pause text, not to the hint (this runs after the hint has been set).
  status_->set_resting_text([this]() -> std::optional<QString> {
    if (!run_->paused() || !automation_engine_) return std::nullopt;
    return QString::fromStdString(automation_engine_->paused_status_text());
  });
  _init_run_lock();
  connect(run_, &RunController::state_changed, this, &SpreadsheetApp::_update_run_extras);
  _update_run_extras();
}

void SpreadsheetApp::_update_run_extras() {
  static const automation::RunOutcomes no_run;
  const automation::RunOutcomes& outcomes = run_marks_ != nullptr ? run_marks_->outcomes() : no_run;
  const bool running = run_->active();
  if (run_control_ == nullptr) return;
  QPushButton* resume_button = run_control_->resume_button();
  const auto resume_rows = outcomes.resume_rows();
  resume_button->setEnabled(!running && !resume_rows.empty());
  QString resume_from;
  if (!resume_rows.empty()) {
    resume_from = QString::number(resume_rows.front() - 1) + QStringLiteral("행");
    if (const auto point = outcomes.resume_point(resume_rows.front())) {
      resume_from += QStringLiteral(" ") + QString::fromStdString(automation::action_point_text(*point));
    }
  }
  resume_button->setToolTip(resume_rows.empty() ? QStringLiteral("중단된 실행이 없습니다")
                                                : QStringLiteral("중단된 %1부터 이어서 실행합니다 (%2행)")
                                                      .arg(resume_from)
                                                      .arg(resume_rows.size()));
  QPushButton* failed_rows_button = run_control_->failed_rows_button();
  const auto failed_rows = outcomes.failed_rows();
  failed_rows_button->setEnabled(!running && !failed_rows.empty());
  failed_rows_button->setToolTip(failed_rows.empty() ? QStringLiteral("오류가 난 행이 없습니다")
                                                     : QStringLiteral("오류가 난 행만 다시 실행합니다: %1행")
                                                           .arg(ranges_text(failed_rows)));
  run_control_->selected_rows_button()->setEnabled(!running);
  const bool pause_asked = running && automation_engine_ && automation_engine_->pause_requested();
  run_control_->show_pause(running, pause_asked);
  _apply_run_lock();
}

std::optional<automation::RowData> SpreadsheetApp::_rows_for_request(const RowRequest& request) const {
  const auto grid = _copy_grid_rows();
  automation::RowData rows;
  rows.reserve(request.grid_rows.size());
  for (int grid_row : request.grid_rows) {
    if (grid_row < 2 || static_cast<std::size_t>(grid_row) > grid.size()) return std::nullopt;
    rows.emplace_back(grid_row, grid[static_cast<std::size_t>(grid_row) - 1]);
  }
  if (rows.empty()) return std::nullopt;
  return rows;
}

void SpreadsheetApp::run_remaining_rows() {
  RowRequest request{automation::RowScope::resume, {}, {}};
  if (run_marks_ != nullptr) {
    request.grid_rows = run_marks_->outcomes().resume_rows();
    request.starts = run_marks_->outcomes().resume_starts();
  }
  if (!automation_running() && request.grid_rows.empty()) {
    dialogs().show_warning(this, QStringLiteral("경고"), QStringLiteral("이어서 실행할 행이 없습니다."));
    return;
  }
  _launch_automation(&request);
}

void SpreadsheetApp::run_failed_rows() {
  RowRequest request{automation::RowScope::failed, {}, {}};
  if (run_marks_ != nullptr) {
    request.grid_rows = run_marks_->outcomes().failed_rows();
    request.starts = run_marks_->outcomes().failed_starts();  // rows that failed half entered
  }
  if (!automation_running() && request.grid_rows.empty()) {
    dialogs().show_warning(this, QStringLiteral("경고"), QStringLiteral("다시 실행할 오류 행이 없습니다."));
    return;
  }
  _launch_automation(&request);
}

void SpreadsheetApp::run_selected_rows() {
  RowRequest request{automation::RowScope::selected, {}, {}};
  if (sheet_ != nullptr) {
    for (int index : sheet_->selected_whole_rows()) {
      if (index >= 1) request.grid_rows.push_back(index + 1);  // the note row never runs
    }
  }
  if (!automation_running() && request.grid_rows.empty()) {
    dialogs().show_warning(this, QStringLiteral("경고"),
                           QStringLiteral("행 번호를 눌러 실행할 행을 선택하세요. (비고 행은 실행되지 않습니다)"));
    return;
  }
  _launch_automation(&request);
}

void SpreadsheetApp::toggle_pause_automation() {
  if (!run_->active() || run_->state() == RunState::stopping || !automation_engine_) return;
  // Going on ends the edits, and the run learns where to hand the focus back.
  const bool pause = run_->toggle_pause();
  update_status(pause ? QStringLiteral("⏸️ 일시정지 요청 - 지금 동작을 마치고 멈춥니다...")
                      : QStringLiteral("▶️ 계속 - 3초 후 다시 시작합니다..."));
  _update_run_extras();
}

bool SpreadsheetApp::_ask_resume_question(RowRequest& request, const std::vector<automation::PlanEntry>& plan,
                                          const automation::RowData& rows) {
  std::vector<int> labels;
  std::vector<automation::PartialRow> partial;
  for (const auto& [grid_row, cells] : rows) {
    labels.push_back(grid_row - 1);
    if (const auto it = request.starts.find(grid_row); it != request.starts.end()) {
      partial.emplace_back(grid_row - 1, it->second);
    }
  }
  const QString text =
      QString::fromStdString(automation::row_scope_confirmation_text(request.scope, plan, labels, partial));
  if (partial.empty()) {
    request.starts.clear();
    return dialogs().ask_yes_no(this, QStringLiteral("확인"), text);
  }
  std::vector<QString> answers;
  for (const auto& answer : automation::partial_resume_answers(partial)) answers.push_back(QString::fromStdString(answer));
  const int choice = dialogs().ask_choice(this, QStringLiteral("확인"), text, answers);
  if (choice == 1) request.starts.clear();  // the user cleared the target's form: whole rows again
  return choice == 0 || choice == 1;
}

void SpreadsheetApp::forget_run_marks(int first_grid_row, int last_grid_row) {
  if (run_marks_ != nullptr) run_marks_->forget(first_grid_row, last_grid_row);
}

void SpreadsheetApp::forget_all_run_marks() {
  if (run_marks_ != nullptr) run_marks_->clear();
}

void SpreadsheetApp::_on_row_outcome(const automation::RowOutcome& outcome) {
  if (run_marks_ != nullptr) run_marks_->apply(outcome);
}

void SpreadsheetApp::_on_rows_ended() {
  if (run_marks_ != nullptr) run_marks_->end_early();
}

void SpreadsheetApp::_on_run_paused(bool paused) {
  // Going on: the rows not yet entered as the sheet holds them now.
  if (!paused && automation_engine_ && run_marks_ != nullptr) {
    automation_engine_->use_rows_from_now(automation::rows_of(_copy_grid_rows(), run_marks_->outcomes().run_rows()));
  }
  run_->on_paused(paused);
}

}  // namespace zendri::ui
