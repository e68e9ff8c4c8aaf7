// Row outcome marks in the grid, runs over chosen rows (the rest of a stopped run,
// the failed rows, the rows selected in the row index) and pausing a run. Runs
// over chosen rows go through the same launch as the start button, with their own
// row list.
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/automation/run_launch.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

QString pause_text() {
  return QStringLiteral("❚❚  일시정지 (%1)").arg(QLatin1String(automation::DEFAULT_PAUSE_KEY_NAME));
}
QString go_on_text() {
  return QStringLiteral("▶  계속 (%1)").arg(QLatin1String(automation::DEFAULT_PAUSE_KEY_NAME));
}

QString ranges_text(const std::vector<int>& grid_rows) {
  std::vector<int> labels;
  labels.reserve(grid_rows.size());
  for (int row : grid_rows) labels.push_back(row - 1);
  return QString::fromStdString(automation::row_ranges_text(labels));
}

}  // namespace

void SpreadsheetApp::_init_run_outcomes() {
  if (automation_engine) {
    automation_engine->report_row_outcomes = true;
    automation_engine->pause_key = automation::DEFAULT_PAUSE_KEY;
    automation_engine->pause_key_name = automation::DEFAULT_PAUSE_KEY_NAME;
  }
  if (sheet != nullptr) {
    run_marks = new RunOutcomeMarks(sheet);
    connect(run_marks, &RunOutcomeMarks::changed, this, &SpreadsheetApp::_update_run_extras);
  }
  // The pause key while the window has the focus; elsewhere the run's own key test
  // sees it (a press seen by both counts once).
  auto* pause_key = new QShortcut(QKeySequence(Qt::Key_Pause), this);
  pause_key->setContext(Qt::WindowShortcut);
  connect(pause_key, &QShortcut::activated, this, &SpreadsheetApp::toggle_pause_automation);
  _update_run_extras();
}

void SpreadsheetApp::_build_run_offers(QWidget* parent, QVBoxLayout* box) {
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  const auto offer = [this, parent, row](const QString& text, const char* name, void (SpreadsheetApp::*command)()) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty(ROLE_PROPERTY, QLatin1String(ROLE_TOOL));
    button->setFont(ui_font(9));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, command);
    row->addWidget(button, 1);
    return button;
  };
  resume_button = offer(QStringLiteral("이어서 실행"), "resume_button", &SpreadsheetApp::run_remaining_rows);
  failed_rows_button = offer(QStringLiteral("오류 행만"), "failed_rows_button", &SpreadsheetApp::run_failed_rows);
  selected_rows_button =
      offer(QStringLiteral("선택 행만"), "selected_rows_button", &SpreadsheetApp::run_selected_rows);
  selected_rows_button->setToolTip(QStringLiteral("행 번호를 눌러 선택한 행만 실행합니다"));
  box->addSpacing(6);
  box->addLayout(row);
}

void SpreadsheetApp::_build_pause_button(QWidget* parent, QVBoxLayout* box) {
  pause_button = _make_action_button(parent, pause_text(), [this] { toggle_pause_automation(); },
                                     Theme::BTN_DISABLED_BG, Theme::BTN_DISABLED_BG);
  pause_button->setObjectName(QStringLiteral("pause_button"));
  box->addSpacing(6);
  box->addWidget(pause_button);
}

void SpreadsheetApp::_update_run_extras() {
  static const automation::RunOutcomes no_run;
  const automation::RunOutcomes& outcomes = run_marks != nullptr ? run_marks->outcomes() : no_run;
  const bool running = automation_running;
  if (resume_button != nullptr) {
    const auto rows = outcomes.resume_rows();
    resume_button->setEnabled(!running && !rows.empty());
    resume_button->setToolTip(rows.empty() ? QStringLiteral("중단된 실행이 없습니다")
                                           : QStringLiteral("중단된 %1행부터 이어서 실행합니다 (%2행)")
                                                 .arg(rows.front() - 1)
                                                 .arg(rows.size()));
  }
  if (failed_rows_button != nullptr) {
    const auto rows = outcomes.failed_rows();
    failed_rows_button->setEnabled(!running && !rows.empty());
    failed_rows_button->setToolTip(rows.empty() ? QStringLiteral("오류가 난 행이 없습니다")
                                                : QStringLiteral("오류가 난 행만 다시 실행합니다: %1행")
                                                      .arg(ranges_text(rows)));
  }
  if (selected_rows_button != nullptr) selected_rows_button->setEnabled(!running);
  if (pause_button != nullptr) {
    const bool pause_asked = running && automation_engine && automation_engine->pause_requested();
    pause_button->setEnabled(running);
    pause_button->setText(pause_asked ? go_on_text() : pause_text());
    if (!running) {
      set_button_colours(pause_button, {QLatin1String(Theme::BTN_DISABLED_BG), QLatin1String(Theme::BTN_DISABLED_FG),
                                        QLatin1String(Theme::BTN_DISABLED_BG), QLatin1String(Theme::BTN_DISABLED_FG),
                                        QLatin1String(Theme::BTN_DISABLED_FG)});
    } else if (pause_asked) {
      set_button_colours(pause_button, {QLatin1String(Theme::ACCENT), QLatin1String(Theme::WHITE),
                                        QLatin1String(Theme::ACCENT_HOVER), QLatin1String(Theme::WHITE), {}});
    } else {
      set_button_colours(pause_button, {QLatin1String(Theme::PAUSE_BG), QLatin1String(Theme::WHITE),
                                        QLatin1String(Theme::PAUSE_HOVER), QLatin1String(Theme::WHITE), {}});
    }
  }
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
  RowRequest request{automation::RowScope::resume, {}};
  if (run_marks != nullptr) request.grid_rows = run_marks->outcomes().resume_rows();
  if (!automation_running && request.grid_rows.empty()) {
    dialogs().show_warning(this, QStringLiteral("경고"), QStringLiteral("이어서 실행할 행이 없습니다."));
    return;
  }
  _launch_automation(&request);
}

void SpreadsheetApp::run_failed_rows() {
  RowRequest request{automation::RowScope::failed, {}};
  if (run_marks != nullptr) request.grid_rows = run_marks->outcomes().failed_rows();
  if (!automation_running && request.grid_rows.empty()) {
    dialogs().show_warning(this, QStringLiteral("경고"), QStringLiteral("다시 실행할 오류 행이 없습니다."));
    return;
  }
  _launch_automation(&request);
}

void SpreadsheetApp::run_selected_rows() {
  RowRequest request{automation::RowScope::selected, {}};
  if (sheet != nullptr) {
    for (int index : sheet->selected_whole_rows()) {
      if (index >= 1) request.grid_rows.push_back(index + 1);  // the note row never runs
    }
  }
  if (!automation_running && request.grid_rows.empty()) {
    dialogs().show_warning(this, QStringLiteral("경고"),
                           QStringLiteral("행 번호를 눌러 실행할 행을 선택하세요. (비고 행은 실행되지 않습니다)"));
    return;
  }
  _launch_automation(&request);
}

void SpreadsheetApp::toggle_pause_automation() {
  if (!automation_running || !automation_engine) return;
  const bool pause = automation_engine->toggle_pause();
  update_status(pause ? QStringLiteral("⏸️ 일시정지 요청 - 지금 동작을 마치고 멈춥니다...")
                      : QStringLiteral("▶️ 계속 - 3초 후 다시 시작합니다..."));
  _update_run_extras();
}

void SpreadsheetApp::_on_row_outcome(const automation::RowOutcome& outcome) {
  if (run_marks != nullptr) run_marks->apply(outcome);
}

void SpreadsheetApp::_on_rows_ended() {
  if (run_marks != nullptr) run_marks->end_early();
}

void SpreadsheetApp::_on_run_paused(bool) { _update_run_extras(); }

}  // namespace zendri::ui
