#include "app/ui/screen_patch_grab.hpp"

#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "app/automation/screen_check.hpp"

namespace zendri::ui {

namespace {

std::optional<common::PixelImage> grab_around(platform::ScreenReader* reader, int32_t x, int32_t y) {
  if (reader == nullptr) return std::nullopt;
  const auto rect = automation::patch_rect_around(x, y);
  return reader->grab(rect.x, rect.y, rect.width, rect.height);
}

}  // namespace

void take_screen_patch(platform::ScreenReader* reader, QWidget* window, int32_t x, int32_t y,
                       std::function<void(std::optional<common::PixelImage>)> done) {
  bool covers = false;
  if (window != nullptr && window->isVisible() && !window->isMinimized()) {
    // The window's frame in physical pixels, as the positions are.
    const QRect frame = window->frameGeometry();
    const qreal ratio = window->devicePixelRatioF();
    const QRect physical(static_cast<int>(frame.x() * ratio), static_cast<int>(frame.y() * ratio),
                         static_cast<int>(frame.width() * ratio + 0.5), static_cast<int>(frame.height() * ratio + 0.5));
    const auto rect = automation::patch_rect_around(x, y);
    covers = physical.intersects(QRect(rect.x, rect.y, rect.width, rect.height));
  }
  if (!covers) {
    done(grab_around(reader, x, y));
    return;
  }
  QPointer<QWidget> guard(window);
  window->showMinimized();
  QTimer::singleShot(SCREEN_PATCH_HIDE_MS, window, [reader, guard, x, y, done = std::move(done)] {
    auto patch = grab_around(reader, x, y);
    if (guard) {
      guard->showNormal();
      guard->raise();
      guard->activateWindow();
    }
    done(std::move(patch));
  });
}

QString screen_patch_tooltip(const std::string& patch_text) {
  if (patch_text.empty()) return {};
  const int side = automation::SCREEN_PATCH_SIZE * 2;
  return QStringLiteral("<p style='white-space:pre'>화면 확인: 좌표 주변이 이 모양일 때 실행합니다</p>"
                        "<p><img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\"></p>")
      .arg(QString::fromLatin1(patch_text.data(), static_cast<qsizetype>(patch_text.size())))
      .arg(side);
}

}  // namespace zendri::ui
