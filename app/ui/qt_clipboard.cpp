#include "app/ui/qt_clipboard.hpp"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <future>
#include <memory>

namespace zendri::ui {

namespace {

void set_on_gui_thread(const QString& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text, QClipboard::Clipboard);
}

}  // namespace

std::optional<std::string> QtClipboard::set_text(std::string_view utf8) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || qobject_cast<QGuiApplication*>(app) == nullptr) {
    return std::string("클립보드를 쓸 창이 없습니다.");
  }
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  if (QThread::currentThread() == app->thread()) {
    set_on_gui_thread(text);
    return std::nullopt;
  }
  // The promise is shared with the queued call, so a late call after a timeout
  // still finds it alive.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> taken = done->get_future();
  const bool queued = QMetaObject::invokeMethod(
      app,
      [done, text] {
        set_on_gui_thread(text);
        done->set_value();
      },
      Qt::QueuedConnection);
  if (!queued) return std::string("클립보드 요청을 전달할 수 없습니다.");
  if (taken.wait_for(bound_) != std::future_status::ready) {
    return std::string("프로그램 창이 응답하지 않아 클립보드를 설정하지 못했습니다.");
  }
  return std::nullopt;
}

}  // namespace zendri::ui
