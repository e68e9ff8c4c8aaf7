#include "app/ui/symbol_icons.hpp"

#include <QBuffer>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>

#include "app/ui/theme.hpp"

namespace zendri::ui {

namespace {

const QString WARNING_EMOJI = QStringLiteral("⚠️");
const QString WARNING_TEXT = QString(QChar(0x26A0));
const QString LOCK = QStringLiteral("🔒");
constexpr char16_t VARIATION_EMOJI = 0xFE0F;

QRectF square_in(const QRectF& box) {
  const qreal side = std::min(box.width(), box.height());
  return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

}  // namespace

void paint_symbol(QPainter& p, const QRectF& box, Symbol symbol, const QColor& colour) {
  const QRectF r = square_in(box);
  const qreal s = r.width();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  if (symbol == Symbol::warning) {
    QPainterPath triangle;
    triangle.moveTo(r.left() + s * 0.5, r.top() + s * 0.06);
    triangle.lineTo(r.right() - s * 0.03, r.bottom() - s * 0.08);
    triangle.lineTo(r.left() + s * 0.03, r.bottom() - s * 0.08);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0x8A, 0x5A, 0x00), std::max<qreal>(1.0, s * 0.06), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xF9, 0xAB, 0x00));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x21, 0x24));
    const qreal w = s * 0.12;
    p.drawRoundedRect(QRectF(r.left() + s * 0.5 - w / 2, r.top() + s * 0.32, w, s * 0.32), w / 2, w / 2);
    p.drawEllipse(QRectF(r.left() + s * 0.5 - w * 0.6, r.top() + s * 0.70, w * 1.2, w * 1.2));
  } else {
    // The shackle, then the body over its feet.
    p.setPen(QPen(colour, std::max<qreal>(1.0, s * 0.11), Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(r.left() + s * 0.28, r.top() + s * 0.08, s * 0.44, s * 0.5);
    QPainterPath arc;
    arc.moveTo(shackle.left(), r.top() + s * 0.5);
    arc.lineTo(shackle.left(), shackle.top() + shackle.width() / 2);
    arc.arcTo(QRectF(shackle.left(), shackle.top(), shackle.width(), shackle.width()), 180, -180);
    arc.lineTo(shackle.right(), r.top() + s * 0.5);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(r.left() + s * 0.14, r.top() + s * 0.44, s * 0.72, s * 0.5), s * 0.08, s * 0.08);
  }
  p.restore();
}

QImage symbol_image(Symbol symbol, int size, qreal device_pixel_ratio, const QColor& colour) {
  const qreal ratio = std::max<qreal>(1.0, device_pixel_ratio);
  const int side = std::max(1, qRound(size * ratio));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(ratio);
  QPainter p(&image);
  paint_symbol(p, QRectF(0, 0, size, size), symbol, colour);
  return image;
}

bool has_symbol(const QString& text) { return text.contains(WARNING_TEXT) || text.contains(LOCK); }

QString without_symbols(const QString& text) {
  QString out = text;
  for (const QString& sign : {WARNING_EMOJI, WARNING_TEXT, LOCK}) {
    out.replace(sign + QLatin1Char(' '), QString());
    out.replace(sign, QString());
  }
  return out;
}

QString symbol_rich_text(const QString& text, int size, qreal device_pixel_ratio, const QColor& colour) {
  const auto picture = [&](Symbol symbol) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    symbol_image(symbol, size, device_pixel_ratio, colour).save(&buffer, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\" style=\"vertical-align: middle\">")
        .arg(QString::fromLatin1(png.toBase64()))
        .arg(size);
  };
  QString out;
  QString plain;
  const auto flush = [&] {
    out += plain.toHtmlEscaped();
    plain.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.mid(i, LOCK.size()) == LOCK) {
      flush();
      out += picture(Symbol::lock);
      i += LOCK.size() - 1;
    } else if (text[i] == WARNING_TEXT[0]) {
      flush();
      out += picture(Symbol::warning);
      if (i + 1 < text.size() && text[i + 1] == QChar(VARIATION_EMOJI)) ++i;
    } else {
      plain += text[i];
    }
  }
  flush();
  return out;
}

QString warning_character() { return WARNING_TEXT; }

QString warning_font_family() {
  static const QString family = [] {
    const QStringList candidates{QStringLiteral("Segoe UI Symbol"), QStringLiteral("Malgun Gothic"),
                                 QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans Mono CJK KR"),
                                 QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")};
    for (const QString& name : candidates) {
      if (QFontDatabase::hasFamily(name) && QFontDatabase::writingSystems(name).size() > 0) {
        const QFont font(name);
        if (QFontMetrics(font).inFontUcs4(0x26A0)) return name;
      }
    }
    return QString();
  }();
  return family;
}

}  // namespace zendri::ui
