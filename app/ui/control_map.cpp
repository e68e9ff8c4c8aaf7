#include "control_map.hpp"

#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdlib>

namespace zendri::ui {

namespace {

// How often the places are looked at: a layout, a scroll or a new list row
// shows in the file within this time.
constexpr int POLL_MS = 150;

bool shown_on_screen(const QWidget* widget) {
  return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

}  // namespace

ControlMap::ControlMap(QWidget* window, QString file, Provider extra)
    : QObject(window), window_(window), file_(std::move(file)), extra_(std::move(extra)) {
  timer_ = new QTimer(this);
  timer_->setInterval(POLL_MS);
  connect(timer_, &QTimer::timeout, this, [this] { write_if_changed(); });
  timer_->start();
}

QRect ControlMap::global_rect(const QWidget* widget) {
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QString ControlMap::text() const {
  if (!window_->isVisible()) return {};
  std::vector<Entry> entries;
  entries.push_back({QStringLiteral("window"), global_rect(window_)});
  for (const QWidget* child : window_->findChildren<QWidget*>()) {
    const QString name = child->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !shown_on_screen(child)) continue;
    entries.push_back({name, global_rect(child)});
  }
  if (extra_) extra_(entries);
  // Screen pixels: the device-independent ones times the window's scale.
  const double scale = window_->windowHandle() != nullptr ? window_->windowHandle()->devicePixelRatio() : 1.0;
  const auto px = [scale](int v) { return static_cast<long>(std::lround(v * scale)); };
  QString out;
  for (const Entry& e : entries) {
    if (e.rect.isEmpty()) continue;
    out += QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(e.name)
               .arg(px(e.rect.x()))
               .arg(px(e.rect.y()))
               .arg(px(e.rect.width()))
               .arg(px(e.rect.height()));
  }
  return out;
}

void ControlMap::write_if_changed() {
  const QString now = text();
  if (now == written_) return;
  QSaveFile file(file_);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(now.toUtf8());
  if (file.commit()) written_ = now;
}

}  // namespace zendri::ui
