// Look of the grid: colours, fonts and fixed sizes.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "app/ui/theme.hpp"

namespace zendri::ui::sheet_style {

inline const QColor SURFACE{Theme::SURFACE};
inline const QColor TEXT{Theme::TEXT};
inline const QColor GRID_LINE{Theme::SHEET_GRID};
inline const QColor HEADER_BG{Theme::SHEET_HEADER_BG};
inline const QColor HEADER_FG{Theme::SHEET_HEADER_FG};
inline const QColor SELECT_BG{Theme::SHEET_SELECT_BG};
// The lines between selected cells: plainly darker than the selection.
inline const QColor SELECT_GRID_LINE{0xA8, 0xBE, 0xE3};
inline const QColor CURRENT_OUTLINE{Theme::ACCENT};
inline const QColor NOTE_ROW_BG{0xFE, 0xF7, 0xE0};
inline const QColor NOTE_ROW_FG{0x20, 0x21, 0x24};

inline constexpr int ROW_INDEX_WIDTH = 50;
inline constexpr int HEADER_HEIGHT = 30;
inline constexpr int DEFAULT_ROW_HEIGHT = 28;
inline constexpr int DEFAULT_COLUMN_WIDTH = 120;
inline constexpr int MIN_SECTION_SIZE = 4;
// Where a text sits when it is not moved: this far below the top of its cell.
inline constexpr int TEXT_TOP_PADDING = 3;
inline constexpr int TEXT_SIDE_PADDING = 5;
inline constexpr int SCROLL_BAR_THICKNESS = 12;

inline constexpr int FONT_POINT_SIZE = 10;

// "맑은 고딕" 10 pt, normal; a Korean sans serif takes over where it is missing.
QFont sheet_font();

// Flat scroll bars: trough and thumb only.
QString scroll_bar_style_sheet();

}  // namespace zendri::ui::sheet_style
