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
  QFont::insertSubstitutions(QString::fromUtf8(Theme::FONT_FAMILY), ui_font_fallbacks());
  QFont::insertSubstitutions(QString::fromLatin1(Theme::CONSOLE_FONT_FAMILY), console_font_fallbacks());
}

QFont ui_font(int point_size, bool bold) {
  QFont font(QString::fromUtf8(Theme::FONT_FAMILY));
  QStringList families{QString::fromUtf8(Theme::FONT_FAMILY)};
  families += ui_font_fallbacks();
  font.setFamilies(families);
  font.setPointSize(point_size);
  font.setBold(bold);
  return font;
}

QFont console_font(int point_size) {
  QFont font(QString::fromLatin1(Theme::CONSOLE_FONT_FAMILY));
  QStringList families{QString::fromLatin1(Theme::CONSOLE_FONT_FAMILY)};
  families += console_font_fallbacks();
  font.setFamilies(families);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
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
  padding: 5px 9px; margin: 1px; background: @SURFACE_ALT; color: @TEXT_MUTED;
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
class FlatArrowStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  // An entry marked with the HIDE_CURSOR_PROPERTY never shows its text cursor.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth && widget != nullptr && widget->property(HIDE_CURSOR_PROPERTY).toBool()) {
      return 0;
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
    draw_chevron(painter, option->rect, down, option->state);
  }

  // The style sheet draws the fields of combo and spin boxes and leaves only their
  // arrow parts to this style.
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    if (control == CC_ComboBox && option->subControls == SC_ComboBoxArrow) {
      const QRect r = subControlRect(control, option, SC_ComboBoxArrow, widget);
      draw_chevron(painter, r, true, option->state);
      return;
    }
    if (control == CC_SpinBox && (option->subControls & ~(SC_SpinBoxUp | SC_SpinBoxDown)) == 0 &&
        option->subControls != 0) {
      for (const auto part : {SC_SpinBoxUp, SC_SpinBoxDown}) {
        if (!(option->subControls & part)) continue;
        const QRect r = subControlRect(control, option, part, widget);
        draw_chevron(painter, r, part == SC_SpinBoxDown, option->state);
      }
      return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }

 private:
  static void draw_chevron(QPainter* painter, const QRect& rect, bool down, State state) {
    QColor colour = theme_color(Theme::TEXT_MUTED);
    if (!(state & State_Enabled)) {
      colour = theme_color(Theme::TEXT_FAINT);
    } else if (state & State_MouseOver) {
      colour = theme_color(Theme::ACCENT);
    }
    const QRectF r = rect;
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
};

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

  app.setStyleSheet(application_style_sheet());
}

}  // namespace zendri::ui
