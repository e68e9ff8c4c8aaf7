// Small widget builders shared by the window's parts: cards, action buttons,
// hover colours, wheel scrolling and the toggle look.
#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

#include "app/ui/config_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

// Gives the window its card, button and hover builders and steers wheel events to scroll areas.
// The builders hand their arguments on to free functions and keep no state. Wheel events take a
// longer path: eventFilter looks the watched object up in wheel_targets_, and _on_mousewheel turns
// the delta into single steps on the vertical scroll bar of the area found there.
std::pair<Panel*, Panel*> SpreadsheetApp::_create_card(QWidget* parent, const QString& title, int inset) {
  return make_card(parent, title, inset);
}

QPushButton* SpreadsheetApp::_make_action_button(QWidget* parent, const QString& text,
                                                 std::function<void()> command, const char* background,
                                                 const char* active_background) {
  return make_action_button(parent, text, std::move(command), background, active_background);
}

void SpreadsheetApp::_add_hover(QPushButton* button, const char* normal_background, const char* hover_background) {
  add_hover_colours(button, QLatin1String(normal_background), QLatin1String(hover_background));
}

int SpreadsheetApp::wheel_lines(int delta) {
  // Integer division truncates toward zero: -(+120) is one line up, -(-240) two
  // lines down, anything under one notch nothing.
  return -(delta / WHEEL_DELTA_PER_LINE);
}

// The event is accepted and reported as handled even when nothing scrolls, so a wheel turn over a
// registered widget does not go on to the widget itself.
bool SpreadsheetApp::_on_mousewheel(QWheelEvent* event, QAbstractScrollArea* target) {
  // Qt reports the X11 wheel buttons 4 and 5 as wheel events of +120 and -120.
  const int lines = wheel_lines(event->angleDelta().y());
  if (QScrollBar* bar = target->verticalScrollBar(); bar != nullptr && lines != 0) {
    const auto action = lines > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
    // One action per line leaves the step size and the stop at either end of the range to the
    // scroll bar.
    for (int i = 0; i < std::abs(lines); ++i) bar->triggerAction(action);
  }
  event->accept();
  return true;
}

void SpreadsheetApp::_style_toggle_button(QPushButton* button, bool on, std::optional<QString> text) {
  if (on) {
    set_button_colours(button, {QLatin1String(Theme::TOGGLE_ON_BG), QLatin1String(Theme::TOGGLE_ON_FG),
                                QLatin1String(Theme::ACCENT_HOVER), QLatin1String(Theme::TOGGLE_ON_FG), {}});
  } else {
    set_button_colours(button, {QLatin1String(Theme::TOGGLE_OFF_BG), QLatin1String(Theme::TOGGLE_OFF_FG),
                                QLatin1String(Theme::ACCENT_SOFT), QLatin1String(Theme::TOGGLE_OFF_FG), {}});
  }
  // Without a text the caption stays; a given but empty string clears it.
  if (text) button->setText(*text);
}

bool SpreadsheetApp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    if (auto it = wheel_targets_.find(watched); it != wheel_targets_.end()) {
      return _on_mousewheel(static_cast<QWheelEvent*>(event), it->second);
    }
  }
  // Unregistered objects and events other than the wheel keep the base class handling.
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace zendri::ui
