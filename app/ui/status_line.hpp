// The status line: the status label under the grid and its return to the resting
// hint after 3 s, the run log panel's lines (also written to the program's log),
// and the hop from any thread: off the main thread a text goes onto the UI queue
// instead, and the window's queue drain brings it back here.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/ui/run_log.hpp"

class QLabel;
class QTimer;

namespace spdlog {
class logger;
}

namespace zendri::automation {
class UiQueue;
}

namespace zendri::ui {

class StatusLine : public QObject {
  Q_OBJECT

 public:
  static constexpr int RESET_MS = 3000;
  // How soon a kept text is looked at again (its state may have ended quietly).
  static constexpr int KEPT_CHECK_MS = 500;

  StatusLine(std::shared_ptr<automation::UiQueue> queue, std::shared_ptr<spdlog::logger> logger, QString hint,
             QObject* parent);

  // The widgets it writes to; either may be null.
  void attach(QLabel* label, RunLog* run_log);
  // While this gives a text (a pause), the label returns to it instead of the hint.
  void set_resting_text(std::function<std::optional<QString>()> resting);
  // While `state` holds, the label returns to the latest text shown in it (a
  // capture's or a run's key instructions) instead of the hint; keepers are asked
  // in the order they were added, after the resting text.
  void keep_while(std::function<bool()> state);
  // Whether a new status text goes to the log (not while a run writes its own lines).
  void set_logging_allowed(std::function<bool()> allowed);

  // Callable from any thread.
  void show(const QString& text);
  void log_line(const QString& text);
  // Lines for the run log panel only (the log file has them already), each with
  // the time it was made; main thread.
  void add_lines(const std::vector<RunLogLine>& lines);

  QString text() const;
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
  // The logger goes (the log file is closed); later lines reach the panel only.
  void drop_logger() { logger_.reset(); }
  void stop();

 private:
  void rest();
  void show_text(const QString& text);

  std::thread::id main_thread_;
  std::shared_ptr<automation::UiQueue> queue_;
  std::shared_ptr<spdlog::logger> logger_;
  QString hint_;
  QLabel* label_ = nullptr;
  RunLog* run_log_ = nullptr;
  QTimer* reset_job_ = nullptr;
  QString logged_;  // the last status text written to the log
  QString shown_;   // the label's text as given (the label may show it as rich text)
  std::function<std::optional<QString>()> resting_;
  std::function<bool()> logging_allowed_;
  struct Keeper {
    std::function<bool()> state;
    QString text;  // the latest text shown while the state held
  };
  std::vector<Keeper> keepers_;
};

}  // namespace zendri::ui
