#include "app/ui/run_controller.hpp"

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <thread>

#include "app/automation/engine.hpp"

namespace zendri::ui {

const char* run_state_name(RunState state) {
  switch (state) {
    case RunState::idle: return "idle";
    case RunState::running: return "running";
    case RunState::paused: return "paused";
    case RunState::stopping: return "stopping";
  }
  return "?";
}

RunController::RunController(std::shared_ptr<automation::AutomationEngine> engine, QObject* parent,
                             Launcher launch)
    : QObject(parent), engine_(std::move(engine)), launch_(std::move(launch)) {
  if (!launch_) {
    launch_ = [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
  }
}

void RunController::begin() {
  locked_stop_ = false;
  set_state(RunState::running);
}

void RunController::start(std::function<void()> work) {
  auto alive = worker_alive_;
  alive->store(true);
  if (state_ != RunState::running) begin();
  try {
    launch_([alive, work = std::move(work)] {
      try {
        work();
      } catch (...) {
        // The engine reports its own failures; nothing may escape the thread.
      }
      alive->store(false);
    });
  } catch (...) {
    alive->store(false);
    set_state(RunState::idle);
    throw;
  }
}

bool RunController::wait_for_worker(std::chrono::milliseconds bound) const {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (worker_alive_->load()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void RunController::on_running(bool running) {
  if (!running) {
    set_state(RunState::idle);
  } else if (state_ == RunState::idle) {
    set_state(RunState::running);
  } else {
    set_state(state_);  // the same state told again: those who follow it look again
  }
}

void RunController::on_paused(bool paused) {
  if (state_ == RunState::idle || state_ == RunState::stopping) return;
  if (paused) {
    set_state(RunState::paused);
  } else if (state_ == RunState::paused) {
    // Going on asked outside this window (the pause key sampled by the run): the
    // lock holds again from now, and the run gets the focus guard again.
    set_state(RunState::running);
    emit going_on();
  } else {
    set_state(state_);  // asked here: taken into account already
  }
}

bool RunController::toggle_pause() {
  if (state_ == RunState::idle || state_ == RunState::stopping || !engine_) return false;
  const bool pause = engine_->toggle_pause();
  if (!pause) {
    // Going on: the edits end now.
    set_state(RunState::running);
    emit going_on();
  } else {
    set_state(state_);  // the pause button shows the request
  }
  return pause;
}

void RunController::request_stop() {
  if (!engine_) return;
  // The flag first (it wakes every wait of the run), then the held input, at once
  // and from here: the worker's own release follows when it notices the stop.
  engine_->set_automation_stop_requested(true);
  engine_->release_all_inputs();
  if (state_ == RunState::running || state_ == RunState::paused) {
    locked_stop_ = state_ == RunState::running;
    set_state(RunState::stopping);
  }
}

void RunController::lock_with(QWidget* widget) {
  if (widget == nullptr) return;
  locked_widgets_.emplace_back(widget);
  if (lock_shown_) widget->setEnabled(false);
}

void RunController::keep_live(QWidget* widget) {
  if (widget != nullptr) live_widgets_.emplace_back(widget);
}

bool RunController::refuses_input_to(const QWidget* widget) const {
  if (!lock_shown_ || widget == nullptr) return false;
  const QWidget* window = widget->window();
  return std::any_of(locked_windows_.begin(), locked_windows_.end(),
                     [window](const QPointer<QWidget>& w) { return w == window; });
}

bool RunController::clicks_through(const QWidget* widget) const {
  for (const QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
    if (qobject_cast<const QScrollBar*>(w) != nullptr) return true;
    if (std::any_of(live_widgets_.begin(), live_widgets_.end(), [w](const QPointer<QWidget>& l) { return l == w; })) {
      return true;
    }
  }
  return false;
}

void RunController::set_state(RunState state) {
  state_ = state;
  apply_lock();
  emit state_changed(state_);
}

void RunController::apply_lock() {
  const bool locked = locks_edits();
  if (locked == lock_shown_) return;
  lock_shown_ = locked;
  if (locked) {
    end_commands_in_progress();
  } else {
    locked_windows_.clear();
  }
  for (const auto& widget : locked_widgets_) {
    if (widget != nullptr) widget->setEnabled(!locked);
  }
}

void RunController::end_commands_in_progress() {
  locked_windows_.clear();
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  // An open menu holds the pointer: the run's next click would only close it.
  for (int i = 0; i < 16; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) break;
    popup->close();
  }
  // A box or dialog waiting for an answer would take the run's keys, or finish
  // its command (add rows, open a file) in the middle of the run: cancelled, as
  // by its own cancel button. Its command then does nothing.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(top);
    if (dialog != nullptr && dialog->isVisible() && dialog->isModal()) dialog->reject();
  }
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible()) locked_windows_.emplace_back(top);
  }
}

}  // namespace zendri::ui
