// Run feedback: the UI queue drain, the status bar, the progress bar, the run log
// and the start and stop buttons. Every public operation may be called from any
// thread; off the main thread it puts its UI message on the queue instead.
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <ctime>

#include <spdlog/logger.h>

#include "app/ui/config_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_launcher.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/status_line.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/ui_queue_drain.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

QString from_utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

namespace {

// The drain's host: the window's displays, the run launcher and the controller.
class WindowDrainHost final : public UiDrainHost {
 public:
  WindowDrainHost(SpreadsheetApp& window, StatusLine& status, Dialogs& dialogs, RunLauncher& launcher)
      : window_(window), status_(status), dialogs_(dialogs), launcher_(launcher) {}
  // One message of the drain (neither a run-log line nor a box).
  void apply_ui_message(const automation::UiMessage& message) override {
    const auto& kind = message.kind;
    const auto& payload = message.payload;
    if (kind == "status") {
      window_.update_status(from_utf8(std::get<std::string>(payload)));
    } else if (kind == "progress") {
      const auto& p = std::get<automation::ProgressPayload>(payload);
      window_._update_progress_bar(p.value, p.maximum, from_utf8(p.text));
    } else if (kind == "buttons_state") {
      window_._set_automation_buttons_state(std::get<bool>(payload));
    } else if (kind == "row_state") {
      launcher_.on_row_outcome(std::get<automation::RowOutcome>(payload));
    } else if (kind == "rows_ended") {
      launcher_.on_rows_ended();
    } else if (kind == "paused") {
      launcher_.on_paused(std::get<bool>(payload));
    }
    // Run-log lines and boxes are the drain's; any other kind is dropped.
  }
  void add_run_log_lines(const std::vector<RunLogLine>& lines) override { status_.add_lines(lines); }
  bool run_going_on() const override { return window_.automation_running(); }
  void show_box(const std::string& kind, const QString& title, const QString& text) override {
    if (kind == "showinfo") {
      dialogs_.show_info(&window_, title, text);
    } else if (kind == "showerror") {
      dialogs_.show_error(&window_, title, text);
    } else {
      dialogs_.show_warning(&window_, title, text);
    }
  }

 private:
  SpreadsheetApp& window_;
  StatusLine& status_;
  Dialogs& dialogs_;
  RunLauncher& launcher_;
};

}  // namespace

void SpreadsheetApp::_poll_ui_queue() {
  try {
    WindowDrainHost host(*this, *status_, *dialogs_, *launcher_);
    if (!ui_drain_) ui_drain_ = std::make_shared<UiQueueDrain>(*_ui_queue);
    ui_drain_->drain(host);
  } catch (...) {
    // The rest of this drain is abandoned; the queue keeps what it still holds.
  }
  if (!closing_) ui_poll_timer_->start(UI_POLL_INTERVAL_MS);
}

void SpreadsheetApp::update_status(const QString& text) { status_->show(text); }

void SpreadsheetApp::add_debug_message(const QString& text) { status_->log_line(text); }

void SpreadsheetApp::_add_debug_message_batch(const std::vector<QString>& messages) {
  const auto now = _ui_queue->now();
  std::vector<RunLogLine> lines;
  for (const QString& m : messages) lines.push_back({m, now});
  status_->add_lines(lines);
}

void SpreadsheetApp::_update_progress_bar(double value, double maximum, const QString& text) {
  if (std::this_thread::get_id() != _main_thread) {
    _ui_queue->put("progress", automation::ProgressPayload{value, maximum, text.toStdString()});
    return;
  }
  if (run_control_ != nullptr) run_control_->show_progress(value, maximum, text);
}

void SpreadsheetApp::_set_automation_buttons_state(bool running) {
  if (std::this_thread::get_id() != _main_thread) {
    _ui_queue->put("buttons_state", running);
    return;
  }
  if (run_control_ != nullptr) run_control_->show_running(running);
  run_->on_running(running);
}

}  // namespace zendri::ui
