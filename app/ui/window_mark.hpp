// The mark of a bound position: a small chain-link button at the end of a
// coordinate entry, with the window named in its tooltip (and the entry's).
// Pressing it unbinds the position, which then is a plain screen position.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "app/common/window_binding.hpp"

class QLineEdit;
class QAction;

namespace zendri::ui {

inline constexpr const char* WINDOW_MARK_NAME = "window_mark";

// The tooltip of a bound position.
QString window_mark_tooltip(const common::WindowBinding& binding);

// Shows the mark for `binding` (removes it for nothing); `unbind` runs when the
// mark is pressed.
void show_window_mark(QLineEdit* entry, const std::optional<common::WindowBinding>& binding,
                      std::function<void()> unbind);

// The entry's tooltip while its position is plain (the mark's replaces it).
void set_unbound_tooltip(QLineEdit* entry, const QString& tip);

// The entry's mark, or nullptr when its position is plain.
QAction* window_mark_of(QLineEdit* entry);

}  // namespace zendri::ui
