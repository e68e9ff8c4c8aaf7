// Going on after a stop where the run stopped, marks that end with their data, and
// a run that never types into the window itself, driven through the real window
// with a recording input backend.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/platform/fake_input.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/setting_spinbox.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/run_launcher.hpp"
#include "support/temp_folder.hpp"

using zendri::automation::RowOutcome;
using zendri::automation::RowState;
using zendri::platform::FakeInput;
using zendri::ui::ScriptedDialogs;
using zendri::ui::SpreadsheetApp;
using zendri::ui::WindowOptions;

namespace {

int count_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

}  // namespace

class TestRunResume : public QObject {
  Q_OBJECT

  std::unique_ptr<zendri::testing::TempFolder> folder_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> w_;
  FakeInput* input_ = nullptr;

  const zendri::automation::RunOutcomes& outcomes() const { return w_->run_marks()->outcomes(); }
  QString log() const { return w_->run_log().text_box()->toPlainText(); }
  void wait_for_run_end(int ms) {
    QTRY_VERIFY_WITH_TIMEOUT(!w_->automation_running(), ms);
    QVERIFY(w_->run_controller().wait_for_worker(std::chrono::milliseconds(2000)));
  }
  // Column A pastes its cell at (10, 20) and waits `a_delay`; column B presses Enter.
  void set_up_rows(int n, double a_delay) {
    w_->document().column_configs()[1] = {"10,20", "(셀)복사/붙여넣기", a_delay, false, false, 1, "coord"};
    w_->document().column_configs()[2] = {"", "Enter", 0.0, false, false, 1, "input"};
    w_->_setup_config_headers();
    for (int r = 1; r <= n; ++r) w_->grid()->set_cell_text(r, 0, "r" + std::to_string(r));
  }
  void report(int grid_row, RowState state) {
    w_->ui_queue()->put("row_state", RowOutcome{grid_row, state, {}, {}});
    w_->_poll_ui_queue();
  }

 private slots:
  void init() {
    folder_ = std::make_unique<zendri::testing::TempFolder>();
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.data_dir = folder_->path();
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
    folder_.reset();
  }

  // ESC after row 2's field was pasted: the question names "2행 B열" and how far
  // the row got; going on sends row 2's Enter without pasting its field again;
  // the other answer runs row 2 from its first column.
  void partly_entered_row_goes_on_from_its_next_column() {
    for (const int answer : {0, 1}) {
      set_up_rows(3, 1.5);
      dialogs_->yes_no_answers = {true};
      w_->execute_automation();
      QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("A2: 붙여넣기 'r2'")), 15000);
      w_->on_escape_key();
      wait_for_run_end(5000);
      QCOMPARE(outcomes().state(3), RowState::interrupted);
      QVERIFY(w_->run_marks()->tooltip(3).contains(QStringLiteral("B열부터")));
      QCOMPARE(w_->run_control().resume_button()->toolTip(), QStringLiteral("중단된 2행 B열부터 이어서 실행합니다 (2행)"));

      input_->clear();
      dialogs_->choice_answers = {answer};
      QTest::mouseClick(w_->run_control().resume_button(), Qt::LeftButton);
      QCOMPARE(int(dialogs_->shown.back().kind), int(ScriptedDialogs::Kind::Choice));
      QVERIFY2(dialogs_->shown.back().text.startsWith(QStringLiteral(
                   "2행 B열부터 이어서 2행을 처리하시겠습니까?\n2행은 A열까지 입력되었습니다. 대상의 입력란을 비웠다면 "
                   "'2행 처음부터'를 누르세요.\n대상 행: 2~3\n")),
               qPrintable(dialogs_->shown.back().text));
      QCOMPARE(dialogs_->choices, (std::vector<QString>{QStringLiteral("이어서 실행"), QStringLiteral("2행 처음부터"),
                                                        QStringLiteral("취소")}));
      wait_for_run_end(20000);
      const auto calls = input_->texts();
      // Row 3 is pasted either way; row 2 again only when asked to start it over.
      QCOMPARE(log().count(QStringLiteral("A2: 붙여넣기 'r2'")), answer == 0 ? 0 : 1);
      QCOMPARE(log().count(QStringLiteral("A3: 붙여넣기 'r3'")), 1);
      QCOMPARE(count_starting(calls, "move 10,20"), answer == 0 ? 1 : 2);
      QCOMPARE(count_starting(calls, "key 0x0D down"), 2);
      if (answer == 0) QCOMPARE(calls.front(), std::string("key 0x0D down"));
      QCOMPARE(outcomes().state(3), RowState::done);
      QVERIFY(outcomes().resume_rows().empty());
    }
    // Cancelled: nothing runs and the offer stays.
    set_up_rows(3, 1.5);
    dialogs_->yes_no_answers = {true};
    w_->execute_automation();
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("A2: 붙여넣기 'r2'")), 15000);
    w_->on_escape_key();
    wait_for_run_end(5000);
    dialogs_->choice_answers = {2};
    w_->run_launcher().run_remaining_rows();
    QVERIFY(!w_->automation_running());
    QCOMPARE(outcomes().resume_rows(), (std::vector<int>{3, 4}));
  }

  // Marks and offers go with the data they describe: a profile load and a sheet
  // reset take all, a paste or a fill the rows it writes; editing a cell keeps
  // the mark (a value fixed before a rerun).
  void marks_end_when_their_data_goes() {
    w_->grid()->set_cell_text(1, 0, "저장할 값");
    w_->profile_card().profile_name_entry()->setText(QStringLiteral("다른 시트"));
    w_->save_profile();
    const auto mark_rows = [this] {
      w_->run_marks()->start({2, 3, 4, 5, 6, 7});
      report(2, RowState::done);
      report(3, RowState::failed);
      report(4, RowState::running);
      w_->ui_queue()->put("rows_ended", std::monostate{});
      w_->_poll_ui_queue();
      QCOMPARE(outcomes().resume_rows(), (std::vector<int>{4, 5, 6, 7}));
    };

    mark_rows();
    w_->grid()->commit_edit(3, 0, QStringLiteral("고친 값"));  // grid row 4
    QCOMPARE(outcomes().state(4), RowState::interrupted);
    QVERIFY(w_->grid()->paste_text("붙인 값\n붙인 값", 4, 0));  // grid rows 5-6
    QCOMPARE(outcomes().resume_rows(), (std::vector<int>{4, 7}));
    QCOMPARE(outcomes().state(3), RowState::failed);
    w_->grid()->select_cell(6, 0);
    w_->fill_from_adjacent_cells(zendri::editor::FillDirection::down);  // grid row 7
    QCOMPARE(outcomes().resume_rows(), (std::vector<int>{4}));
    QVERIFY(w_->run_control().resume_button()->isEnabled());
    QVERIFY(w_->run_control().failed_rows_button()->isEnabled());

    QListWidget* list = w_->profile_card().profile_listbox();
    const auto found = list->findItems(QStringLiteral("다른 시트"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.front());
    dialogs_->yes_no_answers = {true, true};
    w_->load_profile();
    QVERIFY(outcomes().empty());
    QVERIFY(!w_->run_control().resume_button()->isEnabled());
    QVERIFY(!w_->run_control().failed_rows_button()->isEnabled());
    w_->run_launcher().run_remaining_rows();
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("이어서 실행할 행이 없습니다."));

    mark_rows();
    dialogs_->yes_no_answers = {true};
    w_->clear_all();
    QVERIFY(outcomes().empty());
  }

  // An undo or redo that writes a marked row's cells ends its marks and the offer
  // to go on there, like the paste it undoes; so does the undo of "시트 초기화".
  void undo_and_redo_end_the_marks_of_rows_they_replace() {
    QVERIFY(w_->grid()->paste_text("옛1\n옛2\n옛3\n옛4", 1, 0));  // grid rows 2-5
    QVERIFY(w_->grid()->paste_text("새1\n새2", 1, 0));              // grid rows 2-3
    const auto mark_rows = [this] {
      w_->run_marks()->start({2, 3, 4, 5});
      report(2, RowState::done);
      w_->ui_queue()->put("row_state", RowOutcome{3, RowState::interrupted, {}, {2, 0, "B", {}}});
      w_->_poll_ui_queue();
      w_->ui_queue()->put("rows_ended", std::monostate{});
      w_->_poll_ui_queue();
      QCOMPARE(outcomes().resume_rows(), (std::vector<int>{3, 4, 5}));
    };
    mark_rows();
    w_->sheet_editor().undo();  // rows 2-3 show 옛1, 옛2 again
    QCOMPARE(w_->grid()->cell_text(1, 0), std::string("옛1"));
    QCOMPARE(outcomes().state(2), RowState::none);
    QCOMPARE(outcomes().resume_rows(), (std::vector<int>{4, 5}));
    QVERIFY(!w_->run_control().resume_button()->toolTip().contains(QStringLiteral("B열")));
    mark_rows();
    w_->sheet_editor().redo();
    QCOMPARE(outcomes().resume_rows(), (std::vector<int>{4, 5}));
    // A header setting's undo writes no cell: the marks stay.
    w_->config_header().delay_spinbox(1)->set_text_value(QStringLiteral("2.5"));
    w_->config_header().on_delay_change(1, QStringLiteral("2.5"));
    QCOMPARE(w_->document().column_configs()[1].delay, 2.5);
    mark_rows();
    w_->sheet_editor().undo();  // the delay
    QVERIFY(w_->document().column_configs()[1].delay != 2.5);
    QCOMPARE(outcomes().resume_rows(), (std::vector<int>{3, 4, 5}));
    mark_rows();
    w_->document().column_configs()[1] = {"", "Enter", 0.0, false, false, 1, "input"};
    w_->_setup_config_headers();
    dialogs_->yes_no_answers = {true};
    w_->clear_all();
    mark_rows();
    w_->sheet_editor().undo();  // the whole sheet back
    QVERIFY(outcomes().empty());
  }

  // A row that failed half entered: "오류 행만" says how far it got and goes on at
  // its first action not sent, or on request from its first column.
  void failed_half_entered_row_goes_on_from_its_point() {
    set_up_rows(3, 0.0);
    w_->run_marks()->start({2, 3, 4});
    report(2, RowState::done);
    w_->ui_queue()->put("row_state", RowOutcome{3, RowState::failed, "화면이 준비되지 않았습니다", {2, 0, "B", {}}});
    w_->_poll_ui_queue();
    report(4, RowState::done);
    QVERIFY(w_->run_marks()->tooltip(3).contains(QStringLiteral("B열부터 이어서")));
    input_->clear();
    dialogs_->choice_answers = {0};
    w_->run_launcher().run_failed_rows();
    QVERIFY2(dialogs_->shown.back().text.startsWith(QStringLiteral(
                 "오류가 난 1행을 다시 처리하시겠습니까?\n2행은 A열까지 입력되었습니다. 대상의 입력란을 비웠다면 "
                 "'2행 처음부터'를 누르세요.\n대상 행: 2\n")),
             qPrintable(dialogs_->shown.back().text));
    wait_for_run_end(15000);
    QCOMPARE(count_starting(input_->texts(), "move 10,20"), 0);  // A2 is not pasted again
    QCOMPARE(count_starting(input_->texts(), "key 0x0D down"), 1);
    QCOMPARE(outcomes().state(3), RowState::done);
  }

  // Cells edited during a pause are what the run enters when it goes on.
  void edits_while_paused_are_entered() {
    set_up_rows(3, 1.0);
    dialogs_->yes_no_answers = {true};
    w_->execute_automation();
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("A1: 붙여넣기 'r1'")), 15000);
    w_->run_launcher().toggle_pause();
    QTRY_VERIFY_WITH_TIMEOUT(w_->engine()->paused(), 5000);
    QTRY_VERIFY(!w_->run_controller().locks_edits());
    w_->grid()->commit_edit(3, 0, QStringLiteral("고침3"));  // grid row 4, not entered yet
    QTest::qWait(400);  // a second press this soon would be the same press seen twice
    w_->run_launcher().toggle_pause();
    wait_for_run_end(20000);
    QVERIFY2(log().contains(QStringLiteral("A3: 붙여넣기 '고침3'")), qPrintable(log()));
    QVERIFY(!log().contains(QStringLiteral("A3: 붙여넣기 'r3'")));
  }

  // With the window in front when the run starts, the focus goes back to the
  // window that was in front before; keys of the run that reach the window all
  // the same change no cell. The lock holds while the run goes on and ends when it
  // does. When the focus cannot be handed back the run pauses before typing.
  void run_keys_reaching_the_window_change_no_cell() {
    constexpr zendri::platform::WindowHandle TARGET = 0x5151;
    const auto own = static_cast<zendri::platform::WindowHandle>(w_->winId());
    QVERIFY(own != 0);
    input_->set_focused_window(TARGET);
    QTRY_COMPARE(w_->run_launcher().focus_before_us(), TARGET);
    input_->set_focused_window(own);

    // Column A: Ctrl+V in input mode, B: Enter, C: Tab; the cells hold data.
    w_->document().column_configs()[1] = {"", "붙여넣기", 0.0, false, false, 1, "input"};
    w_->document().column_configs()[2] = {"", "Enter", 0.0, false, false, 1, "input"};
    w_->document().column_configs()[3] = {"", "Delete", 0.0, false, false, 1, "input"};
    w_->_setup_config_headers();
    w_->grid()->set_cell_text(1, 0, "원래 값");
    w_->grid()->set_cell_text(2, 0, "둘째 값");
    QApplication::clipboard()->setText(QStringLiteral("침입"));
    w_->grid()->select_cell(1, 0);
    w_->grid()->setFocus();
    const auto before = w_->grid()->get_sheet_data();
    // The system hands the run's keys to the window with the focus: here, the grid.
    QPointer<QWidget> grid = w_->grid();
    input_->set_key_sink([grid, ctrl = false](uint8_t key, bool up) mutable {
      if (key == zendri::platform::vk::CONTROL) {
        ctrl = !up;
        return;
      }
      const int qt_key = key == zendri::platform::vk::KEY_V     ? Qt::Key_V
                         : key == zendri::platform::vk::RETURN ? Qt::Key_Return
                         : key == zendri::platform::vk::DEL    ? Qt::Key_Delete
                                                                : 0;
      if (qt_key == 0 || grid.isNull()) return;
      QCoreApplication::postEvent(grid, new QKeyEvent(up ? QEvent::KeyRelease : QEvent::KeyPress, qt_key,
                                                      ctrl ? Qt::ControlModifier : Qt::NoModifier));
    });

    dialogs_->yes_no_answers = {true};
    w_->execute_automation();
    QVERIFY(w_->run_controller().locks_edits());
    QVERIFY(!w_->config_header().widget()->isEnabled());
    QVERIFY(!w_->widgets().start_coord_entry->isEnabled());
    // Typing into the grid does nothing either.
    QTest::keyClicks(w_->grid(), QStringLiteral("abc"));
    QTest::mouseDClick(w_->grid()->viewport(), Qt::LeftButton, {},
                       w_->grid()->visualRect(w_->grid()->sheet_model()->index(1, 1)).center());
    QVERIFY(!w_->grid()->is_editing());
    wait_for_run_end(15000);
    // The keys that reached the window were refused: the row is not "완료".
    QCOMPARE(outcomes().state(2), RowState::failed);
    QCOMPARE(QString::fromStdString(outcomes().error(2)), QString::fromUtf8(zendri::automation::REFUSED_INPUT_TEXT));
    const auto calls = input_->texts();
    QCOMPARE(calls.front(), std::string("focus 0x5151"));
    QCOMPARE(count_starting(calls, "key 0x56 down"), 1);
    QVERIFY(log().contains(QStringLiteral("키보드 포커스를 이전 창으로 돌려줌")));
    QApplication::processEvents();
    QCOMPARE(w_->grid()->get_sheet_data(), before);
    QVERIFY(!w_->run_controller().locks_edits());
    QVERIFY(w_->config_header().widget()->isEnabled());
    QVERIFY(w_->widgets().start_coord_entry->isEnabled());
    // Unlocked, the same key reaches the grid (the check above could fail).
    QTest::keyClick(w_->grid(), Qt::Key_Delete);
    QCOMPARE(w_->grid()->cell_text(1, 0), std::string());

    // The focus stays here whatever the run asks: it pauses, and sends nothing.
    input_->set_focused_window(own);
    input_->set_focus_refused(true);
    input_->clear();
    dialogs_->yes_no_answers = {true};
    w_->execute_automation();
    QTRY_VERIFY_WITH_TIMEOUT(w_->engine()->paused(), 6000);
    QTRY_VERIFY(log().contains(QStringLiteral("키보드 포커스를 이전 창으로 돌려주지 못해 일시정지합니다")));
    QTRY_VERIFY(!w_->run_controller().locks_edits());
    QCOMPARE(count_starting(input_->texts(), "key "), 0);
    w_->force_stop_automation();
    wait_for_run_end(5000);
  }
};

QTEST_MAIN(TestRunResume)
#include "tst_run_resume.moc"
