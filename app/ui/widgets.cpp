#include "app/ui/widgets.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/ui/theme.hpp"

namespace zendri::ui {

Panel::Panel(QWidget* parent, const char* background, const char* border)
    : QWidget(parent), background_(theme_color(background)) {
  // The layout inside leaves the 1-pixel outline free.
  if (border != nullptr) border_ = theme_color(border);
  setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), background_);
  if (border_.isValid()) {
    p.setPen(QPen(border_, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

QLabel* make_label(QWidget* parent, const QString& text, int point_size, bool bold, const char* colour) {
  auto* label = new QLabel(text, parent);
  label->setFont(ui_font(point_size, bold));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, theme_color(colour));
  label->setPalette(pal);
  label->setAttribute(Qt::WA_TranslucentBackground, true);
  return label;
}

LinkLabel::LinkLabel(QWidget* parent, const QString& text, int point_size, const char* colour)
    : QLabel(text, parent) {
  QFont f = ui_font(point_size);
  f.setUnderline(true);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, theme_color(colour));
  setPalette(pal);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

namespace {

constexpr const char* BASE_PROPERTY = "zendriBaseStyle";
constexpr const char* BG_PROPERTY = "zendriBg";
constexpr const char* FG_PROPERTY = "zendriFg";
constexpr const char* PRESSED_BG_PROPERTY = "zendriPressedBg";
constexpr const char* PRESSED_FG_PROPERTY = "zendriPressedFg";
constexpr const char* DISABLED_FG_PROPERTY = "zendriDisabledFg";

void restyle(QPushButton* button) {
  const ButtonColours c = button_colours(button);
  const QString disabled_fg = c.disabled_foreground.isEmpty() ? c.foreground : c.disabled_foreground;
  const QString base = button->property(BASE_PROPERTY).toString();
  button->setStyleSheet(QStringLiteral("QPushButton { %1 background: %2; color: %3; }"
                                       "QPushButton:pressed { background: %4; color: %5; }"
                                       "QPushButton:disabled { background: %2; color: %6; }")
                            .arg(base, c.background, c.foreground, c.pressed_background,
                                 c.pressed_foreground, disabled_fg));
}

}  // namespace

void set_button_base_style(QPushButton* button, const QString& base) {
  button->setProperty(BASE_PROPERTY, base);
  restyle(button);
}

void set_button_colours(QPushButton* button, const ButtonColours& colours) {
  button->setProperty(BG_PROPERTY, colours.background);
  button->setProperty(FG_PROPERTY, colours.foreground);
  button->setProperty(PRESSED_BG_PROPERTY, colours.pressed_background);
  button->setProperty(PRESSED_FG_PROPERTY, colours.pressed_foreground);
  button->setProperty(DISABLED_FG_PROPERTY, colours.disabled_foreground);
  restyle(button);
}

ButtonColours button_colours(const QPushButton* button) {
  return {button->property(BG_PROPERTY).toString(), button->property(FG_PROPERTY).toString(),
          button->property(PRESSED_BG_PROPERTY).toString(), button->property(PRESSED_FG_PROPERTY).toString(),
          button->property(DISABLED_FG_PROPERTY).toString()};
}

void set_button_background(QPushButton* button, const QString& background) {
  if (button->property(BG_PROPERTY).toString() == background) return;
  button->setProperty(BG_PROPERTY, background);
  restyle(button);
}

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

void add_hover_colours(QPushButton* button, const QString& normal, const QString& hover) {
  button->installEventFilter(new HoverColours(button, normal, hover));
}

}  // namespace zendri::ui
