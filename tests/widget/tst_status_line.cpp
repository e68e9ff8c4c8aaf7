// The status line without the window: the label and its return to the hint (or
// to the resting text while one is given), the hop from another thread through
// the UI queue, and the run log's lines.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <thread>

#include "app/automation/ui_queue.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/status_line.hpp"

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
};

QTEST_MAIN(TestStatusLine)
#include "tst_status_line.moc"
