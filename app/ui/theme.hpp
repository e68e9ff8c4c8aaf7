// The palette and the flat look shared by every window of the program.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

namespace zendri::ui {

// Named colours and the UI font family. Several names share a value on purpose:
// each one serves its own role and may change on its own.
struct Theme {
  Theme() = delete;

  static constexpr const char* BG = "#F8F9FA";
  static constexpr const char* SURFACE = "#FFFFFF";
  static constexpr const char* SURFACE_ALT = "#F1F3F4";
  static constexpr const char* BORDER = "#DADCE0";
  static constexpr const char* BORDER_STRONG = "#BDC1C6";
  static constexpr const char* TEXT = "#202124";
  static constexpr const char* TEXT_MUTED = "#5F6368";
  static constexpr const char* TEXT_FAINT = "#9AA0A6";
  static constexpr const char* ACCENT = "#1A73E8";
  static constexpr const char* ACCENT_HOVER = "#1765CC";
  static constexpr const char* ACCENT_ACTIVE = "#185ABC";
  static constexpr const char* ACCENT_SOFT = "#D2E3FC";
  static constexpr const char* ACCENT_FAINT = "#E8F0FE";
  static constexpr const char* DANGER = "#D93025";
  static constexpr const char* DANGER_HOVER = "#C5221F";
  static constexpr const char* CAPTURE_BG = "#FEEFC3";
  static constexpr const char* DISABLED_BG = "#F1F3F4";
  static constexpr const char* TOGGLE_ON_BG = "#1A73E8";
  static constexpr const char* TOGGLE_ON_FG = "#FFFFFF";
  static constexpr const char* TOGGLE_OFF_BG = "#F1F3F4";
  static constexpr const char* TOGGLE_OFF_FG = "#5F6368";
  static constexpr const char* BTN_DISABLED_BG = "#F1F3F4";
  static constexpr const char* BTN_DISABLED_FG = "#9AA0A6";
  static constexpr const char* PROGRESS_TRACK = "#E8EAED";
  static constexpr const char* PROGRESS_FILL = "#AECBFA";
  static constexpr const char* PROGRESS_TEXT = "#174EA6";
  static constexpr const char* CONSOLE_BG = "#FFFFFF";
  static constexpr const char* CONSOLE_FG = "#202124";
  static constexpr const char* CONSOLE_SELECT_BG = "#D2E3FC";
  static constexpr const char* SHEET_GRID = "#E1E3E6";
  static constexpr const char* SHEET_HEADER_BG = "#F8F9FA";
  static constexpr const char* SHEET_HEADER_FG = "#5F6368";
  static constexpr const char* SHEET_SELECT_BG = "#E8F0FE";
  static constexpr const char* SCROLL_THUMB = "#DADCE0";
  static constexpr const char* SCROLL_THUMB_HOVER = "#BDC1C6";
  static constexpr const char* SCROLL_THUMB_PRESSED = "#9AA0A6";
  static constexpr const char* SCROLL_TROUGH = "#F8F9FA";

  // The pause button while a run goes on.
  static constexpr const char* PAUSE_BG = "#5F6368";
  static constexpr const char* PAUSE_HOVER = "#3C4043";
  // Row outcome marks in the grid's row index: background, label and the bar at
  // the cell's left edge.
  static constexpr const char* ROW_WAITING_BAR = "#BDC1C6";
  static constexpr const char* ROW_RUNNING_BG = "#D2E3FC";
  static constexpr const char* ROW_RUNNING_FG = "#174EA6";
  static constexpr const char* ROW_RUNNING_BAR = "#1A73E8";
  static constexpr const char* ROW_DONE_BG = "#E6F4EA";
  static constexpr const char* ROW_DONE_FG = "#137333";
  static constexpr const char* ROW_DONE_BAR = "#34A853";
  static constexpr const char* ROW_FAILED_BG = "#FCE8E6";
  static constexpr const char* ROW_FAILED_FG = "#C5221F";
  static constexpr const char* ROW_FAILED_BAR = "#D93025";
  static constexpr const char* ROW_INTERRUPTED_BG = "#FEEFC3";
  static constexpr const char* ROW_INTERRUPTED_FG = "#B06000";
  static constexpr const char* ROW_INTERRUPTED_BAR = "#F9AB00";
  static constexpr const char* ROW_NOT_REACHED_BG = "#F1F3F4";
  static constexpr const char* ROW_NOT_REACHED_FG = "#9AA0A6";

  // Font of every text except the run log.
  static constexpr const char* FONT_FAMILY = "맑은 고딕";
  // Fixed-pitch family of the run log.
  static constexpr const char* CONSOLE_FONT_FAMILY = "Consolas";
  // Plain white: coordinate entries and the text of action buttons.
  static constexpr const char* WHITE = "#FFFFFF";
};

inline QColor theme_color(const char* hex) { return QColor(QString::fromLatin1(hex)); }

// Families tried in order when FONT_FAMILY is not installed (everywhere but
// Windows): the Latin name of the same font, then a Korean font found on Linux.
QStringList ui_font_fallbacks();
// The first installed family of `preferred`; its first family when none is.
QString preferred_family(const QStringList& preferred);
// Fixed-pitch families with Korean glyphs tried when "Consolas" is missing.
QStringList console_font_fallbacks();

// Registers the fallbacks above as font substitutions where FONT_FAMILY or
// "Consolas" is missing, so that every font naming them (style sheets included)
// resolves to a present family.
void install_font_substitutions();

// FONT_FAMILY at the given point size.
QFont ui_font(int point_size, bool bold = false);
// "Consolas" at the given point size.
QFont console_font(int point_size);

// The application-wide style sheet: themed buttons, tool buttons, combo and spin
// boxes, their drop-down lists and the scroll bars, with their state colours.
QString application_style_sheet();

// One-time, process-wide set-up of the flat look: the Fusion base style (kept as
// is when unavailable) wrapped in a style that draws the combo and spin box arrows
// in the palette's colours, the default font and palette, and the style sheet.
// Affects every widget created afterwards, in any window.
void setup_application_styles(QApplication& app);

// Widget property naming the role of a themed push button in the style sheet.
inline constexpr const char* ROLE_PROPERTY = "zendriRole";
inline constexpr const char* ROLE_TOOL = "tool";
// Widget property: an entry that never shows its text cursor.
inline constexpr const char* HIDE_CURSOR_PROPERTY = "zendriHideCursor";

}  // namespace zendri::ui
