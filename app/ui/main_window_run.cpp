// Stopping a run and closing the window. The run launch joins this file when the
// engine is wired in.
#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

#include <thread>

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include "app/ui/main_window.hpp"

#include "app/automation/engine.hpp"
#include "app/common/logging_config.hpp"

namespace zendri::ui {

void SpreadsheetApp::setup_keyboard_shortcuts() {
  // ESC anywhere in the window, whichever widget has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &SpreadsheetApp::on_escape_key);
}

void SpreadsheetApp::_request_automation_stop() {
  if (!automation_engine) return;
  // The flag first (it wakes every wait of the run), then the held input, at once
  // and from here: the worker's own release follows when it notices the stop.
  automation_engine->set_automation_stop_requested(true);
  automation_engine->release_all_inputs();
}

void SpreadsheetApp::force_stop_automation() {
  if (!automation_running) return;
  _request_automation_stop();
  update_status(QStringLiteral("⚠️ 강제 종료 버튼 클릭 - 즉시 중단 중..."));
}

void SpreadsheetApp::on_escape_key() {
  // Coordinate capture, when it comes, is cancelled here first.
  if (automation_running) {
    _request_automation_stop();
    update_status(QStringLiteral("⚠️ ESC 키 감지 - 즉시 중단 중..."));
  }
}

void SpreadsheetApp::_close_logger() {
  if (!logger) return;
  // The file is closed now; a worker that is still ending and logs through its
  // own copy of the logger writes nowhere.
  try {
    common::close_logger(logger->name());
  } catch (...) {
  }
  logger.reset();
}

void SpreadsheetApp::on_closing() {
  if (closing_) return;
  closing_ = true;
  if (automation_running) _request_automation_stop();
  if (coord_timer) coord_timer->stop();
  ui_poll_timer_->stop();
  _status_reset_job->stop();
  _close_logger();
}

void SpreadsheetApp::closeEvent(QCloseEvent* event) {
  on_closing();
  event->accept();
  QMainWindow::closeEvent(event);
}

bool SpreadsheetApp::wait_for_worker(std::chrono::milliseconds bound) const {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (_worker_alive->load()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace zendri::ui
