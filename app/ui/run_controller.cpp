#include "app/ui/run_controller.hpp"

#include <QWidget>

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

void RunController::set_state(RunState state) {
  state_ = state;
  apply_lock();
  emit state_changed(state_);
}

void RunController::apply_lock() {
  const bool locked = locks_edits();
  if (locked == lock_shown_) return;
  lock_shown_ = locked;
  for (const auto& widget : locked_widgets_) {
    if (widget != nullptr) widget->setEnabled(!locked);
  }
}

}  // namespace zendri::ui
