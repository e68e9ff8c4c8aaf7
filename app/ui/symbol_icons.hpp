// The two signs the system's texts carry, "⚠️" and "🔒", drawn by the program
// itself: where no colour emoji font is installed (Windows without Segoe UI Emoji,
// Wine, a bare Linux) a font draws them as a box or a bare outline. Labels show
// them as inline pictures; the run log, which holds plain text, shows the warning
// sign from a font that has it.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;
class QRectF;

namespace zendri::ui {

enum class Symbol { warning, lock };

// The warning sign: an amber triangle with a dark "!"; the lock: a closed padlock
// in `colour`. Both fill `box` (kept square, centred).
void paint_symbol(QPainter& painter, const QRectF& box, Symbol symbol, const QColor& colour = Qt::white);
// The sign as a picture `size` logical pixels high at `device_pixel_ratio`.
QImage symbol_image(Symbol symbol, int size, qreal device_pixel_ratio, const QColor& colour = Qt::white);

// True when `text` holds one of the signs.
bool has_symbol(const QString& text);
// `text` without its signs and the blank after each ("🔒 실행 중" -> "실행 중").
QString without_symbols(const QString& text);
// `text` as rich text for a label: escaped, each sign an inline picture `size`
// pixels high.
QString symbol_rich_text(const QString& text, int size, qreal device_pixel_ratio, const QColor& colour);
// The warning sign as a character (U+26A0, no emoji form) and the family, among
// those installed, that draws it: a symbol font every Windows has, the CJK fonts,
// DejaVu.
QString warning_character();
QString warning_font_family();

}  // namespace zendri::ui
