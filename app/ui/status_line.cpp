#include "app/ui/status_line.hpp"

#include <QLabel>
#include <QTimer>

#include <spdlog/logger.h>

#include "app/automation/ui_queue.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/symbol_icons.hpp"

namespace zendri::ui {

StatusLine::StatusLine(std::shared_ptr<automation::UiQueue> queue, std::shared_ptr<spdlog::logger> logger, QString hint,
                       QObject* parent)
    : QObject(parent),
      main_thread_(std::this_thread::get_id()),
      queue_(std::move(queue)),
      logger_(std::move(logger)),
      hint_(std::move(hint)) {
  reset_job_ = new QTimer(this);
  reset_job_->setSingleShot(true);
  connect(reset_job_, &QTimer::timeout, this, &StatusLine::rest);
}

void StatusLine::attach(QLabel* label, RunLog* run_log) {
  label_ = label;
  run_log_ = run_log;
}

void StatusLine::set_resting_text(std::function<std::optional<QString>()> resting) { resting_ = std::move(resting); }

void StatusLine::set_logging_allowed(std::function<bool()> allowed) { logging_allowed_ = std::move(allowed); }

void StatusLine::keep_while(std::function<bool()> state) { keepers_.push_back({std::move(state), QString()}); }

void StatusLine::rest() {
  if (label_ == nullptr) return;
  if (resting_) {
    if (const auto text = resting_()) {
      show_text(*text);
      return;
    }
  }
  for (Keeper& keeper : keepers_) {
    if (!keeper.state()) {
      keeper.text.clear();
      continue;
    }
    if (keeper.text.isEmpty()) continue;
    if (shown_ != keeper.text) show_text(keeper.text);
    reset_job_->start(KEPT_CHECK_MS);
    return;
  }
  show_text(hint_);
}

void StatusLine::show_text(const QString& text) {
  shown_ = text;
  // The signs are drawn, never left to a font that may lack them.
  if (has_symbol(text)) {
    label_->setTextFormat(Qt::RichText);
    label_->setText(symbol_rich_text(text, label_->fontMetrics().height(), label_->devicePixelRatioF(),
                                     label_->palette().color(QPalette::WindowText)));
  } else {
    label_->setTextFormat(Qt::PlainText);
    label_->setText(text);
  }
}

void StatusLine::show(const QString& text) {
  if (!on_main_thread()) {
    queue_->put("status", text.toStdString());
    return;
  }
  if (label_ == nullptr) return;
  show_text(text);
  for (Keeper& keeper : keepers_) {
    if (keeper.state()) {
      keeper.text = text;
    } else {
      keeper.text.clear();
    }
  }
  reset_job_->start(RESET_MS);
  // What the user was told, in the log: a support request can follow the steps
  // that led to it. A run writes its own lines, row by row.
  if (text != logged_ && (!logging_allowed_ || logging_allowed_())) {
    logged_ = text;
    if (auto log = logger_) {
      try {
        log->info("상태: " + text.toStdString());
      } catch (...) {
        // Best effort, as every log line.
      }
    }
  }
}

void StatusLine::log_line(const QString& text) {
  // One time for the log file and the panel, taken now: the line keeps it
  // however late the window shows it.
  const automation::WallTime at = queue_ ? queue_->now() : std::chrono::system_clock::now();
  if (auto log = logger_) {
    try {
      log->log(at, spdlog::source_loc{}, spdlog::level::info, text.toStdString());
    } catch (...) {
      // The log file is best effort; the panel still gets the line.
    }
  }
  if (!on_main_thread()) {
    if (queue_) queue_->put(automation::UiMessage{"debug", text.toStdString(), at});
    return;
  }
  add_lines({RunLogLine{text, at}});
}

void StatusLine::add_lines(const std::vector<RunLogLine>& lines) {
  if (run_log_ != nullptr) run_log_->append(lines);
}

QString StatusLine::text() const { return label_ != nullptr ? shown_ : QString(); }

void StatusLine::stop() { reset_job_->stop(); }

}  // namespace zendri::ui
