// Row outcomes in the grid, runs over chosen rows and the pause, driven through the
// real window with a recording input backend.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/platform/fake_input.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/setting_spinbox.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_launcher.hpp"

using zendri::automation::RowOutcome;
using zendri::automation::RowState;
using zendri::platform::FakeInput;
using zendri::ui::ScriptedDialogs;
using zendri::ui::SpreadsheetApp;
using zendri::ui::Theme;
using zendri::ui::WindowOptions;

namespace {

const QString COLUMNS_AND_NOTES = QStringLiteral(
    "설정된 열: A((셀)복사/붙여넣기), B(Enter)\n\n3초 후 시작됩니다.\n\n💡 실행 중 ESC 키를 누르면 중단할 수 있습니다.");

int count_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

}  // namespace

class TestRunOutcomes : public QObject {
  Q_OBJECT

  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> w_;
  FakeInput* input_ = nullptr;

  const zendri::automation::RunOutcomes& outcomes() const { return w_->run_marks()->outcomes(); }
  QString status() const { return w_->widgets().status_label->text(); }
  QString log() const { return w_->run_log().text_box()->toPlainText(); }

  // Column A pastes its cell at (10, 20), column B presses Enter; no delays.
  // Data rows 1..n hold "r1".."rn".
  void set_up_rows(int n, double enter_delay = 0.0) {
    w_->document().column_configs()[1] = {"10,20", "(셀)복사/붙여넣기", 0.0, false, false, 1, "coord"};
    w_->document().column_configs()[2] = {"", "Enter", enter_delay, false, false, 1, "input"};
    w_->_setup_config_headers();
    for (int r = 1; r <= n; ++r) w_->grid()->set_cell_text(r, 0, "r" + std::to_string(r));
  }
  void wait_for_run_end(int ms) {
    QTRY_VERIFY_WITH_TIMEOUT(!w_->automation_running(), ms);
    QVERIFY(w_->run_controller().wait_for_worker(std::chrono::milliseconds(2000)));
  }
  // The colour of a row index cell, right of its bar.
  QColor index_colour(int grid_index) {
    zendri::ui::SheetHeader* index = w_->grid()->row_index();
    const int top = index->sectionViewportPosition(grid_index);
    return index->viewport()->grab().toImage().pixelColor(QPoint(8, top + 3));
  }

 private slots:
  void init() {
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.make_backend = [this] {
      auto fake = std::make_unique<FakeInput>();
      input_ = fake.get();
      return fake;
    };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  void cleanup() {
    if (w_ && w_->automation_running()) {
      w_->_request_automation_stop();
      QVERIFY(w_->run_controller().wait_for_worker(std::chrono::milliseconds(3000)));
    }
    w_.reset();
  }

  // The target refuses the pointer move of row 3: that row is marked failed with
  // the error as its tooltip, the others done; "오류 행만" runs row 3 alone.
  void failed_row_then_failed_rows_only() {
    set_up_rows(5);
    QVERIFY(!w_->run_control().failed_rows_button()->isEnabled());
    QVERIFY(!w_->run_control().resume_button()->isEnabled());
    QVERIFY(!w_->run_control().pause_button()->isEnabled());
    input_->refuse_cursor_moves({3});
    dialogs_->yes_no_answers = {true};
    QTest::mouseClick(w_->run_control().execute_button(), Qt::LeftButton);
    QVERIFY(w_->automation_running());
    QVERIFY(w_->run_control().pause_button()->isEnabled());
    QVERIFY(!w_->run_control().failed_rows_button()->isEnabled());
    wait_for_run_end(20000);
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("Zendri 실행 완료!\n성공: 4행\n오류: 1행"));

    const QString error = QStringLiteral("마우스 포인터를 (10, 20)(으)로 옮길 수 없습니다 (SetCursorPos 실패)");
    QCOMPARE(outcomes().state(4), RowState::failed);  // grid row 4 = the row labelled 3
    QCOMPARE(w_->run_marks()->tooltip(4), error);
    for (int grid_row : {2, 3, 5, 6}) QCOMPARE(outcomes().state(grid_row), RowState::done);
    QCOMPARE(index_colour(3), zendri::ui::theme_color(Theme::ROW_FAILED_BG));
    QCOMPARE(index_colour(2), zendri::ui::theme_color(Theme::ROW_DONE_BG));
    QCOMPARE(index_colour(0), QColor(0xFE, 0xF7, 0xE0));  // the note row keeps its look
    QCOMPARE(index_colour(6), zendri::ui::theme_color(Theme::SHEET_HEADER_BG));  // not in the run
    QVERIFY(w_->run_control().failed_rows_button()->isEnabled());
    QVERIFY(!w_->run_control().resume_button()->isEnabled());
    QVERIFY(!w_->run_control().pause_button()->isEnabled());

    input_->clear();
    dialogs_->yes_no_answers = {true};
    QTest::mouseClick(w_->run_control().failed_rows_button(), Qt::LeftButton);
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("확인"));
    QCOMPARE(dialogs_->shown.back().text,
             QStringLiteral("오류가 난 1행을 다시 처리하시겠습니까?\n대상 행: 3\n") + COLUMNS_AND_NOTES);
    QCOMPARE(outcomes().state(2), RowState::done);  // not part of this run: keeps its mark
    QCOMPARE(outcomes().state(4), RowState::waiting);
    wait_for_run_end(15000);
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("Zendri 실행 완료!\n성공: 1행\n오류: 0행"));
    const auto calls = input_->texts();
    QCOMPARE(count_starting(calls, "move "), 1);
    QCOMPARE(calls.front(), std::string("move 10,20"));
    QCOMPARE(count_starting(calls, "key 0x0D down"), 1);
    QVERIFY(log().contains(QStringLiteral("A3: 붙여넣기 'r3'")));
    QVERIFY(!log().contains(QStringLiteral("A2: ")));
    QCOMPARE(outcomes().state(4), RowState::done);
    QVERIFY(!w_->run_control().failed_rows_button()->isEnabled());

    // Clearing the sheet keeps its shape but drops the rows the marks speak of.
    dialogs_->yes_no_answers = {true};
    w_->clear_all();
    QCOMPARE(outcomes().state(4), RowState::none);
    QCOMPARE(index_colour(3), zendri::ui::theme_color(Theme::SHEET_HEADER_BG));
  }

  // ESC in the wait after a row's last action, then "이어서 실행": that row is
  // done and the rest starts with the next one. Paused in between: nothing is
  // sent until the run goes on, and the status bar keeps saying it is paused.
  void stop_resume_and_pause() {
    set_up_rows(4, 1.0);  // each row waits 1 s after its Enter
    dialogs_->yes_no_answers = {true};
    w_->execute_automation();
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("행 2 완료")), 15000);
    QTest::keyClick(w_->config_header().delay_spinbox(1), Qt::Key_Escape);
    wait_for_run_end(5000);
    QCOMPARE(outcomes().state(2), RowState::done);
    QCOMPARE(outcomes().state(3), RowState::done);
    QCOMPARE(outcomes().state(4), RowState::not_reached);
    QCOMPARE(outcomes().state(5), RowState::not_reached);
    QCOMPARE(outcomes().resume_rows(), (std::vector<int>{4, 5}));
    QVERIFY(w_->run_control().resume_button()->isEnabled());
    QVERIFY(!w_->run_control().failed_rows_button()->isEnabled());

    input_->clear();
    dialogs_->yes_no_answers = {true};
    QTest::mouseClick(w_->run_control().resume_button(), Qt::LeftButton);
    QCOMPARE(dialogs_->shown.back().text,
             QStringLiteral("3행부터 이어서 2행을 처리하시겠습니까?\n대상 행: 3~4\n") + COLUMNS_AND_NOTES);
    QVERIFY(w_->automation_running());

    // Pause during the first row's wait after its Enter: the wait ends, the row is
    // complete, and the run stops before the next one.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("B3: 키 Enter")), 10000);
    QTest::mouseClick(w_->run_control().pause_button(), Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("⏸️ 일시정지 요청 - 지금 동작을 마치고 멈춥니다..."));
    QTRY_VERIFY_WITH_TIMEOUT(w_->engine()->paused(), 3000);
    QTRY_COMPARE(w_->run_control().pause_button()->text(), QStringLiteral("▶  계속 (`)"));
    QTRY_COMPARE(status(), QStringLiteral("⏸️ 일시정지됨 - ` 키나 계속 버튼으로 재개 (ESC: 중단)"));
    QVERIFY(!w_->run_controller().locks_edits());  // paused: the user may fix a value
    QVERIFY(w_->config_header().widget()->isEnabled());
    const size_t sent = input_->texts().size();
    QTest::qWait(600);
    QCOMPARE(input_->texts().size(), sent);
    // Past the status bar's 3 s the pause text stays.
    w_->update_status(QStringLiteral("다른 알림"));
    QTest::qWait(SpreadsheetApp::STATUS_RESET_MS + 300);
    QCOMPARE(status(), QStringLiteral("⏸️ 일시정지됨 - ` 키나 계속 버튼으로 재개 (ESC: 중단)"));
    QCOMPARE(outcomes().state(4), RowState::done);
    QCOMPARE(outcomes().state(5), RowState::waiting);
    QVERIFY(log().contains(QStringLiteral("행 4: 일시정지")));
    // The pause key while the window has the focus goes on.
    QTest::keyClick(w_->config_header().delay_spinbox(1), Qt::Key_QuoteLeft);
    QTRY_VERIFY_WITH_TIMEOUT(!w_->engine()->paused(), 2000);
    QCOMPARE(w_->run_control().pause_button()->text(), QStringLiteral("‖  일시정지 (`)"));
    QVERIFY(w_->run_controller().locks_edits());
    QVERIFY(!w_->config_header().widget()->isEnabled());
    QTRY_COMPARE(status(), QStringLiteral("3초 후 다시 시작합니다... (ESC: 중단, `: 일시정지)"));
    wait_for_run_end(15000);
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("Zendri 실행 완료!\n성공: 2행\n오류: 0행"));
    const auto calls = input_->texts();
    QCOMPARE(count_starting(calls, "move "), 2);
    QCOMPARE(count_starting(calls, "key 0x0D down"), 2);
    QVERIFY(log().contains(QStringLiteral("A4: 붙여넣기 'r4'")));
    QCOMPARE(outcomes().state(5), RowState::done);
    QVERIFY(!w_->run_control().resume_button()->isEnabled());
  }

  void selected_rows_and_refusals() {
    set_up_rows(5);
    // Nothing selected, or only the note row.
    QTest::mouseClick(w_->run_control().selected_rows_button(), Qt::LeftButton);
    const QString ask = QStringLiteral("행 번호를 눌러 실행할 행을 선택하세요. (비고 행은 실행되지 않습니다)");
    QCOMPARE(dialogs_->shown.back().text, ask);
    w_->grid()->select_row(0);
    w_->run_launcher().run_selected_rows();
    QCOMPARE(dialogs_->shown.back().text, ask);
    // Rows 2 and 4 and the note row: the question names 2 and 4.
    w_->grid()->create_selection_box(2, 0, 3, w_->document().max_cols());
    w_->grid()->create_selection_box(4, 0, 5, w_->document().max_cols());
    dialogs_->yes_no_answers = {false};
    w_->run_launcher().run_selected_rows();
    QCOMPARE(dialogs_->shown.back().text,
             QStringLiteral("선택한 2행을 처리하시겠습니까?\n대상 행: 2, 4\n") + COLUMNS_AND_NOTES);
    QVERIFY(!w_->automation_running());
    // The offers with nothing to offer.
    w_->run_launcher().run_remaining_rows();
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("이어서 실행할 행이 없습니다."));
    w_->run_launcher().run_failed_rows();
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("다시 실행할 오류 행이 없습니다."));
    // Selected rows whose cells are all empty: the launch's own check refuses.
    w_->grid()->clear_cell_selection();
    w_->grid()->create_selection_box(8, 0, 9, w_->document().max_cols());
    w_->run_launcher().run_selected_rows();
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("검증 실패"));
  }

  // Reports come through the UI queue. The running row is brought into view while
  // the user follows it, and left alone once the user has scrolled away; a new
  // shape drops the marks.
  void marks_follow_the_running_row_until_the_user_scrolls_away() {
    w_->grid()->insert_rows(w_->document().max_rows(), 300);
    QCOMPARE(w_->document().max_rows(), 401);
    std::vector<int> rows;
    for (int g = 2; g <= 401; ++g) rows.push_back(g);
    w_->run_marks()->start(rows);
    QScrollBar* bar = w_->grid()->verticalScrollBar();
    auto report = [this](int grid_row, RowState state) {
      w_->ui_queue()->put("row_state", RowOutcome{grid_row, state, {}, {}});
      w_->_poll_ui_queue();
    };
    auto in_view = [this](int grid_index) {
      const int top = w_->grid()->rowViewportPosition(grid_index);
      return top >= 0 && top + w_->grid()->rowHeight(grid_index) <= w_->grid()->viewport()->height();
    };
    report(201, RowState::running);  // the first running row is brought into view
    QVERIFY(in_view(200));
    report(201, RowState::done);
    report(202, RowState::running);
    QVERIFY(in_view(201));
    bar->setValue(0);  // the user looks at the top
    report(202, RowState::done);
    report(203, RowState::running);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!in_view(202));
    w_->grid()->scrollTo(w_->grid()->sheet_model()->index(202, 0));  // back to the running row
    report(203, RowState::done);
    report(390, RowState::running);
    QVERIFY(in_view(389));
    QCOMPARE(outcomes().state(390), RowState::running);
    QCOMPARE(outcomes().state(203), RowState::done);
    // A report about a row outside the run changes nothing.
    report(1, RowState::failed);
    QCOMPARE(outcomes().state(1), RowState::none);

    w_->ui_queue()->put("rows_ended", std::monostate{});
    w_->_poll_ui_queue();
    QCOMPARE(outcomes().state(390), RowState::interrupted);
    QCOMPARE(w_->run_marks()->tooltip(390), QStringLiteral("중단됨 - 이어서 실행하면 이 행의 첫 열부터 다시 합니다"));
    QVERIFY(w_->run_control().resume_button()->isEnabled());

    w_->grid()->insert_rows(w_->document().max_rows(), 1);
    QVERIFY(outcomes().empty());
    QVERIFY(!w_->run_control().resume_button()->isEnabled());
  }
};

QTEST_MAIN(TestRunOutcomes)
#include "tst_run_outcomes.moc"
