// Starting a run, runs over chosen rows, the row outcome marks and the run card's
// offers, pausing, and the focus hand-back.
#include "app/ui/run_launcher.hpp"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <system_error>

#include "app/automation/launch_notes.hpp"
#include "app/automation/row_check.hpp"
#include "app/automation/run_launch.hpp"
#include "app/automation/window_target.hpp"
#include "app/platform/input_backend.hpp"
#include "app/platform/window_system.hpp"
#include "app/profiles/column_settings.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_outcomes.hpp"

namespace zendri::ui {

namespace {

QString to_q(const std::string& text) { return QString::fromStdString(text); }

QString ranges_text(const std::vector<int>& grid_rows) {
  std::vector<int> labels;
  labels.reserve(grid_rows.size());
  for (int row : grid_rows) labels.push_back(row - 1);
  return QString::fromStdString(automation::row_ranges_text(labels));
}

}  // namespace

RunLauncher::RunLauncher(editor::EditorDocument& document, RunController& run,
                         std::shared_ptr<automation::AutomationEngine> engine, const UiPlatform& platform,
                         RunLauncherHost& host, QObject* parent)
    : QObject(parent), document_(document), run_(run), engine_(std::move(engine)), platform_(platform), host_(host) {}

void RunLauncher::set_marks(RunOutcomeMarks* marks) {
  marks_ = marks;
  if (marks_ != nullptr) connect(marks_, &RunOutcomeMarks::changed, this, &RunLauncher::update_extras);
}

std::pair<bool, QString> RunLauncher::validate_plan(const std::vector<automation::PlanEntry>& plan,
                                                    const automation::RowData& rows) {
  const auto [ok, message] = automation::validate_automation_plan(plan, rows);
  return {ok, to_q(message)};
}

automation::AutomationSettings RunLauncher::settings_snapshot() const {
  return automation::build_automation_settings_snapshot(
      document_.max_cols(),
      [this](int col) -> const profiles::ColumnConfig* { return document_.column_configs().find(col); });
}

std::vector<std::vector<std::string>> RunLauncher::grid_rows() const {
  if (grid_ == nullptr) return {};
  return grid_->get_sheet_data();
}

void RunLauncher::launch(const RowRequest* request) {
  Dialogs& dialogs = host_.dialogs();
  QWidget* parent = host_.dialog_parent();
  // 1.
  if (run_.active()) {
    dialogs.show_warning(parent, QStringLiteral("경고"), to_q(automation::ALREADY_RUNNING_TEXT));
    return;
  }
  // 2.
  try {
    host_.sync_live_column_settings();
  } catch (const profiles::ColumnSettingsError& e) {
    dialogs.show_warning(parent, QStringLiteral("입력 오류"), QString::fromUtf8(e.what()));
    return;
  }
  // 3.
  if (host_.clear_run_log()) host_.add_debug_message(QStringLiteral("자동화 시작"));
  // 4.
  const auto plan = automation::build_run_plan(
      document_.max_cols(),
      [this](int col) -> const profiles::ColumnConfig* { return document_.column_configs().find(col); },
      [this](int col) { return host_.column_label(col).toStdString(); });
  for (const auto& line : plan.log_lines) host_.add_debug_message(to_q(line));
  // Beside the boxes, the real cause: columns left out for want of a position
  // are named in the run log and the status, and their entries marked.
  const auto unplaced = automation::columns_without_position(
      document_.max_cols(), [this](int col) { return document_.column_configs().find(col); });
  std::vector<std::string> unplaced_labels;
  for (int col : unplaced) unplaced_labels.push_back(host_.column_label(col).toStdString());
  const QString unplaced_text = to_q(automation::missing_position_text(unplaced_labels));
  host_.mark_missing_positions(unplaced);
  if (!unplaced_text.isEmpty()) host_.add_debug_message(unplaced_text);
  // 5.
  if (plan.entries.empty()) {
    dialogs.show_warning(parent, QStringLiteral("경고"), to_q(automation::NO_PLANNED_COLUMNS_TEXT));
    if (!unplaced_text.isEmpty()) host_.update_status(unplaced_text);
    return;
  }
  // 6.-8. A request brings its own rows.
  const bool row_mode = automation::plan_uses_row_data(plan.entries);
  auto rows = request != nullptr ? rows_for_request(*request) : automation::select_run_rows(grid_rows(), row_mode);
  if (!rows) {
    dialogs.show_warning(parent, QStringLiteral("경고"),
                         request != nullptr ? QStringLiteral("실행할 행이 시트에 없습니다.")
                                            : to_q(automation::NO_DATA_ROWS_TEXT));
    return;
  }
  // 9.
  const auto [valid, message] = validate_plan(plan.entries, *rows);
  if (!valid) {
    dialogs.show_warning(parent, QStringLiteral("검증 실패"), message);
    return;
  }
  // The after-row check needs its spot before anything is asked.
  auto settings = settings_snapshot();
  const auto row_check = automation::row_check_for_run(document_.row_check(), plan.entries, settings.screen_patches);
  if (!row_check.error.empty()) {
    dialogs.show_warning(parent, QStringLiteral("행 확인"), to_q(row_check.error));
    return;
  }
  settings.row_check = row_check.check;
  if (row_check.check) {
    host_.add_debug_message(QStringLiteral("행 확인: 각 행 뒤 %1 화면을 기다림 (최대 %2초)")
                                .arg(to_q(row_check.check->spot_name))
                                .arg(row_check.check->seconds, 0, 'g', 4));
  }
  // 10. A run over chosen rows names them; the rest of a stopped run also names
  // its partly entered rows and offers to run them from their first column.
  RowRequest chosen = request != nullptr ? *request : RowRequest{};
  if (request != nullptr) {
    if (!ask_resume_question(chosen, plan.entries, *rows)) return;
  } else {
    std::vector<std::string> notes = automation::unfed_paste_warnings(plan.entries, *rows);
    for (const auto& note : notes) host_.add_debug_message(QStringLiteral("주의: ") + to_q(note));
    if (!unplaced_text.isEmpty()) notes.insert(notes.begin(), unplaced_text.toStdString());
    const std::string question = automation::with_launch_notes(
        automation::confirmation_text(plan.entries, rows->size(), row_mode), notes);
    if (!dialogs.ask_yes_no(parent, QStringLiteral("확인"), to_q(question))) return;
  }
  // 11.
  settings.screen_check_timeout = document_.screen_check_timeout();
  settings.start_window = document_.start_window();
  settings.window_wait_seconds = document_.window_wait_seconds();
  settings.pace = document_.run_pace().pace;
  settings.paste_read_seconds = document_.run_pace().paste_read_seconds;
  if (!engine_) return;
  host_.hide_position_preview();
  // 12. This run's rows wait; a run over the whole sheet drops the other marks.
  engine_->set_automation_stop_requested(false);
  engine_->request_pause(false);
  run_.begin();
  if (marks_ != nullptr) {
    std::vector<int> run_rows;
    for (const auto& [grid_row, cells] : *rows) run_rows.push_back(grid_row);
    marks_->start(run_rows, request != nullptr, chosen.starts);
  }
  arm_focus_guard();
  if (card_ != nullptr) card_->show_running(true);
  // 13. The worker owns its copies and a reference to the engine's block; it is
  // never joined.
  auto engine = engine_;
  host_.run_starting(plan.entries, *rows);
  try {
    run_.start([engine, data = std::move(*rows), run_plan = plan.entries, row_mode, settings = std::move(settings),
                start_coord = document_.start_coordinate(), start_evt = document_.start_event(),
                starts = std::move(chosen.starts)] {
      engine->run_automation(data, run_plan, row_mode, settings, start_coord, start_evt, starts);
    });
  } catch (const std::system_error& e) {
    if (marks_ != nullptr) marks_->clear();
    if (card_ != nullptr) card_->show_running(false);
    run_.on_running(false);
    dialogs.show_error(parent, QStringLiteral("오류"),
                       QStringLiteral("자동화 스레드를 시작하지 못했습니다: %1").arg(QString::fromUtf8(e.what())));
  }
}

// --- Runs over chosen rows ------------------------------------------------------

std::optional<automation::RowData> RunLauncher::rows_for_request(const RowRequest& request) const {
  const auto grid = grid_rows();
  automation::RowData rows;
  rows.reserve(request.grid_rows.size());
  for (int grid_row : request.grid_rows) {
    if (grid_row < 2 || static_cast<std::size_t>(grid_row) > grid.size()) return std::nullopt;
    rows.emplace_back(grid_row, grid[static_cast<std::size_t>(grid_row) - 1]);
  }
  if (rows.empty()) return std::nullopt;
  return rows;
}

void RunLauncher::run_remaining_rows() {
  RowRequest request{automation::RowScope::resume, {}, {}};
  if (marks_ != nullptr) {
    request.grid_rows = marks_->outcomes().resume_rows();
    request.starts = marks_->outcomes().resume_starts();
  }
  if (!run_.active() && request.grid_rows.empty()) {
    host_.dialogs().show_warning(host_.dialog_parent(), QStringLiteral("경고"),
                                 QStringLiteral("이어서 실행할 행이 없습니다."));
    return;
  }
  launch(&request);
}

void RunLauncher::run_failed_rows() {
  RowRequest request{automation::RowScope::failed, {}, {}};
  if (marks_ != nullptr) {
    request.grid_rows = marks_->outcomes().failed_rows();
    request.starts = marks_->outcomes().failed_starts();  // rows that failed half entered
  }
  if (!run_.active() && request.grid_rows.empty()) {
    host_.dialogs().show_warning(host_.dialog_parent(), QStringLiteral("경고"),
                                 QStringLiteral("다시 실행할 오류 행이 없습니다."));
    return;
  }
  launch(&request);
}

void RunLauncher::run_selected_rows() {
  RowRequest request{automation::RowScope::selected, {}, {}};
  if (grid_ != nullptr) {
    for (int index : grid_->selected_whole_rows()) {
      if (index >= 1) request.grid_rows.push_back(index + 1);  // the note row never runs
    }
  }
  if (!run_.active() && request.grid_rows.empty()) {
    host_.dialogs().show_warning(host_.dialog_parent(), QStringLiteral("경고"),
                                 QStringLiteral("행 번호를 눌러 실행할 행을 선택하세요. (비고 행은 실행되지 않습니다)"));
    return;
  }
  launch(&request);
}

bool RunLauncher::ask_resume_question(RowRequest& request, const std::vector<automation::PlanEntry>& plan,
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
    return host_.dialogs().ask_yes_no(host_.dialog_parent(), QStringLiteral("확인"), text);
  }
  std::vector<QString> answers;
  for (const auto& answer : automation::partial_resume_answers(partial)) answers.push_back(QString::fromStdString(answer));
  const int choice = host_.dialogs().ask_choice(host_.dialog_parent(), QStringLiteral("확인"), text, answers);
  if (choice == 1) request.starts.clear();  // the user cleared the target's form: whole rows again
  return choice == 0 || choice == 1;
}

// --- Pause, outcomes and offers --------------------------------------------------

void RunLauncher::toggle_pause() {
  if (!run_.active() || run_.state() == RunState::stopping || !engine_) return;
  // Going on ends the edits, and the run learns where to hand the focus back.
  const bool pause = run_.toggle_pause();
  host_.update_status(pause ? QStringLiteral("⏸️ 일시정지 요청 - 지금 동작을 마치고 멈춥니다...")
                            : QStringLiteral("▶️ 계속 - 3초 후 다시 시작합니다..."));
  update_extras();
}

void RunLauncher::on_row_outcome(const automation::RowOutcome& outcome) {
  if (marks_ != nullptr) marks_->apply(outcome);
}

void RunLauncher::on_rows_ended() {
  if (marks_ != nullptr) marks_->end_early();
}

void RunLauncher::on_paused(bool paused) {
  // Going on: the rows not yet entered as the sheet holds them now.
  if (!paused && engine_ && marks_ != nullptr) {
    engine_->use_rows_from_now(automation::rows_of(grid_rows(), marks_->outcomes().run_rows()));
  }
  run_.on_paused(paused);
}

void RunLauncher::update_extras() {
  static const automation::RunOutcomes no_run;
  const automation::RunOutcomes& outcomes = marks_ != nullptr ? marks_->outcomes() : no_run;
  const bool running = run_.active();
  if (card_ == nullptr) return;
  QPushButton* resume_button = card_->resume_button();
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
  QPushButton* failed_rows_button = card_->failed_rows_button();
  const auto failed_rows = outcomes.failed_rows();
  failed_rows_button->setEnabled(!running && !failed_rows.empty());
  failed_rows_button->setToolTip(failed_rows.empty() ? QStringLiteral("오류가 난 행이 없습니다")
                                                     : QStringLiteral("오류가 난 행만 다시 실행합니다: %1행")
                                                           .arg(ranges_text(failed_rows)));
  card_->selected_rows_button()->setEnabled(!running);
  const bool pause_asked = running && engine_ && engine_->pause_requested();
  card_->show_pause(running, pause_asked);
}

// --- The focus hand-back ---------------------------------------------------------

void RunLauncher::start_focus_sampling() {
  if (focus_sample_job_ != nullptr) return;
  focus_sample_job_ = new QTimer(this);
  focus_sample_job_->setInterval(FOCUS_SAMPLE_MS);
  connect(focus_sample_job_, &QTimer::timeout, this, &RunLauncher::sample_focus);
  focus_sample_job_->start();
}

std::vector<platform::WindowHandle> RunLauncher::own_windows() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    const auto id = static_cast<platform::WindowHandle>(top->internalWinId());
    if (id != 0 && std::find(own_windows_seen_.begin(), own_windows_seen_.end(), id) == own_windows_seen_.end()) {
      own_windows_seen_.push_back(id);
    }
  }
  return own_windows_seen_;
}

std::optional<common::WindowBinding> RunLauncher::binding_at(int x, int y) {
  platform::WindowSystem* windows = platform_.windows;
  if (windows == nullptr) return std::nullopt;
  const auto own = own_windows();
  const platform::WindowHandle at = windows->window_at({x, y});
  if (at == 0 || std::find(own.begin(), own.end(), at) != own.end()) return std::nullopt;
  return automation::binding_at(*windows, {x, y});
}

void RunLauncher::sample_focus() {
  if (platform_.input == nullptr) return;
  platform::InputBackend& backend = *platform_.input;
  platform::WindowHandle focused = backend.focused_window();
  // No window focused (the root has the focus): keys go to the window under the pointer.
  if (focused == 0 && platform_.windows != nullptr) {
    if (const auto pos = backend.get_cursor_pos()) focused = platform_.windows->window_at(*pos);
  }
  if (focused == 0) return;
  const auto own = own_windows();
  if (std::find(own.begin(), own.end(), focused) == own.end()) focus_before_us_ = focused;
}

void RunLauncher::arm_focus_guard() {
  if (!engine_) return;
  // The latest sample may be up to one interval old: ask once more now.
  sample_focus();
  engine_->set_focus_guard({own_windows(), focus_before_us_});
}

}  // namespace zendri::ui
