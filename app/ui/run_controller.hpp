// The run's state as the window shows it, in one place: idle, running, paused,
// stopping. The engine keeps its own flags (stop, pause asked, paused); this
// follows what the engine reports ("buttons_state", "paused") and what the user
// asks (start, pause, go on, stop), and everything that depends on the run (the
// run card, the outcome marks' offers, the edit lock) follows its state_changed.
//
// It also owns the run's worker thread: one at a time, detached, never joined,
// with a flag it clears when it ends.
#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace zendri::automation {
class AutomationEngine;
}

class QWidget;

namespace zendri::ui {

enum class RunState { idle, running, paused, stopping };

const char* run_state_name(RunState state);

class RunController : public QObject {
  Q_OBJECT

 public:
  // Starts a worker with `work`; a detached thread when empty (tests run the work
  // at once, in virtual time).
  using Launcher = std::function<void(std::function<void()>)>;
  explicit RunController(std::shared_ptr<automation::AutomationEngine> engine, QObject* parent = nullptr,
                         Launcher launch = {});

  RunState state() const { return state_; }
  // A run goes on (running, paused or ending).
  bool active() const { return state_ != RunState::idle; }
  bool paused() const { return state_ == RunState::paused; }
  // No edits while the run types: running, or stopping out of a running run.
  bool locks_edits() const { return state_ == RunState::running || (state_ == RunState::stopping && locked_stop_); }

  // The state becomes running and `work` starts on the run's worker. Throws
  // std::system_error when no thread can be started (the state is idle again).
  // The run counts as going on from here on (what follows the state sees it), before
  // its worker starts: what a run's start sets up sees a running run.
  void begin();
  void start(std::function<void()> work);
  bool worker_alive() const { return worker_alive_->load(); }
  std::shared_ptr<std::atomic<bool>> worker_alive_flag() const { return worker_alive_; }
  // Waits at most `bound` for the worker to end; true when none is running.
  bool wait_for_worker(std::chrono::milliseconds bound) const;

  // What the run reports. `running` false ends the run whatever the state.
  void on_running(bool running);
  // The worker waits in a pause (true) or goes on (false), by whichever way it
  // was asked: the pause button, the pause key in this window or in any other.
  void on_paused(bool paused);

  // The pause button and the pause key here: asks the engine to pause, or to go
  // on. Returns true when a pause was asked; nothing happens while idle.
  bool toggle_pause();
  // Stops the run at once: the engine's flag, then every held input.
  void request_stop();

  // Widgets that take no edit while the lock holds: disabled then (one state
  // change for all of them).
  void lock_with(QWidget* widget);
  // Widgets that still take clicks while the lock holds (the stop and pause
  // buttons). Keys they never take then: a run's keys might reach them.
  void keep_live(QWidget* widget);
  // Whether the lock refuses the user's input to `widget` now: the lock holds and
  // the widget is in one of the windows that showed when it began. A window
  // shown later is the run's own (its end box) and takes input.
  bool refuses_input_to(const QWidget* widget) const;
  // Whether a click on `widget` goes through the lock: a live widget, a scroll bar.
  bool clicks_through(const QWidget* widget) const;

 signals:
  void state_changed(zendri::ui::RunState state);
  // The run goes on after a pause: the window hands it the focus guard again.
  void going_on();

 private:
  void set_state(RunState state);
  void apply_lock();
  // As the lock begins: what a menu or a box opened while paused would still do
  // mid-run, it no longer does (menus close, boxes and dialogs are cancelled),
  // and the windows showing from now on are the ones the lock holds.
  void end_commands_in_progress();

  std::shared_ptr<automation::AutomationEngine> engine_;
  Launcher launch_;
  std::shared_ptr<std::atomic<bool>> worker_alive_ = std::make_shared<std::atomic<bool>>(false);
  RunState state_ = RunState::idle;
  bool locked_stop_ = false;
  std::vector<QPointer<QWidget>> locked_widgets_;
  std::vector<QPointer<QWidget>> live_widgets_;
  std::vector<QPointer<QWidget>> locked_windows_;
  bool lock_shown_ = false;
};

}  // namespace zendri::ui
