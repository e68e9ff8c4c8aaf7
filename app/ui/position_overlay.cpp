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
constexpr int RING = 9;  // radius of the ring around the point
// The square the ring is drawn on (white, so that it shows on any background).
QRect ring_rect(QPoint at) { return QRect(at.x() - RING - 2, at.y() - RING - 2, 2 * RING + 5, 2 * RING + 5); }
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
  return QRect(at.x() + RING + 3, at.y() + RING - 2, text.width() + 10, fm.height() + 4);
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
    shape += ring_rect(at);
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
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::white);
    p.drawRect(ring_rect(at).adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2));
    p.drawEllipse(at, RING, RING);
    p.drawLine(at + QPoint(-RING + 3, 0), at + QPoint(RING - 3, 0));
    p.drawLine(at + QPoint(0, -RING + 3), at + QPoint(0, RING - 3));
    const QRect box = label_rect(m);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(box, 3, 3);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, m.label);
  }
}

}  // namespace zendri::ui
