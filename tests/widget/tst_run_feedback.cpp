// Run feedback: the UI queue drain and its rules, the status reset, the run log
// trim, the progress bar, the buttons, calls from other threads, closing, the
// start-up failure path and the clipboard hand-over to the GUI thread.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/progress_canvas.hpp"
#include "app/ui/qt_clipboard.hpp"
#include "app/ui/startup.hpp"
#include "app/ui/run_controller.hpp"

using zendri::automation::ProgressPayload;
using zendri::automation::TitledText;
using zendri::ui::ScriptedDialogs;
using zendri::ui::SpreadsheetApp;
using zendri::ui::WindowOptions;

namespace {

QStringList log_lines(const SpreadsheetApp& w) {
  QStringList lines = w.run_log().text_box()->toPlainText().split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

namespace {

// What the process writes on standard error meanwhile (file descriptor 2).
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    if (file_ != nullptr) ::dup2(::fileno(file_), 2);
  }
  ~StderrCapture() { finish(); }
  std::string finish() {
    if (saved_ < 0) return text_;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
    if (file_ != nullptr) {
      std::rewind(file_);
      char buf[4096];
      size_t n = 0;
      while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text_.append(buf, n);
      std::fclose(file_);
      file_ = nullptr;
    }
    return text_;
  }

 private:
  std::FILE* file_;
  int saved_ = -1;
  std::string text_;
};

}  // namespace

class TestRunFeedback : public QObject {
  Q_OBJECT

  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> window_;

  std::unique_ptr<SpreadsheetApp> make_window(bool show, std::shared_ptr<spdlog::logger> logger = nullptr) {
    WindowOptions options;
    options.dialogs = dialogs_;
    options.show = show;
    options.logger = std::move(logger);
    return std::make_unique<SpreadsheetApp>(std::move(options));
  }
  zendri::automation::UiQueue& queue() { return *window_->ui_queue(); }

 private slots:
  void init() {
    dialogs_ = std::make_shared<ScriptedDialogs>();
    window_ = make_window(true);
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() { window_.reset(); }

  // Each line keeps the time it was put on the queue (here 300 lines in one
  // second, 300 in the next), not the time of the drain.
  void one_drain_of_600_lines_keeps_the_last_500_each_with_its_time() {
    const auto first_second = std::chrono::system_clock::from_time_t(1767225600) + std::chrono::milliseconds(700);
    auto at = first_second;
    queue().set_wall_clock([&at] { return at; });
    for (int i = 0; i < 600; ++i) {
      if (i == 300) at += std::chrono::milliseconds(400);
      queue().put("debug", "line " + std::to_string(i));
    }
    queue().set_wall_clock(nullptr);
    window_->_poll_ui_queue();
    const QStringList lines = log_lines(*window_);
    QCOMPARE(lines.size(), 500);
    QCOMPARE(window_->run_log().line_count(), 500);
    const QRegularExpression form(QStringLiteral(R"(^\[(\d\d:\d\d:\d\d)\] line (\d+)$)"));
    const QString early = zendri::ui::run_log_stamp(first_second);
    const QString late = zendri::ui::run_log_stamp(at);
    QVERIFY(early != late);
    for (int i = 0; i < 500; ++i) {
      const auto m = form.match(lines[i]);
      QVERIFY2(m.hasMatch(), qPrintable(lines[i]));
      QCOMPARE(m.captured(1), 100 + i < 300 ? early : late);
      QCOMPARE(m.captured(2).toInt(), 100 + i);
    }
    // One more line trims one more.
    window_->add_debug_message(QStringLiteral("line 600"));
    QCOMPARE(log_lines(*window_).size(), 500);
    QVERIFY(log_lines(*window_).first().endsWith(QStringLiteral("line 101")));
  }

  void a_box_opens_after_every_other_message_of_the_drain() {
    queue().put("debug", std::string("첫 줄"));
    queue().put("debug", std::string("둘째 줄"));
    queue().put("showinfo", TitledText{"완료", "끝"});
    queue().put("status", std::string("상태 메시지"));
    QString status_while_open;
    QStringList log_while_open;
    dialogs_->while_open = [&](const ScriptedDialogs::Shown&) {
      status_while_open = window_->widgets().status_label->text();
      log_while_open = log_lines(*window_);
    };
    window_->_poll_ui_queue();
    QCOMPARE(status_while_open, QStringLiteral("상태 메시지"));
    QCOMPARE(log_while_open.size(), 2);
    QVERIFY(log_while_open[1].endsWith(QStringLiteral("] 둘째 줄")));
    QCOMPARE(dialogs_->shown.size(), size_t{1});
    QCOMPARE(dialogs_->shown[0].kind, ScriptedDialogs::Kind::Info);
    QCOMPARE(dialogs_->shown[0].title, QStringLiteral("완료"));
  }

  // The box that ends a run opens once the run's last message has been applied,
  // even when that message comes a drain later: while it is open the start button
  // is back, the stop button off and the run log complete.
  void the_end_box_opens_over_a_window_that_shows_the_run_ended() {
    queue().put("buttons_state", true);
    window_->_poll_ui_queue();
    QVERIFY(window_->automation_running());

    for (bool end_comes_later : {false, true}) {
      if (end_comes_later) {
        queue().put("buttons_state", true);
        window_->_poll_ui_queue();
      }
      queue().put("showerror", TitledText{"오류", "실패"});
      queue().put("debug", std::string("마지막 줄"));
      if (end_comes_later) {
        window_->_poll_ui_queue();
        QCOMPARE(dialogs_->shown.size(), size_t{0});  // the run has not ended yet
        QVERIFY(window_->automation_running());
      }
      queue().put("buttons_state", false);
      bool start_enabled_while_open = false;
      bool stop_enabled_while_open = true;
      bool running_while_open = true;
      QString last_line_while_open;
      dialogs_->while_open = [&](const ScriptedDialogs::Shown&) {
        start_enabled_while_open = window_->run_control().execute_button()->isEnabled();
        stop_enabled_while_open = window_->run_control().stop_button()->isEnabled();
        running_while_open = window_->automation_running();
        last_line_while_open = log_lines(*window_).value(log_lines(*window_).size() - 1);
        // Arrives while the box is open: applied in the same drain.
        queue().put("status", std::string("늦은 상태"));
      };
      window_->_poll_ui_queue();
      QCOMPARE(dialogs_->shown.size(), size_t{1});
      QVERIFY(start_enabled_while_open);
      QVERIFY(!stop_enabled_while_open);
      QVERIFY(!running_while_open);
      QVERIFY2(last_line_while_open.endsWith(QStringLiteral("] 마지막 줄")), qPrintable(last_line_while_open));
      QCOMPARE(window_->widgets().status_label->text(), QStringLiteral("늦은 상태"));
      QVERIFY(queue().empty());
      dialogs_->shown.clear();
      dialogs_->while_open = nullptr;
    }
  }

  void progress_fill_is_limited_to_the_canvas() {
    auto* canvas = window_->run_control().progress();
    const int width = canvas->width();
    QVERIFY(width > 200);
    struct Case {
      double value, maximum;
      int fill;
    };
    for (const Case c : {Case{5, 0, 0}, Case{150, 100, width}, Case{50, 100, width / 2}, Case{-3, 10, 0},
                         Case{std::nan(""), 10, 0}}) {
      queue().put("progress", ProgressPayload{c.value, c.maximum, "진행"});
      window_->_poll_ui_queue();
      QCOMPARE(canvas->fill_rect(), QRect(0, 0, c.fill, 22));
      QCOMPARE(canvas->text(), QStringLiteral("진행"));
    }
    QCOMPARE(canvas->height(), 22);
    QCOMPARE(canvas->text_position(), QPoint(width / 2, 11));
    // A resize moves the text only.
    window_->resize(1600, 850);
    QTRY_COMPARE(canvas->text_position(), QPoint(canvas->width() / 2, 11));
    QCOMPARE(canvas->fill_rect().width(), 0);  // the last progress drew an empty fill
  }

  void progress_before_layout_is_drawn_against_200_pixels() {
    auto hidden = make_window(false);
    hidden->ui_queue()->put("progress", ProgressPayload{1, 4, "1/4"});
    hidden->_poll_ui_queue();
    QCOMPARE(hidden->run_control().progress()->fill_rect().width(), 50);
    QCOMPARE(hidden->run_control().progress()->text(), QStringLiteral("1/4"));
  }

  void unknown_kinds_are_dropped_and_failures_end_only_the_drain() {
    queue().put("bogus", std::string("x"));
    queue().put("debug", std::string("남는 줄"));
    window_->_poll_ui_queue();
    QCOMPARE(log_lines(*window_).size(), 1);
    QCOMPARE(window_->widgets().status_label->text(), QStringLiteral("준비 완료"));

    // A message that cannot be applied: the lines collected so far go with it,
    // later messages wait for the next drain, and the cycle goes on.
    queue().put("debug", std::string("잃는 줄"));
    queue().put("status", true);
    queue().put("status", std::string("다음 상태"));
    window_->_poll_ui_queue();
    QCOMPARE(log_lines(*window_).size(), 1);
    QCOMPARE(queue().size(), size_t{1});
    QTRY_COMPARE(window_->widgets().status_label->text(), QStringLiteral("다음 상태"));
  }

  void status_returns_to_the_hint_three_seconds_after_the_last_change() {
    window_->update_status(QStringLiteral("첫 상태"));
    QCOMPARE(window_->widgets().status_label->text(), QStringLiteral("첫 상태"));
    QTest::qWait(2000);
    window_->update_status(QStringLiteral("둘째 상태"));
    QTest::qWait(1500);
    QCOMPARE(window_->widgets().status_label->text(), QStringLiteral("둘째 상태"));
    QTRY_COMPARE_WITH_TIMEOUT(window_->widgets().status_label->text(), QString::fromUtf8(zendri::ui::STATUS_HINT), 2500);
  }

  void calls_from_another_thread_go_through_the_queue() {
    std::ostringstream log_text;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_text);
    auto logger = std::make_shared<spdlog::logger>("feedback-test", sink);
    logger->set_pattern("%v");
    window_.reset();
    window_ = make_window(true, logger);

    std::thread worker([this] {
      window_->update_status(std::string("작업 상태"));
      window_->add_debug_message(std::string("작업 줄"));
      window_->_update_progress_bar(1, 2, QStringLiteral("1/2"));
      window_->_set_automation_buttons_state(true);
    });
    worker.join();
    // Nothing touched yet, the log file line written at once.
    QCOMPARE(window_->widgets().status_label->text(), QStringLiteral("준비 완료"));
    QVERIFY(log_lines(*window_).isEmpty());
    QVERIFY(!window_->automation_running());
    QCOMPARE(QString::fromStdString(log_text.str()), QStringLiteral("작업 줄\n"));
    QCOMPARE(queue().size(), size_t{4});

    QTRY_VERIFY(queue().empty());  // the 50 ms drain
    QCOMPARE(window_->widgets().status_label->text(), QStringLiteral("작업 상태"));
    QCOMPARE(log_lines(*window_).size(), 1);
    QVERIFY(window_->automation_running());
    QCOMPARE(window_->run_control().progress()->text(), QStringLiteral("1/2"));
    // Draining does not write the line to the log again; the status, shown while
    // no run went on yet (the running state came after it), is logged once.
    QCOMPARE(QString::fromStdString(log_text.str()), QStringLiteral("작업 줄\n상태: 작업 상태\n"));
  }

  void closing_stops_the_drain_and_lets_go_of_the_logger() {
    auto logger = std::make_shared<spdlog::logger>("closing-test");
    window_.reset();
    window_ = make_window(true, logger);
    QVERIFY(window_->has_logger());
    window_->close();
    QVERIFY(!window_->has_logger());
    queue().put("status", std::string("닫힌 뒤"));
    QTest::qWait(150);
    QCOMPARE(queue().size(), size_t{1});
    window_->on_closing();  // a second close request is harmless
  }

  void worker_wait_is_bounded() {
    window_->run_controller().worker_alive_flag()->store(true);
    const auto start = std::chrono::steady_clock::now();
    QVERIFY(!window_->run_controller().wait_for_worker(std::chrono::milliseconds(100)));
    const auto waited = std::chrono::steady_clock::now() - start;
    QVERIFY(waited >= std::chrono::milliseconds(100) && waited < std::chrono::milliseconds(1000));
    std::thread ender([alive = window_->run_controller().worker_alive_flag()] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      alive->store(false);
    });
    QVERIFY(window_->run_controller().wait_for_worker(std::chrono::milliseconds(2000)));
    ender.join();
  }

  // Whatever the window's construction throws: the error box, a failure result
  // and the last start-up trace.
  void a_window_that_fails_to_build_shows_the_error_box() {
    struct Case {
      std::function<std::unique_ptr<SpreadsheetApp>()> make_window;
      QString shown;
    };
    const std::vector<Case> cases = {
        {[]() -> std::unique_ptr<SpreadsheetApp> { throw std::runtime_error("boom"); }, QStringLiteral("boom")},
        {[]() -> std::unique_ptr<SpreadsheetApp> { throw 42; }, QStringLiteral("알 수 없는 오류")},
        {[]() -> std::unique_ptr<SpreadsheetApp> { return nullptr; }, QStringLiteral("main window missing")},
    };
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    for (const Case& c : cases) {
      dialogs_->shown.clear();
      zendri::ui::StartupOptions options;
      options.dialogs = dialogs_;
      options.make_window = c.make_window;
      StderrCapture err;
      QCOMPARE(zendri::ui::run_main_window(*app, options), zendri::ui::StartupResult::WindowFailed);
      const std::string written = err.finish();
      QCOMPARE(dialogs_->shown.size(), size_t{1});
      QCOMPARE(dialogs_->shown[0].kind, ScriptedDialogs::Kind::Error);
      QCOMPARE(dialogs_->shown[0].title, QStringLiteral("오류"));
      QCOMPARE(dialogs_->shown[0].text, QStringLiteral("프로그램 실행 중 오류가 발생했습니다:\n") + c.shown);
      QVERIFY2(written.find("[DBG] mainloop 종료\n") != std::string::npos, written.c_str());
    }
  }

  void clipboard_text_from_a_worker_is_set_on_the_gui_thread() {
    zendri::ui::QtClipboard clipboard(std::chrono::milliseconds(2000));
    std::atomic<int> result{-1};
    std::thread worker([&] { result = clipboard.set_text("붙여넣을 값 42") ? 0 : 1; });
    QTRY_VERIFY(result.load() != -1);
    worker.join();
    QCOMPARE(result.load(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("붙여넣을 값 42"));

    // The GUI thread busy: the worker gives up after the bound instead of hanging.
    zendri::ui::QtClipboard short_bound(std::chrono::milliseconds(100));
    std::optional<std::string> failure;
    std::thread blocked([&] { failure = short_bound.set_text("늦은 값"); });
    blocked.join();
    QVERIFY(failure.has_value());
    QTest::qWait(20);  // the late request still runs, harmlessly
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("늦은 값"));
  }
};

QTEST_MAIN(TestRunFeedback)
#include "tst_run_feedback.moc"
