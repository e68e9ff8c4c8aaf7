#include "app/ui/grid/sheet_style.hpp"

namespace zendri::ui::sheet_style {

QFont sheet_font() {
  // Where the Windows font is missing, a font that holds Hangul and Latin alike
  // draws every text with one face (cheaper than a fallback per script).
  static const QString family = preferred_family(
      {FONT_FAMILY, QStringLiteral("Malgun Gothic"), QStringLiteral("Noto Sans CJK KR"), QStringLiteral("NanumGothic")});
  QFont font(family, FONT_POINT_SIZE, QFont::Normal);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QString scroll_bar_style_sheet() {
  return QStringLiteral(
      "QScrollBar { background: #F8F9FA; border: 0px solid #F8F9FA; margin: 0px; }"
      "QScrollBar:vertical { width: 12px; }"
      "QScrollBar:horizontal { height: 12px; }"
      "QScrollBar::handle { background: #DADCE0; border: 0px; min-width: 24px; min-height: 24px; }"
      "QScrollBar::handle:hover { background: #BDC1C6; }"
      "QScrollBar::handle:pressed { background: #9AA0A6; }"
      "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: 0px; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: #F8F9FA; }");
}

}  // namespace zendri::ui::sheet_style
