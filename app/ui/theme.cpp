#include "app/ui/theme.hpp"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QFontDatabase>
#include <QImage>
#include <QVariant>
#include <QWidget>

namespace zendri::ui {

QStringList ui_font_fallbacks() {
  return {QStringLiteral("Malgun Gothic"), QStringLiteral("Noto Sans CJK KR"),
          QStringLiteral("Noto Sans KR"), QStringLiteral("NanumGothic")};
}

QStringList console_font_fallbacks() {
  return {QStringLiteral("Noto Sans Mono CJK KR"), QStringLiteral("D2Coding"),
          QStringLiteral("NanumGothicCoding"), QStringLiteral("DejaVu Sans Mono"),
          QStringLiteral("Monospace")};
}

void install_font_substitutions() {
  // Only for a family that is missing: a family with substitutes sends the font
  // matcher through every installed family the first time it is asked for it.
  const auto substitute = [](const QString& family, const QStringList& fallbacks) {
    if (!QFontDatabase::hasFamily(family)) QFont::insertSubstitutions(family, fallbacks);
  };
  substitute(QString::fromUtf8(Theme::FONT_FAMILY), ui_font_fallbacks());
  substitute(QString::fromLatin1(Theme::CONSOLE_FONT_FAMILY), console_font_fallbacks());
}

QString preferred_family(const QStringList& preferred) {
  // The first family of the list this system has: asking the font matcher for a
  // missing family (the Windows fonts, on Linux) costs a full fallback search
  // every time a font is resolved. One family per font: a font naming several
  // families makes the matcher load every installed family the first time it is
  // resolved (a third of a second on Windows), and the first installed family of
  // our lists holds Hangul and Latin alike; glyphs it lacks still come from the
  // system's own fallback. The list's first family when none is installed, so
  // the matcher's own fallback applies.
  for (const QString& family : preferred) {
    if (QFontDatabase::hasFamily(family)) return family;
  }
  return preferred.front();
}

QFont ui_font(int point_size, bool bold) {
  static const QString family = [] {
    QStringList all{QString::fromUtf8(Theme::FONT_FAMILY)};
    all += ui_font_fallbacks();
    return preferred_family(all);
  }();
  QFont font(family);
  font.setPointSize(point_size);
  font.setBold(bold);
  return font;
}

QFont console_font(int point_size) {
  static const QString family = [] {
    QStringList all{QString::fromLatin1(Theme::CONSOLE_FONT_FAMILY)};
    all += console_font_fallbacks();
    return preferred_family(all);
  }();
  QFont font(family);
  // The hint picks a monospaced face when none of the families is installed. No
  // fixed-pitch request: the CJK monospaced faces are not fixed pitch (Hangul is
  // twice as wide), and on Windows such a request sends the matcher through every
  // installed family before it settles on the one asked for (a third of a second).
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(point_size);
  return font;
}

namespace {

// Replaces every "@NAME" of the template with the colour of that name.
QString fill_colours(QString sheet) {
  struct Entry {
    const char* name;
    const char* value;
  };
  // Longer names first, so that @ACCENT does not eat the start of @ACCENT_SOFT.
  static const Entry entries[] = {
      {"@SCROLL_THUMB_PRESSED", Theme::SCROLL_THUMB_PRESSED},
      {"@SCROLL_THUMB_HOVER", Theme::SCROLL_THUMB_HOVER},
      {"@SCROLL_THUMB", Theme::SCROLL_THUMB},
      {"@SCROLL_TROUGH", Theme::SCROLL_TROUGH},
      {"@BORDER_STRONG", Theme::BORDER_STRONG},
      {"@BORDER", Theme::BORDER},
      {"@SURFACE_ALT", Theme::SURFACE_ALT},
      {"@SURFACE", Theme::SURFACE},
      {"@TEXT_MUTED", Theme::TEXT_MUTED},
      {"@TEXT_FAINT", Theme::TEXT_FAINT},
      {"@TEXT", Theme::TEXT},
      {"@ACCENT_HOVER", Theme::ACCENT_HOVER},
      {"@ACCENT_ACTIVE", Theme::ACCENT_ACTIVE},
      {"@ACCENT_SOFT", Theme::ACCENT_SOFT},
      {"@ACCENT_FAINT", Theme::ACCENT_FAINT},
      {"@ACCENT", Theme::ACCENT},
      {"@DISABLED_BG", Theme::DISABLED_BG},
      {"@BG", Theme::BG},
  };
  for (const auto& e : entries) sheet.replace(QLatin1String(e.name), QLatin1String(e.value));
  return sheet;
}

// Where several state rules apply at once, the one written last wins; so every
// state list below is written from the weakest state to the strongest.
constexpr const char* STYLE_TEMPLATE = R"(
QPushButton {
  padding: 6px 10px; background: @SURFACE_ALT; color: @TEXT;
  border: 1px solid @BORDER; font-size: 10pt; font-weight: bold;
}
QPushButton:hover { color: @ACCENT_HOVER; background: @ACCENT_FAINT; border-color: @ACCENT_SOFT; }
QPushButton:pressed { color: @ACCENT_ACTIVE; background: @ACCENT_SOFT; }
QPushButton:disabled { color: @TEXT_FAINT; background: @SURFACE_ALT; border-color: @BORDER; }

QPushButton[zendriRole="tool"] {
  padding: 4px 6px; margin: 1px; background: @SURFACE_ALT; color: @TEXT_MUTED;
  border: 1px solid @BORDER; font-size: 9pt; font-weight: normal;
}
QPushButton[zendriRole="tool"]:hover { color: @ACCENT_HOVER; background: @ACCENT_FAINT; border-color: @ACCENT_SOFT; }
QPushButton[zendriRole="tool"]:pressed { background: @ACCENT_SOFT; }
QPushButton[zendriRole="tool"]:disabled { color: @TEXT_FAINT; background: @SURFACE_ALT; border-color: @BORDER; }

QComboBox, QAbstractSpinBox {
  background: @SURFACE; color: @TEXT; border: 1px solid @BORDER_STRONG; padding: 2px;
  selection-background-color: @ACCENT_SOFT; selection-color: @TEXT;
}
QComboBox:focus, QAbstractSpinBox:focus { border-color: @ACCENT; }
QComboBox:disabled, QAbstractSpinBox:disabled { background: @DISABLED_BG; color: @TEXT_FAINT; }

QComboBox QAbstractItemView {
  background: @SURFACE; color: @TEXT; border: 1px solid @BORDER; outline: 0;
  selection-background-color: @ACCENT_SOFT; selection-color: @TEXT; font-size: 9pt;
}

QScrollBar:vertical { background: @SCROLL_TROUGH; border: 0; width: 12px; margin: 0; }
QScrollBar:horizontal { background: @SCROLL_TROUGH; border: 0; height: 12px; margin: 0; }
QScrollBar::handle { background: @SCROLL_THUMB; border: 0; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::handle:hover { background: @SCROLL_THUMB_HOVER; }
QScrollBar::handle:pressed { background: @SCROLL_THUMB_PRESSED; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: 0; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)";

// Draws the small arrows of combo and spin boxes as chevrons in TEXT_MUTED, ACCENT
// under the pointer, and leaves everything else to the base style.
void draw_chevron(QPainter* painter, const QRectF& r, bool down, const QColor& colour);

class FlatArrowStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  // An entry marked with the HIDE_CURSOR_PROPERTY never shows its text cursor.
  // The entry asks for the width while painting without naming itself, so the
  // entry is also looked for in the option.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) {
      const QObject* asking = widget;
      if (asking == nullptr && option != nullptr) asking = option->styleObject;
      if (asking != nullptr && asking->property(HIDE_CURSOR_PROPERTY).toBool()) return 0;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const bool down = element == PE_IndicatorArrowDown || element == PE_IndicatorSpinDown;
    const bool up = element == PE_IndicatorArrowUp || element == PE_IndicatorSpinUp;
    if (!down && !up) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    QColor colour = theme_color(Theme::TEXT_MUTED);
    if (!(option->state & State_Enabled)) {
      colour = theme_color(Theme::TEXT_FAINT);
    } else if (option->state & State_MouseOver) {
      colour = theme_color(Theme::ACCENT);
    }
    draw_chevron(painter, option->rect, down, colour);
  }
};

void draw_chevron(QPainter* painter, const QRectF& r, bool down, const QColor& colour) {
    const qreal half = std::min<qreal>(4.0, std::min(r.width(), r.height()) / 2.5);
    const QPointF c = r.center();
    const qreal h = half / 2.0;
    QPainterPath path;
    if (down) {
      path.moveTo(c.x() - half, c.y() - h);
      path.lineTo(c.x(), c.y() + h);
      path.lineTo(c.x() + half, c.y() - h);
    } else {
      path.moveTo(c.x() - half, c.y() + h);
      path.lineTo(c.x(), c.y() - h);
      path.lineTo(c.x() + half, c.y() + h);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

// Arrow images for the style sheet, written once per process.
QString arrow_image(const QString& folder, const QString& name, bool down, const char* colour) {
  QImage image(20, 12, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2.0);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    draw_chevron(&p, QRectF(0, 0, 10, 6), down, theme_color(colour));
  }
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  image.save(path);
  return path;
}

QString arrow_rules() {
  static QTemporaryDir folder;
  if (!folder.isValid()) return {};
  const QString dir = folder.path();
  const QString rules = QStringLiteral(R"(
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 18px;
  border: none; background: transparent; }
QComboBox::down-arrow { image: url(%1); width: 10px; height: 6px; }
QComboBox::down-arrow:hover { image: url(%2); }
QComboBox::down-arrow:disabled { image: url(%3); }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 16px;
  border: none; background: transparent; }
QAbstractSpinBox::up-button { subcontrol-position: top right; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; }
QAbstractSpinBox::up-arrow { image: url(%4); width: 10px; height: 6px; }
QAbstractSpinBox::up-arrow:hover { image: url(%5); }
QAbstractSpinBox::up-arrow:disabled { image: url(%6); }
QAbstractSpinBox::down-arrow { image: url(%1); width: 10px; height: 6px; }
QAbstractSpinBox::down-arrow:hover { image: url(%2); }
QAbstractSpinBox::down-arrow:disabled { image: url(%3); }
)");
  return rules.arg(arrow_image(dir, QStringLiteral("down"), true, Theme::TEXT_MUTED),
                   arrow_image(dir, QStringLiteral("down_active"), true, Theme::ACCENT),
                   arrow_image(dir, QStringLiteral("down_disabled"), true, Theme::TEXT_FAINT),
                   arrow_image(dir, QStringLiteral("up"), false, Theme::TEXT_MUTED),
                   arrow_image(dir, QStringLiteral("up_active"), false, Theme::ACCENT),
                   arrow_image(dir, QStringLiteral("up_disabled"), false, Theme::TEXT_FAINT));
}

}  // namespace

QString application_style_sheet() { return fill_colours(QString::fromLatin1(STYLE_TEMPLATE)); }

void setup_application_styles(QApplication& app) {
  install_font_substitutions();
  // The flat base style; when it is missing the current style stays.
  if (QStyle* base = QStyleFactory::create(QStringLiteral("Fusion"))) {
    app.setStyle(new FlatArrowStyle(base));
  } else {
    app.setStyle(new FlatArrowStyle(nullptr));
  }

  app.setFont(ui_font(10));

  QPalette pal = app.palette();
  const auto set = [&pal](QPalette::ColorRole role, const char* hex) {
    pal.setColor(QPalette::All, role, theme_color(hex));
  };
  set(QPalette::Window, Theme::BG);
  set(QPalette::WindowText, Theme::TEXT);
  set(QPalette::Base, Theme::SURFACE);
  set(QPalette::AlternateBase, Theme::SURFACE_ALT);
  set(QPalette::Text, Theme::TEXT);
  set(QPalette::Button, Theme::SURFACE_ALT);
  set(QPalette::ButtonText, Theme::TEXT);
  set(QPalette::Highlight, Theme::ACCENT_SOFT);
  set(QPalette::HighlightedText, Theme::TEXT);
  set(QPalette::Light, Theme::SURFACE);
  set(QPalette::Midlight, Theme::SURFACE);
  set(QPalette::Dark, Theme::SURFACE);
  set(QPalette::Mid, Theme::BORDER);
  set(QPalette::Shadow, Theme::BORDER);
  set(QPalette::ToolTipBase, Theme::SURFACE);
  set(QPalette::ToolTipText, Theme::TEXT);
  set(QPalette::PlaceholderText, Theme::TEXT_FAINT);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    pal.setColor(QPalette::Disabled, role, theme_color(Theme::TEXT_FAINT));
  }
  app.setPalette(pal);

  app.setStyleSheet(application_style_sheet() + arrow_rules());
}

}  // namespace zendri::ui
