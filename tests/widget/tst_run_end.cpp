// The end of a run as the window shows it, in virtual time: the engine over the
// recording fake, its reports drained every 50 ms into the real run card, run log
// and status line, and the end box. When the box opens the card, the progress bar,
// the status and the run log already show the run ended, and every run-log line
// carries the time its message was made, the log file's time of it, however long
// the box stays open.
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <map>
#include <sstream>
#include <string>

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include "app/ui/progress_canvas.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/status_line.hpp"
#include "app/ui/ui_queue_drain.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using automation::AutomationSettings;
using test_support::input_entry;
namespace vk = platform::vk;

namespace {

using WallTime = automation::WallTime;

// What the window showed when the box opened.
struct AtBox {
  QString kind, title;
  bool start_enabled = false, stop_enabled = true, pause_enabled = true;
  QString progress, status;
  QStringList log;
};

// The window's displays over one virtual run.
struct EndOfRun : test_support::VirtualRun, ui::UiDrainHost {
  QWidget window;
  ui::RunControlCard card{&window};
  ui::RunLog log{&window};
  std::shared_ptr<automation::UiQueue> shared_queue{&queue, [](automation::UiQueue*) {}};
  std::ostringstream log_file;
  std::shared_ptr<spdlog::logger> logger = make_logger(log_file);
  ui::StatusLine status{shared_queue, logger, QStringLiteral("힌트"), nullptr};
  QLabel status_label{&window};
  ui::RunController controller;
  ui::UiQueueDrain drain{queue};
  // The wall clock: a fixed morning plus virtual time plus the time boxes stayed open.
  WallTime base = std::chrono::system_clock::from_time_t(1767600000);
  std::chrono::seconds box_open_for{0};
  std::optional<AtBox> at_box;

  EndOfRun()
      : controller(std::shared_ptr<automation::AutomationEngine>(&engine, [](automation::AutomationEngine*) {}),
                   nullptr, [](std::function<void()> work) { work(); }) {
    engine.logger = logger;
    status.attach(&status_label, &log);
    queue.set_wall_clock([this] {
      return base + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(clock.now())) + box_open_for;
    });
    QObject::connect(&controller, &ui::RunController::state_changed, &window, [this](ui::RunState) {
      card.show_pause(controller.active(), controller.paused());
    });
    card.show_running(false);
    card.show_pause(false, false);
    engine.report_row_outcomes = true;
    // Every 50 ms, but from 4 s to 8 s the window is busy elsewhere.
    for (int ms = 0; ms <= 30000; ms += 50) {
      if (ms < 4000 || ms >= 8000) clock.schedule(ms / 1000.0, [this] { drain.drain(*this); });
    }
  }
  static std::shared_ptr<spdlog::logger> make_logger(std::ostringstream& file) {
    auto logger = std::make_shared<spdlog::logger>("run-end-test", std::make_shared<spdlog::sinks::ostream_sink_st>(file));
    logger->set_pattern("%H:%M:%S %v");
    return logger;
  }

  void apply_ui_message(const automation::UiMessage& m) override {
    if (m.kind == "status") status.show(QString::fromStdString(std::get<std::string>(m.payload)));
    if (m.kind == "progress") {
      const auto& p = std::get<automation::ProgressPayload>(m.payload);
      card.show_progress(p.value, p.maximum, QString::fromStdString(p.text));
    }
    if (m.kind == "buttons_state") {
      card.show_running(std::get<bool>(m.payload));
      controller.on_running(std::get<bool>(m.payload));
    }
    if (m.kind == "paused") controller.on_paused(std::get<bool>(m.payload));
  }
  void add_run_log_lines(const std::vector<ui::RunLogLine>& lines) override { status.add_lines(lines); }
  bool run_going_on() const override { return controller.active(); }
  void show_box(const std::string& kind, const QString& title, const QString&) override {
    AtBox seen{QString::fromStdString(kind), title, card.execute_button()->isEnabled(),
               card.stop_button()->isEnabled(), card.pause_button()->isEnabled(), card.progress()->text(),
               status.text(), log.text_box()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
    at_box = seen;
    box_open_for += std::chrono::seconds(330);  // the user comes back five and a half minutes later
  }

  void go(const automation::RowData& rows) {
    controller.start([&] {
      engine.run_automation(rows, {input_entry(1, "A", "Tab"), input_entry(2, "B", "Enter")}, false,
                            AutomationSettings{}, "", "", {});
    });
    drain.drain(*this);
  }
};

// "HH:MM:SS text" lines of the log file, by text.
std::map<QString, QString> stamps_in(const std::string& file) {
  std::map<QString, QString> out;
  for (const QString& line : QString::fromStdString(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    out[line.mid(9)] = line.left(8);
  }
  return out;
}

}  // namespace

class TestRunEnd : public QObject {
  Q_OBJECT

 private slots:
  void the_box_opens_over_a_run_shown_ended_data() {
    QTest::addColumn<double>("stop_at");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("last_line");
    QTest::newRow("completed") << -1.0 << "완료" << "Zendri 실행 완료: 3행 성공, 0행 오류"
                               << "완료: 성공 3, 오류 0";
    QTest::newRow("stopped") << 5.8 << "중단됨" << "⚠️ 자동화 중단됨 - 1행 완료" << "행 2: 중단 (B열 앞)";
  }
  void the_box_opens_over_a_run_shown_ended() {
    QFETCH(double, stop_at);
    QFETCH(QString, title);
    QFETCH(QString, status);
    QFETCH(QString, last_line);
    EndOfRun run;
    // Each row a Tab, 1 s, an Enter, 1 s: rows end at 5, 7 and 9 s.
    if (stop_at > 0) run.stop_at(stop_at);
    run.go({{2, {"a"}}, {3, {"b"}}, {4, {"c"}}});

    QVERIFY(run.at_box.has_value());
    const AtBox& box = *run.at_box;
    QCOMPARE(box.title, title);
    QVERIFY(box.start_enabled);
    QVERIFY(!box.stop_enabled);
    QVERIFY(!box.pause_enabled);
    QCOMPARE(box.progress, QStringLiteral("대기 중"));
    QCOMPARE(box.status, status);
    QVERIFY(!box.log.isEmpty());
    QVERIFY2(box.log.last().endsWith(QStringLiteral("] ") + last_line), qPrintable(box.log.last()));

    // Every line shows the time of the log file's line, which is the time it
    // happened in the run (the run's 3 s lead-in and rows, never the box's 5.5 min).
    const auto file = stamps_in(run.log_file.str());
    const QRegularExpression form(QStringLiteral(R"(^\[(\d\d:\d\d:\d\d)\] (.*)$)"));
    const QString latest = ui::run_log_stamp(run.base + std::chrono::seconds(10));
    QStringList shown = run.log.text_box()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(shown, box.log);  // nothing of the run came after the box
    for (const QString& line : shown) {
      const auto m = form.match(line);
      QVERIFY2(m.hasMatch(), qPrintable(line));
      QVERIFY2(file.count(m.captured(2)) == 1, qPrintable(line));
      QCOMPARE(m.captured(1), file.at(m.captured(2)));
      QVERIFY2(m.captured(1) <= latest, qPrintable(line));
    }
    // Lines made while the window was busy (4 s to 8 s) keep their own times.
    for (const auto& [text, second] : {std::pair{"행 1 완료", 4}, std::pair{"행 2 완료", 6}}) {
      const QStringList found = shown.filter(QStringLiteral("] ") + QString::fromUtf8(text));
      if (stop_at > 0 && second > stop_at) {
        QVERIFY(found.isEmpty());
        continue;
      }
      QCOMPARE(found.size(), 1);
      QCOMPARE(found.first().mid(1, 8), ui::run_log_stamp(run.base + std::chrono::seconds(second)));
    }

    // A line made after the box was answered has the time it was made.
    run.status.log_line(QStringLiteral("나중 줄"));
    const QString after = run.log.text_box()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
    QCOMPARE(after.mid(1, 8), ui::run_log_stamp(run.base + std::chrono::seconds(330) +
                                                 std::chrono::duration_cast<std::chrono::seconds>(
                                                     std::chrono::duration<double>(run.clock.now()))));
  }
};

QTEST_MAIN(TestRunEnd)
#include "tst_run_end.moc"
