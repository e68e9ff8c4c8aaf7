// The status line without the window: the label and its return to the hint (or
// to the resting text while one is given), the hop from another thread through
// the UI queue, and the run log's lines.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <thread>

#include "app/automation/ui_queue.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/status_line.hpp"
#include "app/ui/widgets.hpp"

using zendri::automation::UiQueue;
using zendri::ui::RunLog;
using zendri::ui::StatusLine;

class TestStatusLine : public QObject {
  Q_OBJECT

 private slots:
  void returns_to_the_hint_or_the_resting_text() {
    auto queue = std::make_shared<UiQueue>();
    QLabel label;
    StatusLine status(queue, nullptr, QStringLiteral("힌트"), nullptr);
    status.attach(&label, nullptr);
    status.show(QStringLiteral("저장되었습니다"));
    QCOMPARE(status.text(), QStringLiteral("저장되었습니다"));
    QTRY_COMPARE_WITH_TIMEOUT(label.text(), QStringLiteral("힌트"), StatusLine::RESET_MS + 1000);
    std::optional<QString> resting = QStringLiteral("⏸️ 일시정지됨");
    status.set_resting_text([&] { return resting; });
    status.show(QStringLiteral("다른 말"));
    QTRY_COMPARE_WITH_TIMEOUT(label.text(), QStringLiteral("⏸️ 일시정지됨"), StatusLine::RESET_MS + 1000);
    // A stopped status line leaves the label as it is.
    resting.reset();
    status.show(QStringLiteral("마지막"));
    status.stop();
    QTest::qWait(StatusLine::RESET_MS + 200);
    QCOMPARE(label.text(), QStringLiteral("마지막"));
  }

  // While a capture waits or a run goes on, the label keeps the latest text of
  // that state (its key instructions) instead of falling back to the hint; once
  // the state ends, even without a word, the hint is back.
  void keeps_a_states_text_while_it_lasts() {
    auto queue = std::make_shared<UiQueue>();
    QLabel label;
    StatusLine status(queue, nullptr, QStringLiteral("힌트"), nullptr);
    status.attach(&label, nullptr);
    bool capturing = false;
    bool running = false;
    status.keep_while([&] { return capturing; });
    status.keep_while([&] { return running; });
    status.show(QStringLiteral("저장되었습니다"));  // before the state: not kept
    capturing = true;
    status.show(QStringLiteral("좌표 입력 모드: A열 - 원하는 위치를 클릭하세요 (ESC로 취소)"));
    QTest::qWait(StatusLine::RESET_MS + 300);
    QCOMPARE(label.text(), QStringLiteral("좌표 입력 모드: A열 - 원하는 위치를 클릭하세요 (ESC로 취소)"));
    // The capture ends without a status: the hint comes back soon after.
    capturing = false;
    QTRY_COMPARE_WITH_TIMEOUT(label.text(), QStringLiteral("힌트"), StatusLine::KEPT_CHECK_MS + 500);
    // A run: its latest status stays, and a text shown outside it is not kept.
    running = true;
    status.show(QStringLiteral("진행 중: 3행 완료 (3/10) - ESC: 중단"));
    status.show(QStringLiteral("진행 중: 4행 완료 (4/10) - ESC: 중단"));
    QTest::qWait(StatusLine::RESET_MS + 300);
    QCOMPARE(label.text(), QStringLiteral("진행 중: 4행 완료 (4/10) - ESC: 중단"));
    running = false;
    status.show(QStringLiteral("Zendri 실행 완료"));
    QTRY_COMPARE_WITH_TIMEOUT(label.text(), QStringLiteral("힌트"), StatusLine::RESET_MS + 1000);
  }

  // Off the main thread nothing touches a widget: the texts wait on the queue in
  // order, as "status" and "debug" messages.
  void another_thread_goes_through_the_queue() {
    auto queue = std::make_shared<UiQueue>();
    QLabel label(QStringLiteral("그대로"));
    RunLog log(nullptr);
    StatusLine status(queue, nullptr, QStringLiteral("힌트"), nullptr);
    status.attach(&label, &log);
    std::thread([&] {
      status.show(QStringLiteral("진행 중"));
      status.log_line(QStringLiteral("행 1 완료"));
    }).join();
    QCOMPARE(label.text(), QStringLiteral("그대로"));
    QVERIFY(!log.text_box()->toPlainText().contains(QStringLiteral("행 1 완료")));
    auto first = queue->try_get();
    auto second = queue->try_get();
    QVERIFY(first && second);
    QCOMPARE(first->kind, std::string("status"));
    QCOMPARE(std::get<std::string>(first->payload), std::string("진행 중"));
    QCOMPARE(second->kind, std::string("debug"));
    QVERIFY(!queue->try_get());
    // On the main thread the line goes to the panel at once.
    status.log_line(QStringLiteral("행 2 완료"));
    QVERIFY(log.text_box()->toPlainText().contains(QStringLiteral("행 2 완료")));
  }

  // The run log shows its newest lines at its bottom, the box full of the lines
  // before them, however tall the box is made after the lines came.
  void the_run_log_shows_its_last_lines() {
    QWidget parent;
    RunLog log(&parent);
    log.card()->setParent(&parent);
    QPlainTextEdit* box = log.text_box();
    const int line = QFontMetrics(box->font()).lineSpacing();
    // What the card adds around its text box (head, margins, the box's own).
    const int chrome = 57;
    // Box heights a few pixels either side of whole lines too.
    for (const int lines_tall : {4, 9})
    for (const int extra : {-2, 0, 1, 3, 5, 8}) {
      log.clear();
      log.card()->setFixedSize(300, line * 4 + chrome);
      parent.resize(320, line * 20);
      parent.show();
      QVERIFY(QTest::qWaitForWindowExposed(&parent));
      for (int i = 1; i <= 30; ++i) {
        // Long lines too, that take more than one line of the box.
        const QString cause = i % 3 != 1 ? QStringLiteral(" - 이벤트는 있지만 좌표가 없습니다. 좌표 칸을 누르고 대상 화면을 "
                                                          "클릭해 위치를 잡거나, 위치가 필요 없는 이벤트면 '입력' 모드로 바꾸세요.")
                                         : QString();
        log.append(std::vector<QString>{QStringLiteral("행 %1 완료").arg(i) + cause});
        QCoreApplication::processEvents();
      }
      log.card()->setFixedSize(300, line * lines_tall + chrome + extra);
      QTest::qWait(50);
      const int height = box->viewport()->height();
      const int first = box->cursorForPosition(QPoint(4, 2)).blockNumber();
      const int last = box->cursorForPosition(QPoint(4, height - 2)).blockNumber();
      const QString at = QStringLiteral(" (%1 lines tall: blocks %2-%3 of %4 in view)")
                             .arg(height / line).arg(first).arg(last).arg(box->document()->blockCount());
      const int newest = box->document()->findBlock(box->toPlainText().lastIndexOf(QStringLiteral("행 30"))).blockNumber();
      QVERIFY2(last >= newest, qPrintable(QStringLiteral("the newest line is below the view") + at));
      // Its end at the bottom of the box, no empty room under it.
      QTextCursor end(box->document()->findBlockByNumber(newest));
      end.movePosition(QTextCursor::EndOfBlock);
      const QRect end_rect = box->cursorRect(end);
      QVERIFY2(end_rect.bottom() >= height - line && end_rect.bottom() <= height + 1,
               qPrintable(QStringLiteral("the newest line ends at %1 px").arg(end_rect.bottom()) + at));
    }
  }
};

QTEST_MAIN(TestStatusLine)
#include "tst_status_line.moc"
