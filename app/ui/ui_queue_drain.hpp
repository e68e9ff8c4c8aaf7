// The window's end of the UI queue: one drain applies every message waiting, adds
// the run-log lines in one batch (each with the time the worker made it), and only
// then opens a box that ends a run, once the run's own end has been applied: the
// run card, the progress bar and the run log show the run as ended while the box
// is open, and nothing of the run waits behind it.
#pragma once

#include <QString>

#include <deque>
#include <string>
#include <vector>

#include "app/automation/ui_queue.hpp"
#include "app/ui/run_log.hpp"

namespace zendri::ui {

class UiDrainHost {
 public:
  virtual ~UiDrainHost() = default;
  // Any message but a run-log line ("debug") and the boxes.
  virtual void apply_ui_message(const automation::UiMessage& message) = 0;
  virtual void add_run_log_lines(const std::vector<RunLogLine>& lines) = 0;
  // A run counts as going on until its worker's last message ("buttons_state"
  // false) has been applied.
  virtual bool run_going_on() const = 0;
  // A modal box: "showinfo", "showerror" or "showwarning".
  virtual void show_box(const std::string& kind, const QString& title, const QString& text) = 0;
};

class UiQueueDrain {
 public:
  explicit UiQueueDrain(automation::UiQueue& queue) : queue_(queue) {}

  // Applies every message in the queue; a box waits until no run goes on, then
  // opens after the messages before it, and what arrives while it is open is
  // applied in the same drain. A message that fails ends the drain: it and the
  // run-log lines taken with it are lost, the rest waits for the next drain.
  void drain(UiDrainHost& host);
  // A box waits for its run to end.
  bool holds_box() const { return !boxes_.empty(); }

 private:
  // Takes what the queue holds now; true when anything was taken.
  bool take_all(UiDrainHost& host);

  automation::UiQueue& queue_;
  std::deque<automation::UiMessage> boxes_;
};

}  // namespace zendri::ui
