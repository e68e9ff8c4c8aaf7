#include "app/ui/widgets.hpp"

#include <QEvent>
#include <QResizeEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>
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

constexpr const char* FITTER_NAME = "zendri_text_fitter";
constexpr const char* PLACEHOLDER_NAME = "zendri_resting_placeholder";

// The text-fitting of one entry; lives as long as the entry.
class TextFitter : public QObject {
 public:
  TextFitter(QLineEdit* entry, double min_point_size)
      : QObject(entry), entry_(entry), base_(entry->font()), min_point_size_(min_point_size) {
    setObjectName(QLatin1String(FITTER_NAME));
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

namespace {

// The placeholder of an entry, shown only while the entry has no focus.
class RestingPlaceholder : public QObject {
 public:
  RestingPlaceholder(QLineEdit* entry) : QObject(entry), entry_(entry) {
    setObjectName(QLatin1String(PLACEHOLDER_NAME));
    entry->installEventFilter(this);
  }
  void set(const QString& text) {
    text_ = text;
    entry_->setPlaceholderText(entry_->hasFocus() ? QString() : text_);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) entry_->setPlaceholderText(QString());
    if (event->type() == QEvent::FocusOut) entry_->setPlaceholderText(text_);
    return false;
  }

 private:
  QLineEdit* entry_;
  QString text_;
};

}  // namespace

void set_resting_placeholder(QLineEdit* entry, const QString& text) {
  if (entry == nullptr) return;
  RestingPlaceholder* keeper = nullptr;
  for (QObject* child : entry->children()) {
    if (child->objectName() == QLatin1String(PLACEHOLDER_NAME)) keeper = static_cast<RestingPlaceholder*>(child);
  }
  if (keeper == nullptr) keeper = new RestingPlaceholder(entry);
  keeper->set(text);
}

void refit_text(QLineEdit* entry) {
  if (entry == nullptr) return;
  for (QObject* child : entry->children()) {
    if (child->objectName() == QLatin1String(FITTER_NAME)) static_cast<TextFitter*>(child)->fit();
  }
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

std::pair<Panel*, Panel*> make_card(QWidget* parent, const QString& title, int inset) {
  auto* card = new Panel(parent, Theme::SURFACE, Theme::BORDER);
  auto* outer = new QVBoxLayout(card);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);

  auto* head = new QHBoxLayout();
  // A slim head: on a laptop screen the right column shows its cards whole.
  head->setContentsMargins(inset, 8, inset, 5);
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

QPushButton* make_action_button(QWidget* parent, const QString& text, std::function<void()> command,
                                const char* background, const char* active_background) {
  auto* button = new QPushButton(text, parent);
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(ui_font(10, true));
  set_button_base_style(button, QStringLiteral("font-size: 10pt; font-weight: bold; border: none;"
                                               " padding: 6px 8px;"));
  set_button_colours(button, {QLatin1String(background), QLatin1String(Theme::WHITE),
                              QLatin1String(active_background), QLatin1String(Theme::WHITE), {}});
  if (command) QObject::connect(button, &QPushButton::clicked, button, [command = std::move(command)] { command(); });
  return button;
}

// ---------------------------------------------------------------------------
// WrappingRow

WrappingRow::WrappingRow(QWidget* parent, int spacing, int line_spacing)
    : QWidget(parent), spacing_(spacing), line_spacing_(line_spacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void WrappingRow::add(QWidget* widget) {
  widget->setParent(this);
  widgets_.push_back(widget);
  widget->show();
  updateGeometry();
}

void WrappingRow::set_squeezable(bool squeezable) {
  squeezable_ = squeezable;
  updateGeometry();
}

int WrappingRow::arrange(int full_width, bool apply) const {
  const QMargins margins = contentsMargins();
  const int width = full_width - margins.left() - margins.right();
  const int left = margins.left();
  const int top = margins.top();
  const int extra_height = margins.top() + margins.bottom();
  // One line wherever the widgets fit it at their smallest: each gives up room
  // in proportion to what it can spare, rather than the row taking a second line.
  if (squeezable_) {
    int hints = 0;
    int minimums = 0;
    int count = 0;
    for (QWidget* w : widgets_) {
      if (w->isHidden()) continue;
      const QSize hint = w->sizeHint().expandedTo(w->minimumSizeHint());
      hints += hint.width();
      minimums += std::min(hint.width(), w->minimumSizeHint().width());
      ++count;
    }
    const int gaps = count > 1 ? spacing_ * (count - 1) : 0;
    if (count > 1 && hints + gaps > width && minimums + gaps <= width) {
      const int deficit = hints + gaps - width;
      const int spare = hints - minimums;
      int x = left;
      int height = 0;
      int spare_seen = 0;
      int given = 0;
      for (QWidget* w : widgets_) {
        if (w->isHidden()) continue;
        const QSize hint = w->sizeHint().expandedTo(w->minimumSizeHint());
        spare_seen += hint.width() - std::min(hint.width(), w->minimumSizeHint().width());
        const int give = static_cast<int>(static_cast<long long>(deficit) * spare_seen / spare) - given;
        given += give;
        if (apply) w->setGeometry(x, top, hint.width() - give, hint.height());
        x += hint.width() - give + spacing_;
        height = std::max(height, hint.height());
      }
      return height + extra_height;
    }
  }
  int x = 0;
  int y = 0;
  int line_height = 0;
  // Each line's widgets centred on the line's height.
  std::vector<std::pair<QWidget*, QRect>> line;
  const auto end_line = [&] {
    if (apply) {
      for (auto& [w, r] : line) w->setGeometry(r.translated(left, top + (line_height - r.height()) / 2));
    }
    line.clear();
  };
  for (QWidget* w : widgets_) {
    if (w->isHidden()) continue;
    const QSize hint = w->sizeHint().expandedTo(w->minimumSizeHint());
    if (x > 0 && x + hint.width() > width) {
      end_line();
      x = 0;
      y += line_height + line_spacing_;
      line_height = 0;
    }
    line.emplace_back(w, QRect(QPoint(x, y), hint));
    x += hint.width() + spacing_;
    line_height = std::max(line_height, hint.height());
  }
  end_line();
  return y + line_height + extra_height;
}

int WrappingRow::heightForWidth(int width) const { return arrange(width, false); }

QSize WrappingRow::sizeHint() const {
  int width = 0;
  for (QWidget* w : widgets_) {
    if (!w->isHidden()) width += (width > 0 ? spacing_ : 0) + w->sizeHint().expandedTo(w->minimumSizeHint()).width();
  }
  width += contentsMargins().left() + contentsMargins().right();
  return {width, arrange(width, false)};
}

QSize WrappingRow::minimumSizeHint() const {
  int width = 0;
  for (QWidget* w : widgets_) {
    if (!w->isHidden()) width = std::max(width, w->sizeHint().expandedTo(w->minimumSizeHint()).width());
  }
  width += contentsMargins().left() + contentsMargins().right();
  return {width, arrange(width, false)};
}

void WrappingRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(width(), true);
}

bool WrappingRow::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    arrange(width(), true);
    updateGeometry();
  }
  return QWidget::event(event);
}

// ---------------------------------------------------------------------------
// ElidingComboBox

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) { update_tooltip(); });
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect text_area = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, text_area.width());
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ElidingComboBox::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  update_tooltip();
}

void ElidingComboBox::update_tooltip() {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect text_area = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  const QString text = currentText();
  setToolTip(fontMetrics().horizontalAdvance(text) > text_area.width() ? text : base_tooltip_);
}

void ElidingComboBox::set_base_tooltip(const QString& tip) {
  base_tooltip_ = tip;
  update_tooltip();
}

}  // namespace zendri::ui
