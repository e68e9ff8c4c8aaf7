// Messages that name the real cause, beside the boxes that keep their own texts:
// columns left out for want of a position (run log, status, marked entries), a
// plain "붙여넣기" that no copy feeds (the confirmation and the run log), a paste
// that began on the note row (status and run log); a waiting capture's key
// instructions that stay in the status line while it waits.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "app/platform/fake_input.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/header_input.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/status_line.hpp"

using namespace zendri;
using namespace zendri::ui;

class TestLaunchCauses : public QObject {
  Q_OBJECT

  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> w_;

  QString status() const { return w_->widgets().status_label->text(); }
  QString run_log() const { return w_->run_log().text_box()->toPlainText(); }
  QString look(int column) const {
    return w_->config_header().coord_entry(column)->property(HEADER_LOOK_PROPERTY).toString();
  }
  void set_column(int column, const std::string& coordinates, const std::string& event) {
    auto& config = w_->document().column_configs()[column];
    config.coordinates = coordinates;
    config.event = event;
  }

 private slots:
  void init() {
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.make_backend = [] { return std::make_unique<platform::FakeInput>(); };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  void cleanup() { w_.reset(); }

  // Events in A-D and no position anywhere: the box keeps its text, the run log
  // and the status name the four columns, and their entries stay marked until
  // each has a position.
  void columns_without_a_position_are_named_and_marked() {
    set_column(1, "", "(셀)복사/붙여넣기");
    set_column(2, "", "(셀)복사/붙여넣기");
    set_column(3, "", "클릭");
    set_column(4, "", "Enter");
    w_->_setup_config_headers();
    w_->grid()->set_cell_text(1, 0, "김민준");
    w_->execute_automation();
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("경고"));
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("이벤트가 설정된 열이 없습니다."));
    const QString cause = QStringLiteral("위치가 없어 실행에서 빠진 열: A열, B열, C열, D열");
    QVERIFY2(status().startsWith(cause), qPrintable(status()));
    QVERIFY2(run_log().contains(cause), qPrintable(run_log()));
    for (int c = 1; c <= 4; ++c) QCOMPARE(look(c), QStringLiteral("missing"));
    QCOMPARE(look(5), QStringLiteral("normal"));

    // A captured: its mark goes, the others stay; D to input mode: its mark goes.
    w_->on_coord_entry_click(1, w_->config_header().coord_entry(1));
    w_->set_coord_from_click(300, 200);
    QCOMPARE(look(1), QStringLiteral("normal"));
    QCOMPARE(look(2), QStringLiteral("missing"));
    w_->config_header().toggle_mode(4);
    QCOMPARE(look(4), QStringLiteral("normal"));
    // A rebuild of the header (a load, an undo of a shape change) keeps the marks.
    w_->_setup_config_headers();
    QCOMPARE(look(2), QStringLiteral("missing"));
    QCOMPARE(look(3), QStringLiteral("missing"));

    // Now the plan has A and D: the question names B and C as left out.
    dialogs_->yes_no_answers = {false};
    w_->execute_automation();
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("확인"));
    QVERIFY2(dialogs_->shown.back().text.contains(QStringLiteral("주의: 위치가 없어 실행에서 빠진 열: B열, C열")),
             qPrintable(dialogs_->shown.back().text));
    QVERIFY(dialogs_->shown.back().text.startsWith(QStringLiteral("1행의 데이터를 처리하시겠습니까?\n")));
    QVERIFY(!w_->automation_running());
  }

  // B set to "붙여넣기" after A's "(셀)복사/붙여넣기": the form would get A's text
  // twice and nothing of B. The question warns, and so does the run log.
  void a_plain_paste_no_copy_feeds_is_warned() {
    set_column(1, "100,100", "(셀)복사/붙여넣기");
    set_column(2, "100,150", "붙여넣기");
    w_->_setup_config_headers();
    w_->grid()->set_cell_text(1, 0, "김민준");
    w_->grid()->set_cell_text(1, 1, "010-1234-5678");
    dialogs_->yes_no_answers = {false};
    w_->execute_automation();
    const QString question = dialogs_->shown.back().text;
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("확인"));
    QVERIFY(question.startsWith(QStringLiteral("1행의 데이터를 처리하시겠습니까?\n설정된 열: A((셀)복사/붙여넣기), B(붙여넣기)")));
    const QString warning = QStringLiteral("B열 '붙여넣기'는 Ctrl+V만 누릅니다.");
    QVERIFY2(question.contains(QStringLiteral("주의: ") + warning), qPrintable(question));
    QVERIFY(question.contains(QStringLiteral("B열에 있는 셀 데이터는 쓰이지 않습니다")));
    QVERIFY(run_log().contains(warning));
    // Fed by a copy before it: no warning.
    set_column(1, "", "복사");
    w_->document().column_configs()[1].mode = "input";
    set_column(3, "100,200", "(셀)복사/붙여넣기");
    w_->_setup_config_headers();
    dialogs_->yes_no_answers = {false};
    w_->execute_automation();
    QVERIFY2(!dialogs_->shown.back().text.contains(QStringLiteral("주의")), qPrintable(dialogs_->shown.back().text));
  }

  // A capture that waits longer than the status line's 3 s keeps saying how to
  // capture and how to cancel; once it ends, the hint is back.
  void a_waiting_capture_keeps_its_instructions() {
    w_->on_coord_entry_click(1, w_->config_header().coord_entry(1));
    QVERIFY(w_->capture().active());
    const QString instructions = status();
    QVERIFY2(instructions.contains(QStringLiteral("ESC")), qPrintable(instructions));
    QTest::qWait(StatusLine::RESET_MS + 400);
    QCOMPARE(status(), instructions);
    w_->cancel_coord_input_mode();
    QTRY_COMPARE_WITH_TIMEOUT(status(), QString::fromUtf8(STATUS_HINT), StatusLine::RESET_MS + 1000);
  }

  // A paste that begins on the note row says that row is never run; one below
  // it says nothing of the kind.
  void a_paste_into_the_note_row_says_it_is_never_run() {
    struct Case {
      const char* name;
      int row;
      const char* text;
      bool warned;
    };
    const Case cases[] = {
        {"two records onto the note row", 0, "김민준\t010\n이서연\t011\n", true},
        {"one cell onto the note row", 0, "메모", true},
        {"records onto row 1", 1, "김민준\t010\n이서연\t011\n", false},
    };
    for (const Case& c : cases) {
      w_->run_log().clear();
      QVERIFY(w_->grid()->paste_text(c.text, c.row, 0));
      const bool in_status = status().contains(QStringLiteral("비고 행은 실행되지 않습니다"));
      const bool in_log = run_log().contains(QStringLiteral("비고 행은 실행되지 않습니다"));
      QVERIFY2(in_status == c.warned && in_log == c.warned, c.name);
      QVERIFY2(status().contains(QStringLiteral("을 붙여넣었습니다.")), c.name);
      // The cell texts stay out of the log line.
      QVERIFY2(!run_log().contains(QStringLiteral("김민준")), c.name);
    }
  }
};

QTEST_MAIN(TestLaunchCauses)
#include "tst_launch_causes.moc"
