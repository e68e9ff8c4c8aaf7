#include "app/ui/window_frame.hpp"

#include <QWidget>

#include <algorithm>
#include <cmath>

#include "app/platform/window_system.hpp"

namespace zendri::ui {

QRect real_frame_geometry(const QWidget& window, platform::WindowSystem* windows) {
  const QRect qt_frame = window.frameGeometry();
  if (windows == nullptr || !window.testAttribute(Qt::WA_WState_Created)) return qt_frame;
  const auto info = windows->window_info(static_cast<platform::WindowHandle>(window.winId()));
  if (!info || info->client.width <= 0 || info->frame.width <= 0) return qt_frame;
  const auto& c = info->client;
  const auto& f = info->frame;
  const qreal ratio = std::max<qreal>(1.0, window.devicePixelRatioF());
  const auto logical = [ratio](int32_t physical) { return static_cast<int>(std::ceil(std::max(0, physical) / ratio)); };
  const int left = logical(c.x - f.x);
  const int top = logical(c.y - f.y);
  const int right = logical((f.x + f.width) - (c.x + c.width));
  const int bottom = logical((f.y + f.height) - (c.y + c.height));
  return qt_frame.united(window.geometry().adjusted(-left, -top, right, bottom));
}

QRect fitted_client(const QRect& client, const QRect& frame, const QRect& area, const QSize& minimum) {
  const int left = client.left() - frame.left();
  const int top = client.top() - frame.top();
  const QSize extra = frame.size() - client.size();
  const QSize size = client.size().boundedTo(area.size() - extra).expandedTo(minimum);
  const int width = size.width() + extra.width();
  const int height = size.height() + extra.height();
  const int x = std::clamp(frame.x(), area.x(), std::max(area.x(), area.right() + 1 - width));
  const int y = std::clamp(frame.y(), area.y(), std::max(area.y(), area.bottom() + 1 - height));
  return QRect(QPoint(x + left, y + top), size);
}

bool keep_frame_on_area(QWidget& window, const QRect& area, platform::WindowSystem* windows) {
  const QRect frame = real_frame_geometry(window, windows);
  if (area.contains(frame)) return false;
  const QRect client = window.geometry();
  const QRect fitted = fitted_client(client, frame, area, window.minimumSize());
  if (fitted.size() != client.size()) window.resize(fitted.size());
  // Qt places a top-level widget by its frame's top left corner (as Qt knows it).
  const QRect qt_frame = window.frameGeometry();
  window.move(fitted.topLeft() - (window.geometry().topLeft() - qt_frame.topLeft()));
  return true;
}

}  // namespace zendri::ui
