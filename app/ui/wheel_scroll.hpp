// Wheel scrolling by whole notches for the lists of the right column (the
// profile list, the run log): one line per notch, X11's wheel buttons included.
#pragma once

#include <QString>

#include <optional>

class QAbstractScrollArea;
class QPushButton;
class QWidget;

namespace zendri::ui {

// Lines one wheel delta scrolls: minus delta / 120, truncated toward zero.
int wheel_lines(int delta);

// Wheel turns over `watched` scroll `target` by whole notches and stop there.
// The filter belongs to `watched`.
void scroll_by_whole_notches(QWidget* watched, QAbstractScrollArea* target);

// The look of an on/off toggle button, with its text changed when one is given.
void style_toggle_button(QPushButton* button, bool on, std::optional<QString> text = std::nullopt);

}  // namespace zendri::ui
