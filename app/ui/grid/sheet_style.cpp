#include "app/ui/grid/sheet_style.hpp"

namespace zendri::ui::sheet_style {

QFont sheet_font() {
  // The window's family: "맑은 고딕" or, where it is missing, a font that holds
  // Hangul and Latin alike, so that every text is drawn with one face.
  QFont font = ui_font(FONT_POINT_SIZE);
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
