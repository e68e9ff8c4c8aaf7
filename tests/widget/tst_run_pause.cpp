// Pausing a run of the window by the pause key pressed in another program (the
// run's own key test sees it): the window shows the pause and lets the user edit,
// and once the key is pressed again the lock and its veil are back, so that no
// click or key reaches the grid while the run types.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include "app/automation/engine.hpp"
#include "app/platform/fake_input.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_controller.hpp"

using zendri::platform::FakeInput;
using zendri::ui::RunState;
using zendri::ui::ScriptedDialogs;
using zendri::ui::SpreadsheetApp;
using zendri::ui::WindowOptions;

class TestRunPause : public QObject {
  Q_OBJECT

  std::unique_ptr<SpreadsheetApp> w_;
  FakeInput* input_ = nullptr;
  QElapsedTimer clock_;

  void press_pause() {
    const double now = clock_.elapsed() / 1000.0;
    input_->add_physical_press(zendri::platform::vk::GRAVE, now + 0.02, now + 0.12);
  }

 private slots:
  void init() {
    clock_.start();
    WindowOptions options;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    dialogs->yes_no_answers = {true};
    options.dialogs = dialogs;
    options.make_backend = [this] {
      auto fake = std::make_unique<FakeInput>([this] { return clock_.elapsed() / 1000.0; });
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

  void the_pause_key_twice_locks_the_window_again() {
    // Rows that take long enough: each a paste and a 1.5 s wait.
    w_->document().column_configs()[1] = {"10,20", "(셀)복사/붙여넣기", 1.5, false, false, 1, "coord"};
    w_->_setup_config_headers();
    for (int r = 1; r <= 20; ++r) w_->grid()->set_cell_text(r, 0, "r" + std::to_string(r));
    w_->execute_automation();
    QVERIFY(w_->run_controller().locks_edits());
    QTRY_VERIFY_WITH_TIMEOUT(input_->texts().size() > 2, 6000);  // past the lead-in, typing
    press_pause();
    QTRY_VERIFY_WITH_TIMEOUT(w_->engine()->paused(), 5000);
    QTRY_COMPARE(w_->run_controller().state(), RunState::paused);
    QVERIFY(!w_->run_controller().locks_edits());
    QVERIFY(w_->config_header().widget()->isEnabled());
    QTest::qWait(400);  // beyond the pause key's echo guard
    press_pause();
    QTRY_VERIFY_WITH_TIMEOUT(!w_->engine()->paused(), 5000);
    QTRY_COMPARE(w_->run_controller().state(), RunState::running);
    QVERIFY(w_->run_controller().locks_edits());
    QVERIFY(!w_->config_header().widget()->isEnabled());
    QVERIFY(!w_->widgets().start_coord_entry->isEnabled());
    // A key typed into the grid now goes nowhere.
    const std::string before = w_->grid()->cell_text(1, 0);
    w_->grid()->setFocus();
    QTest::keyClick(w_->grid(), Qt::Key_Delete);
    QCOMPARE(w_->grid()->cell_text(1, 0), before);
    w_->force_stop_automation();
    QVERIFY(w_->run_controller().wait_for_worker(std::chrono::milliseconds(3000)));
    QTRY_COMPARE(w_->run_controller().state(), RunState::idle);
    QVERIFY(w_->config_header().widget()->isEnabled());
  }
};

QTEST_MAIN(TestRunPause)
#include "tst_run_pause.moc"
