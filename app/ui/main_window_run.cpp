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

namespace zendri::ui {

void SpreadsheetApp::setup_keyboard_shortcuts() {
  // ESC anywhere in the window, whichever widget has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &SpreadsheetApp::on_escape_key);
}

void SpreadsheetApp::_request_automation_stop() {
  // The engine's stop flag and the release of held input join here with the
  // engine; until then no run can be going on.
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
  try {
    logger->flush();
    spdlog::drop(logger->name());
  } catch (...) {
  }
  // A worker that still logs keeps its own reference; the file closes with the
  // last one.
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
