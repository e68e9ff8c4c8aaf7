// The run controller without the window: a run of the engine in virtual time over
// the recording fake, its reports handed over every 50 ms as the window's queue
// drain does, and the one run state (and the edit lock) that follows them.
#include <QLineEdit>
#include <QTest>

#include <map>
#include <string>

#include "app/ui/run_controller.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using automation::AutomationSettings;
using automation::PlanEntry;
using ui::RunController;
using ui::RunState;
namespace vk = platform::vk;

namespace {

PlanEntry input_entry(int col, std::string label, std::string event) {
  return PlanEntry{col, std::nullopt, std::nullopt, std::move(event), "input", std::move(label)};
}

// Shift held by column A, Tab twice in B (0.5 s apart), Shift let go in C: the
// run types from 3 s to about 3.7 s when nothing pauses it.
const std::vector<PlanEntry> SHIFT_PLAN = {input_entry(1, "A", "(+)Shift"), input_entry(2, "B", "Tab"),
                                           input_entry(3, "C", "(-)Shift")};
AutomationSettings shift_settings() {
  AutomationSettings s;
  s.repeat_mode = {{2, true}};
  s.repeat_count = {{2, 2}};
  s.delays = {{1, 0.0}, {2, 0.5}, {3, 0.0}};
  return s;
}

// One run with a controller over it. `pause_by` and `resume_by` are "key" (the
// pause key pressed in another program: the run's own key test sees it) or
// "button" (the window's pause button or its pause key binding).
struct ControlledRun : test_support::VirtualRun {
  RunController controller;
  std::map<int, RunState> state_at;  // virtual time in ms -> the state the window shows
  std::map<int, bool> locked_at;

  ControlledRun()
      : controller(std::shared_ptr<automation::AutomationEngine>(&engine, [](automation::AutomationEngine*) {}),
                   nullptr, [](std::function<void()> work) { work(); }) {
    engine.report_row_outcomes = true;
    engine.pause_key = vk::PAUSE;
    engine.pause_key_name = "Pause";
    // The window's queue drain: every 50 ms the reports that came meanwhile.
    for (int ms = 0; ms <= 20000; ms += 50) {
      clock.schedule(ms / 1000.0, [this, ms] {
        drain();
        state_at[ms] = controller.state();
        locked_at[ms] = controller.locks_edits();
      });
    }
  }
  void drain() {
    while (auto m = queue.try_get()) {
      if (m->kind == "buttons_state") controller.on_running(std::get<bool>(m->payload));
      if (m->kind == "paused") controller.on_paused(std::get<bool>(m->payload));
    }
  }
  void toggle_at(double t, const std::string& by) {
    if (by == "key") {
      input.add_physical_press(vk::PAUSE, t, t + 0.1);
    } else {
      clock.schedule(t, [this] { controller.toggle_pause(); });
    }
  }
  void go() {
    controller.start([this] { engine.run_automation({{2, {}}}, SHIFT_PLAN, false, shift_settings(), "", "", {}); });
    drain();
  }
};

}  // namespace

class TestRunController : public QObject {
  Q_OBJECT

 private slots:
  // Paused at 3.3 s, going on at 8 s, by any mix of the two ways: once going on
  // is asked, the state is running again and the lock holds (the window takes no
  // input then); when the run ends, idle and no lock.
  void every_way_of_pausing_and_going_on_data() {
    QTest::addColumn<QString>("pause_by");
    QTest::addColumn<QString>("resume_by");
    QTest::newRow("key, key") << "key" << "key";
    QTest::newRow("button, key") << "button" << "key";
    QTest::newRow("key, button") << "key" << "button";
    QTest::newRow("button, button") << "button" << "button";
  }
  void every_way_of_pausing_and_going_on() {
    QFETCH(QString, pause_by);
    QFETCH(QString, resume_by);
    ControlledRun run;
    QLineEdit entry;
    run.controller.lock_with(&entry);
    std::vector<RunState> seen;
    connect(&run.controller, &RunController::state_changed, this, [&](RunState state) {
      if (seen.empty() || seen.back() != state) seen.push_back(state);
    });
    run.toggle_at(3.3, pause_by.toStdString());
    run.toggle_at(8.0, resume_by.toStdString());
    run.go();
    QCOMPARE(run.state_at.at(2000), RunState::running);
    QVERIFY(run.locked_at.at(2000));
    QCOMPARE(run.state_at.at(5000), RunState::paused);
    QVERIFY(!run.locked_at.at(5000));
    // Going on: a new 3 s lead-in from 8 s, typing again from 11 s.
    QCOMPARE(run.state_at.at(9000), RunState::running);
    QVERIFY(run.locked_at.at(9000));
    QCOMPARE(run.controller.state(), RunState::idle);
    QVERIFY(!run.controller.locks_edits());
    QVERIFY(entry.isEnabled());
    QCOMPARE(seen, (std::vector<RunState>{RunState::running, RunState::paused, RunState::running, RunState::idle}));
  }

  // The locked widgets follow the lock: disabled while running, enabled while
  // paused and once the run is over; a widget added during the lock is disabled.
  void locked_widgets_follow_the_state() {
    ControlledRun run;
    QLineEdit before;
    QLineEdit during;
    run.controller.lock_with(&before);
    std::map<int, bool> enabled_at;
    run.clock.schedule(2.0, [&] { run.controller.lock_with(&during); });
    run.clock.schedule(2.5, [&] { enabled_at[2500] = before.isEnabled() || during.isEnabled(); });
    run.toggle_at(3.3, "key");
    run.clock.schedule(5.0, [&] { enabled_at[5000] = before.isEnabled() && during.isEnabled(); });
    run.toggle_at(8.0, "key");
    run.clock.schedule(9.0, [&] { enabled_at[9000] = before.isEnabled() || during.isEnabled(); });
    run.go();
    QVERIFY(!enabled_at.at(2500));
    QVERIFY(enabled_at.at(5000));
    QVERIFY(!enabled_at.at(9000));
    QVERIFY(before.isEnabled() && during.isEnabled());
  }

  // A stop while running keeps the lock until the run has ended; a stop while
  // paused leaves the edits open. Nothing more is sent after the stop.
  void a_stop_ends_in_idle_data() {
    QTest::addColumn<double>("stop_at");
    QTest::addColumn<bool>("locked_while_stopping");
    QTest::newRow("running") << 3.05 << true;
    QTest::newRow("paused") << 5.0 << false;
  }
  void a_stop_ends_in_idle() {
    QFETCH(double, stop_at);
    QFETCH(bool, locked_while_stopping);
    ControlledRun run;
    run.toggle_at(3.3, "key");
    std::optional<bool> locked;
    std::optional<RunState> state;
    run.clock.schedule(stop_at, [&] {
      run.controller.request_stop();
      state = run.controller.state();
      locked = run.controller.locks_edits();
    });
    run.go();
    QCOMPARE(state, std::optional<RunState>(RunState::stopping));
    QCOMPARE(locked, std::optional<bool>(locked_while_stopping));
    QCOMPARE(run.controller.state(), RunState::idle);
    QVERIFY(!run.engine.paused());
    for (const auto& call : test_support::timed_calls(run.input)) {
      const double ms = std::stod(call.substr(call.rfind('@') + 1));
      QVERIFY2(call.find(" down@") == std::string::npos || ms <= stop_at * 1000.0, call.c_str());
    }
  }

  // Nothing to pause or stop while idle; the worker flag is down after a run.
  void idle_takes_no_command() {
    ControlledRun run;
    QVERIFY(!run.controller.toggle_pause());
    QCOMPARE(run.controller.state(), RunState::idle);
    QVERIFY(!run.engine.pause_requested());
    run.go();
    QVERIFY(!run.controller.worker_alive());
    QVERIFY(run.controller.wait_for_worker(std::chrono::milliseconds(0)));
  }
};

QTEST_MAIN(TestRunController)
#include "tst_run_controller.moc"
