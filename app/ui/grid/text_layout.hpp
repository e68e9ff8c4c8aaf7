// Vertical placement of cell texts.
//
// A text is drawn TEXT_TOP_PADDING px below the top of its cell and then moved
// down by vertical_text_shift, which centres the block of lines whenever the cell
// leaves room for it: shift = max(0, (bottom - top - L * n) / 2 - 3), L being the
// line height of the font (at least 1) and n the number of lines.
#pragma once

#include <QString>

class QFontMetrics;

#include <string_view>

namespace zendri::ui {

// Line breaks plus one; 1 for the empty text.
int text_line_count(std::string_view text);
int text_line_count(const QString& text);

double vertical_text_shift(double top, double bottom, double line_height, int line_count);

// The grid column header counts its texts as one line in a header of height H.
double header_text_shift(double header_height, double line_height);

// A line too wide for `room` pixels: its start and "…", as much as fits (empty
// when not even "…" fits). A very long line is cut down first (no character is
// narrower than a quarter pixel), so a cell of a hundred thousand characters
// costs no more than a few screens' worth.
QString elide_line_end(const QFontMetrics& metrics, const QString& line, int room);

}  // namespace zendri::ui
