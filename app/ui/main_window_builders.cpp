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

#include "app/ui/main_window.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

// Hover reaction of a button with fixed colours; ignores the pointer while the
// button is disabled.
class HoverColours : public QObject {
 public:
  HoverColours(QPushButton* button, QString normal, QString hover)
      : QObject(button), button_(button), normal_(std::move(normal)), hover_(std::move(hover)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == button_ && button_->isEnabled()) {
      if (event->type() == QEvent::Enter) set_button_background(button_, hover_);
      if (event->type() == QEvent::Leave) set_button_background(button_, normal_);
    }
    return false;
  }

 private:
  QPushButton* button_;
  QString normal_;
  QString hover_;
};

}  // namespace

std::pair<Panel*, Panel*> SpreadsheetApp::_create_card(QWidget* parent, const QString& title, int inset) {
  auto* card = new Panel(parent, Theme::SURFACE, Theme::BORDER);
  auto* outer = new QVBoxLayout(card);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);

  auto* head = new QHBoxLayout();
  head->setContentsMargins(inset, 10, inset, 6);
  head->setSpacing(0);
  auto* bar = new Panel(card, Theme::ACCENT);
  bar->setFixedSize(3, 14);
  auto* label = make_label(card, title, 10, true, Theme::TEXT);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  head->addWidget(bar, 0, Qt::AlignVCenter);
  head->addSpacing(7);
  head->addWidget(label, 1);
  outer->addLayout(head);

  auto* body = new Panel(card, Theme::SURFACE);
  auto* body_box = new QVBoxLayout();
  body_box->setContentsMargins(inset, 0, inset, inset);
  body_box->addWidget(body, 1);
  outer->addLayout(body_box, 1);
  return {card, body};
}

QPushButton* SpreadsheetApp::_make_action_button(QWidget* parent, const QString& text,
                                                 std::function<void()> command, const char* background,
                                                 const char* active_background) {
  auto* button = new QPushButton(text, parent);
  // Clicking never takes the focus, so a field being edited keeps it (and does
  // not commit) before the command runs.
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(ui_font(10, true));
  set_button_base_style(button, QStringLiteral("font-size: 10pt; font-weight: bold; border: none;"
                                               " padding: 9px 8px;"));
  set_button_colours(button, {QLatin1String(background), QLatin1String(Theme::WHITE),
                              QLatin1String(active_background), QLatin1String(Theme::WHITE), {}});
  if (command) connect(button, &QPushButton::clicked, button, [command = std::move(command)] { command(); });
  return button;
}

void SpreadsheetApp::_add_hover(QPushButton* button, const char* normal_background, const char* hover_background) {
  button->installEventFilter(
      new HoverColours(button, QLatin1String(normal_background), QLatin1String(hover_background)));
}

int SpreadsheetApp::wheel_lines(int delta) {
  // Integer division truncates toward zero: -(+120) is one line up, -(-240) two
  // lines down, anything under one notch nothing.
  return -(delta / WHEEL_DELTA_PER_LINE);
}

bool SpreadsheetApp::_on_mousewheel(QWheelEvent* event, QAbstractScrollArea* target) {
  // Qt reports the X11 wheel buttons 4 and 5 as wheel events of +120 and -120.
  const int lines = wheel_lines(event->angleDelta().y());
  if (QScrollBar* bar = target->verticalScrollBar(); bar != nullptr && lines != 0) {
    const auto action = lines > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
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
  if (text) button->setText(*text);
}

bool SpreadsheetApp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    if (auto it = wheel_targets_.find(watched); it != wheel_targets_.end()) {
      return _on_mousewheel(static_cast<QWheelEvent*>(event), it->second);
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace zendri::ui
