#include "app/ui/position_overlay.hpp"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {
constexpr int RING = 12;  // half the side of the square frame around the point
constexpr int FRAME = 3;  // its thickness (a white edge, then the colour)
// The square frame around the point and the four ticks pointing at it; the spot
// itself (CLEAR_RADIUS around the point) and the inside of the frame stay clear,
// so what the marker points at shows (and takes clicks) as it is.
QRect ring_rect(QPoint at) { return QRect(at.x() - RING, at.y() - RING, 2 * RING + 1, 2 * RING + 1); }
QRegion marker_shape(QPoint at) {
  const QRect outer = ring_rect(at);
  const QRect inner = outer.adjusted(FRAME, FRAME, -FRAME, -FRAME);
  QRegion shape = QRegion(outer) - QRegion(inner);
  const int clear = PositionOverlay::CLEAR_RADIUS;
  const int reach = RING - FRAME - clear - 1;  // from the frame to the clear spot
  shape += QRect(inner.left(), at.y() - 1, reach, 3);
  shape += QRect(at.x() + clear + 2, at.y() - 1, reach, 3);
  shape += QRect(at.x() - 1, inner.top(), 3, reach);
  shape += QRect(at.x() - 1, at.y() + clear + 2, 3, reach);
  return shape;
}
}  // namespace

PositionOverlay::PositionOverlay()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowTransparentForInput |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("position_overlay"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFont(ui_font(9, true));
}

QPoint PositionOverlay::local(QPoint screen_point) const {
  // Captured positions are in the platform's pixels; the widget's in Qt's.
  return QPoint(static_cast<int>(screen_point.x() / ratio_), static_cast<int>(screen_point.y() / ratio_)) -
         geometry().topLeft();
}

QRect PositionOverlay::label_rect(const PositionMarker& marker) const {
  const QFontMetrics fm(font());
  const QPoint at = local(marker.point);
  const QRect text = fm.boundingRect(marker.label);
  return QRect(at.x() + RING + 3, at.y() + RING - 4, text.width() + 10, fm.height() + 4);
}

void PositionOverlay::show_markers(std::vector<PositionMarker> markers) {
  markers_ = std::move(markers);
  QScreen* primary = QGuiApplication::primaryScreen();
  ratio_ = primary != nullptr ? primary->devicePixelRatio() : 1.0;
  if (!(ratio_ > 0)) ratio_ = 1.0;
  const QRect desktop = primary != nullptr ? primary->virtualGeometry() : QRect(0, 0, 1920, 1080);
  setGeometry(desktop);
  // The window is the markers alone.
  QRegion shape;
  for (const auto& m : markers_) {
    const QPoint at = local(m.point);
    // Rectangles only: a mask of many ellipses costs the window system far more.
    shape += marker_shape(at);
    shape += label_rect(m);
  }
  if (shape.isEmpty()) shape = QRegion(0, 0, 1, 1);
  setMask(shape);
  if (!isVisible()) show();
  raise();
  update();
}

void PositionOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics fm(font());
  for (const auto& m : markers_) {
    const QPoint at = local(m.point);
    const QColor colour = m.missing ? QColor(QLatin1String(Theme::DANGER)) : QColor(QLatin1String(Theme::ACCENT));
    // The shape in white, the colour inside it a pixel in: it shows on any
    // background.
    for (const QRect& r : marker_shape(at)) p.fillRect(r, Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect outer = ring_rect(at);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(outer.adjusted(1, 1, -2, -2));
    const int clear = CLEAR_RADIUS + 2;
    p.drawLine(QPoint(outer.left() + 1, at.y()), QPoint(at.x() - clear, at.y()));
    p.drawLine(QPoint(at.x() + clear, at.y()), QPoint(outer.right() - 1, at.y()));
    p.drawLine(QPoint(at.x(), outer.top() + 1), QPoint(at.x(), at.y() - clear));
    p.drawLine(QPoint(at.x(), at.y() + clear), QPoint(at.x(), outer.bottom() - 1));
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRect box = label_rect(m);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(box, 3, 3);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, m.label);
  }
}

}  // namespace zendri::ui
