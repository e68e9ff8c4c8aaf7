// The run launcher without the window: a document and a grid, the engine over the
// recording fake in virtual time, the run controller starting the work at once,
// and a host that records what the launch tells the window. The launch's
// refusals start nothing; a run marks its rows and the run card offers what is
// left; the rest of a stopped run goes through the same launch; the focus
// before us is what the run hands the focus back to.
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <algorithm>

#include "app/automation/run_launch.hpp"
#include "app/platform/fake_windows.hpp"
#include "app/profiles/column_settings.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_launcher.hpp"
#include "app/ui/run_outcomes.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using automation::RowState;
using ui::RunLauncher;
using ui::ScriptedDialogs;

namespace {

class RecordingHost final : public ui::RunLauncherHost {
 public:
  ScriptedDialogs dialogs_;
  QStringList log;
  QStringList statuses;
  std::vector<int> marked;
  std::vector<std::size_t> runs_started;  // rows of each run told before its worker
  bool bad_settings = false;
  int previews_hidden = 0;

  ui::Dialogs& dialogs() override { return dialogs_; }
  QWidget* dialog_parent() override { return nullptr; }
  void update_status(const QString& text) override { statuses << text; }
  void add_debug_message(const QString& text) override { log << text; }
  bool clear_run_log() override {
    log.clear();
    return true;
  }
  void sync_live_column_settings() override {
    if (bad_settings) throw profiles::ColumnSettingsError("반복 횟수는 1 이상이어야 합니다.");
  }
  QString column_label(int column) override { return QString(QChar('A' + column - 1)); }
  void mark_missing_positions(const std::vector<int>& columns) override { marked = columns; }
  void hide_position_preview() override { ++previews_hidden; }
  void run_starting(const std::vector<automation::PlanEntry>&, const automation::RowData& rows) override {
    runs_started.push_back(rows.size());
  }
};

struct Fixture : test_support::VirtualRun {
  editor::EditorDocument document;
  ui::SheetGrid grid{document.max_rows(), document.max_cols()};
  QWidget card_parent;
  ui::RunControlCard card{&card_parent};
  ui::RunController run{std::shared_ptr<automation::AutomationEngine>(&engine, [](automation::AutomationEngine*) {}),
                        nullptr, [](std::function<void()> work) { work(); }};
  ui::UiPlatform platform{&input, nullptr, nullptr};
  RecordingHost host;
  RunLauncher launcher{document, run, std::shared_ptr<automation::AutomationEngine>(&engine, [](auto*) {}), platform,
                       host};
  ui::RunOutcomeMarks* marks = new ui::RunOutcomeMarks(&grid);

  // Column A pastes its cell at (10, 20), column B presses Enter; data rows 1..n
  // hold "r1".."rn".
  explicit Fixture(int rows) {
    engine.report_row_outcomes = true;
    launcher.set_grid(&grid);
    launcher.set_card(&card);
    launcher.set_marks(marks);
    QObject::connect(&run, &ui::RunController::state_changed, &launcher, &RunLauncher::update_extras);
    document.column_configs()[1] = {"10,20", "(셀)복사/붙여넣기", 0.0, false, false, 1, "coord"};
    document.column_configs()[2] = {"", "Enter", 0.0, false, false, 1, "input"};
    for (int r = 1; r <= rows; ++r) grid.set_cell_text(r, 0, "r" + std::to_string(r));
  }
  // What the window's queue drain hands the launcher and the controller.
  void drain() {
    while (auto m = queue.try_get()) {
      if (m->kind == "buttons_state") run.on_running(std::get<bool>(m->payload));
      if (m->kind == "row_state") launcher.on_row_outcome(std::get<automation::RowOutcome>(m->payload));
      if (m->kind == "rows_ended") launcher.on_rows_ended();
      if (m->kind == "paused") launcher.on_paused(std::get<bool>(m->payload));
    }
  }
  int clicks() const {
    const auto calls = input.texts();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [](const std::string& l) { return l.rfind("move 10,20", 0) == 0; }));
  }
  const automation::RunOutcomes& outcomes() const { return marks->outcomes(); }
};

}  // namespace

class TestRunLauncher : public QObject {
  Q_OBJECT

 private slots:
  // Every refusal says why and starts nothing: no run told, no input sent.
  void refusals_start_nothing_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("bad settings") << "bad settings" << "입력 오류" << "반복 횟수는 1 이상이어야 합니다.";
    QTest::newRow("no columns") << "no columns" << "경고" << QString::fromStdString(automation::NO_PLANNED_COLUMNS_TEXT);
    QTest::newRow("no position") << "no position" << "경고" << QString::fromStdString(automation::NO_PLANNED_COLUMNS_TEXT);
    QTest::newRow("declined") << "declined" << "확인" << "";
    QTest::newRow("nothing to resume") << "nothing to resume" << "경고" << "이어서 실행할 행이 없습니다.";
  }
  void refusals_start_nothing() {
    QFETCH(QString, cause);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Fixture f(3);
    if (cause == "bad settings") f.host.bad_settings = true;
    if (cause == "no columns") f.document.column_configs().clear();
    if (cause == "no position") {
      f.document.column_configs().clear();
      f.document.column_configs()[1] = {"", "(셀)복사/붙여넣기", 0.0, false, false, 1, "coord"};
    }
    f.host.dialogs_.yes_no_answers = {false};
    if (cause == "nothing to resume") {
      f.launcher.run_remaining_rows();
    } else {
      f.launcher.launch(nullptr);
    }
    QVERIFY(!f.host.dialogs_.shown.empty());
    QCOMPARE(f.host.dialogs_.shown.back().title, title);
    if (!text.isEmpty()) QCOMPARE(f.host.dialogs_.shown.back().text, text);
    QVERIFY(f.host.runs_started.empty());
    QCOMPARE(f.clicks(), 0);
    QCOMPARE(f.run.state(), ui::RunState::idle);
    if (cause == "no position") {
      QCOMPARE(f.host.marked, std::vector<int>{1});
      QCOMPARE(f.host.statuses.last(), f.host.log.last());  // the cause named in both
    }
  }

  // A run over the sheet: confirmed, every filled row entered once and marked
  // done; nothing is offered afterwards.
  void a_run_marks_its_rows() {
    Fixture f(3);
    f.host.dialogs_.yes_no_answers = {true};
    f.launcher.launch(nullptr);
    f.drain();
    QCOMPARE(f.host.dialogs_.shown.front().title, QStringLiteral("확인"));
    QCOMPARE(f.host.runs_started, std::vector<std::size_t>{3});
    QCOMPARE(f.host.previews_hidden, 1);
    QCOMPARE(f.host.log.front(), QStringLiteral("자동화 시작"));
    QCOMPARE(f.clicks(), 3);
    for (int grid_row : {2, 3, 4}) QCOMPARE(f.outcomes().state(grid_row), RowState::done);
    QCOMPARE(f.run.state(), ui::RunState::idle);
    QVERIFY(!f.card.resume_button()->isEnabled());
    QVERIFY(!f.card.failed_rows_button()->isEnabled());
    // A second launch while one goes on is refused.
    f.run.begin();
    f.launcher.launch(nullptr);
    QCOMPARE(f.host.dialogs_.shown.back().text, QStringLiteral("이미 자동화가 실행 중입니다."));
  }

  // A row that fails is offered again, and "오류 행만" runs it alone through the
  // same launch; a stopped run's rest goes on from the row it stopped at.
  void failed_and_stopped_rows_are_offered_and_run() {
    Fixture f(4);
    f.input.refuse_cursor_moves({2});
    f.host.dialogs_.yes_no_answers = {true};
    f.launcher.launch(nullptr);
    f.drain();
    QCOMPARE(f.outcomes().state(3), RowState::failed);
    QVERIFY(f.card.failed_rows_button()->isEnabled());
    QCOMPARE(f.card.failed_rows_button()->toolTip(), QStringLiteral("오류가 난 행만 다시 실행합니다: 2행"));
    f.input.clear();
    f.host.dialogs_.yes_no_answers = {true};
    f.launcher.run_failed_rows();
    f.drain();
    QVERIFY(f.host.dialogs_.shown.back().text.startsWith(
        QStringLiteral("오류가 난 1행을 다시 처리하시겠습니까?\n대상 행: 2\n")));
    QCOMPARE(f.host.runs_started.back(), std::size_t{1});
    QCOMPARE(f.clicks(), 1);
    QCOMPARE(f.outcomes().state(3), RowState::done);
    QVERIFY(!f.card.failed_rows_button()->isEnabled());

    // A stop during the lead-in of a new run: every row is left to go on with.
    f.input.clear();
    f.host.dialogs_.yes_no_answers = {true, true};
    f.stop_at(f.clock.now() + 1.0);
    f.launcher.launch(nullptr);
    f.drain();
    QCOMPARE(f.clicks(), 0);
    QVERIFY(f.card.resume_button()->isEnabled());
    f.launcher.run_remaining_rows();
    f.drain();
    QCOMPARE(f.clicks(), 4);
    for (int grid_row : {2, 3, 4, 5}) QCOMPARE(f.outcomes().state(grid_row), RowState::done);
    QVERIFY(!f.card.resume_button()->isEnabled());
  }

  // The window that had the focus before ours is what the run hands it back to;
  // the window's own windows never count.
  void the_focus_before_us_goes_to_the_run() {
    Fixture f(1);
    f.input.set_focused_window(0x2A);
    f.launcher.sample_focus();
    QCOMPARE(f.launcher.focus_before_us(), platform::WindowHandle{0x2A});
    f.card_parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.card_parent));
    const auto ours = static_cast<platform::WindowHandle>(f.card_parent.winId());
    f.input.set_focused_window(ours);
    f.launcher.sample_focus();
    QCOMPARE(f.launcher.focus_before_us(), platform::WindowHandle{0x2A});
    const auto own = f.launcher.own_windows();
    QVERIFY(std::find(own.begin(), own.end(), ours) != own.end());
  }

  // A captured position binds to the program's window under it, with the offset
  // from its client area; over one of our own windows or over no window it stays
  // a plain screen position.
  void a_capture_binds_to_a_foreign_window_only() {
    Fixture f(1);
    QCOMPARE(f.launcher.binding_at(650, 320), std::nullopt);  // no window system
    platform::FakeWindows desk;
    f.platform.windows = &desk;
    platform::WindowInfo form;
    form.program = "form.exe";
    form.window_class = "Form";
    form.title = "입력";
    form.client = {600, 300, 400, 300};
    desk.open(form);
    f.card_parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.card_parent));
    platform::WindowInfo ours;
    ours.handle = static_cast<platform::WindowHandle>(f.card_parent.winId());
    ours.program = "zendri";
    ours.client = {100, 100, 300, 200};
    desk.open(ours);

    const auto bound = f.launcher.binding_at(650, 320);
    QVERIFY(bound.has_value());
    QCOMPARE(bound->program, std::string("form.exe"));
    QCOMPARE(bound->offset_x, 50);
    QCOMPARE(bound->offset_y, 20);
    QCOMPARE(f.launcher.binding_at(150, 150), std::nullopt);  // our own window
    QCOMPARE(f.launcher.binding_at(1500, 900), std::nullopt);  // no window there
  }
};

QTEST_MAIN(TestRunLauncher)
#include "tst_run_launcher.moc"
