#include "app/ui/wheel_scroll.hpp"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QWheelEvent>

#include <cstdlib>

#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

constexpr int WHEEL_DELTA_PER_LINE = 120;

class WholeNotchScroll : public QObject {
 public:
  WholeNotchScroll(QWidget* watched, QAbstractScrollArea* target) : QObject(watched), target_(target) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel || target_ == nullptr) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Qt reports the X11 wheel buttons 4 and 5 as wheel events of +120 and -120.
    const int lines = wheel_lines(wheel->angleDelta().y());
    if (QScrollBar* bar = target_->verticalScrollBar(); bar != nullptr && lines != 0) {
      const auto action = lines > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
      for (int i = 0; i < std::abs(lines); ++i) bar->triggerAction(action);
    }
    wheel->accept();
    return true;
  }

 private:
  QPointer<QAbstractScrollArea> target_;
};

}  // namespace

int wheel_lines(int delta) {
  // Integer division truncates toward zero: -(+120) is one line up, -(-240) two
  // lines down, anything under one notch nothing.
  return -(delta / WHEEL_DELTA_PER_LINE);
}

void scroll_by_whole_notches(QWidget* watched, QAbstractScrollArea* target) {
  watched->installEventFilter(new WholeNotchScroll(watched, target));
}

void style_toggle_button(QPushButton* button, bool on, std::optional<QString> text) {
  if (on) {
    set_button_colours(button, {QLatin1String(Theme::TOGGLE_ON_BG), QLatin1String(Theme::TOGGLE_ON_FG),
                                QLatin1String(Theme::ACCENT_HOVER), QLatin1String(Theme::TOGGLE_ON_FG), {}});
  } else {
    set_button_colours(button, {QLatin1String(Theme::TOGGLE_OFF_BG), QLatin1String(Theme::TOGGLE_OFF_FG),
                                QLatin1String(Theme::ACCENT_SOFT), QLatin1String(Theme::TOGGLE_OFF_FG), {}});
  }
  if (text) button->setText(*text);
}

}  // namespace zendri::ui
