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

bool QtClipboard::set_text(const std::string& utf8) const {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || qobject_cast<QGuiApplication*>(app) == nullptr) return false;
  const QString text = QString::fromStdString(utf8);
  if (QThread::currentThread() == app->thread()) {
    set_on_gui_thread(text);
    return true;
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
  if (!queued) return false;
  return taken.wait_for(bound_) == std::future_status::ready;
}

}  // namespace zendri::ui
