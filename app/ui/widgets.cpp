#include "app/ui/widgets.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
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

// The text-fitting of one entry; lives as long as the entry.
class TextFitter : public QObject {
 public:
  TextFitter(QLineEdit* entry, double min_point_size)
      : QObject(entry), entry_(entry), base_(entry->font()), min_point_size_(min_point_size) {
    connect(entry, &QLineEdit::textChanged, this, &TextFitter::fit);
    entry->installEventFilter(this);
    fit();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) fit();
    return false;
  }

  void fit() {
    const QString text = entry_->displayText();
    const int room = entry_text_room(entry_);
    QFont font = base_;
    if (!text.isEmpty() && room > 0) {
      double size = base_.pointSizeF();
      while (QFontMetricsF(font).horizontalAdvance(text) > room && size - 0.5 >= min_point_size_) {
        size -= 0.5;
        font.setPointSizeF(size);
      }
    }
    if (entry_->font() != font) entry_->setFont(font);
  }

 private:
  QLineEdit* entry_;
  QFont base_;
  double min_point_size_;
};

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

int entry_text_room(const QLineEdit* entry) {
  QStyleOptionFrame option;
  option.initFrom(entry);
  option.rect = entry->rect();
  option.lineWidth = entry->hasFrame() ? entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, entry) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  QRect contents = entry->style()->subElementRect(QStyle::SE_LineEditContents, &option, entry);
  contents = contents.marginsRemoved(entry->textMargins());
  // The entry keeps 2 pixels free on each side of its text, and room for the
  // text cursor at the end.
  return contents.width() - 2 * 2 - 1;
}

void keep_text_fitted(QLineEdit* entry, double min_point_size) {
  if (entry != nullptr) new TextFitter(entry, min_point_size);
}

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

}  // namespace zendri::ui
