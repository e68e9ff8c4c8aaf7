#include "app/ui/integer_dialog.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/app_icon.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

IntegerVerdict check_integer_text(const QString& text, int minimum, int maximum) {
  static const QRegularExpression WHOLE(QStringLiteral("^[+-]?[0-9]+$"));
  const QString trimmed = text.trimmed();
  if (!WHOLE.match(trimmed).hasMatch()) return {std::nullopt, QStringLiteral("숫자를 입력해 주세요.")};
  bool fits = false;
  const qlonglong number = trimmed.toLongLong(&fits);
  if (!fits || number < minimum || number > maximum) {
    // A number too long for any integer type is outside every range as well.
    return {std::nullopt, QStringLiteral("%1에서 %2 사이의 숫자를 입력해 주세요.").arg(minimum).arg(maximum)};
  }
  return {static_cast<int>(number), QString()};
}

namespace {

QPushButton* make_dialog_button(QWidget* parent, const QString& text, const char* background,
                                const char* foreground, const char* active_background,
                                const char* active_foreground) {
  auto* button = new QPushButton(text, parent);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  const QFont font = ui_font(10, true);
  button->setFont(font);
  // Eight characters wide, as wide as eight digits of the button's font.
  button->setFixedWidth(QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * 8 + 16);
  set_button_base_style(button, QStringLiteral("font-size: 10pt; font-weight: bold; border: none;"
                                               " padding: 6px 8px;"));
  set_button_colours(button, {QLatin1String(background), QLatin1String(foreground),
                              QLatin1String(active_background), QLatin1String(active_foreground), {}});
  add_hover_colours(button, QLatin1String(background), QLatin1String(active_background));
  return button;
}

}  // namespace

IntegerDialog::IntegerDialog(QWidget* parent, IntegerRequest request)
    : QDialog(parent), request_(std::move(request)) {
  setWindowTitle(request_.title);
  setModal(true);
  setWindowModality(Qt::ApplicationModal);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, theme_color(Theme::BG));
  setPalette(pal);
  if (const auto icon_path = app_icon_path()) {
    const QIcon icon(*icon_path);
    if (!icon.availableSizes().isEmpty()) setWindowIcon(icon);
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  auto* card = new Panel(this, Theme::SURFACE, Theme::BORDER);
  outer->addWidget(card);
  auto* body = new QVBoxLayout(card);
  body->setContentsMargins(20, 16, 20, 16);
  body->setSpacing(0);

  auto* heading = new QHBoxLayout();
  heading->setSpacing(0);
  auto* bar = new Panel(card, Theme::ACCENT);
  bar->setFixedSize(3, 16);
  heading->addWidget(bar, 0, Qt::AlignVCenter);
  heading->addSpacing(8);
  heading->addWidget(make_label(card, request_.title, 12, true, Theme::TEXT), 1);
  body->addLayout(heading);

  body->addSpacing(12);
  prompt_ = make_label(
      card, QStringLiteral("%1  (%2~%3)").arg(request_.prompt).arg(request_.minimum).arg(request_.maximum), 10,
      false, Theme::TEXT_MUTED);
  prompt_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  body->addWidget(prompt_);
  body->addSpacing(8);

  entry_ = new QLineEdit(QString::number(request_.initial), card);
  entry_->setFont(ui_font(13));
  entry_->setAlignment(Qt::AlignCenter);
  entry_->setFrame(false);
  entry_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                       " padding: 8px 4px; }"
                                       "QLineEdit:focus { border: 1px solid %4; }")
                            .arg(QLatin1String(Theme::SURFACE_ALT), QLatin1String(Theme::TEXT),
                                 QLatin1String(Theme::BORDER_STRONG), QLatin1String(Theme::ACCENT)));
  body->addWidget(entry_);

  body->addSpacing(5);
  error_ = make_label(card, QString(), 9, false, Theme::DANGER);
  error_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The line keeps its height while empty, so a message does not move the buttons.
  error_->setMinimumHeight(QFontMetrics(error_->font()).height());
  body->addWidget(error_);

  body->addSpacing(12);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(0);
  buttons->addStretch(1);
  cancel_ = make_dialog_button(card, QStringLiteral("취소"), Theme::SURFACE_ALT, Theme::TEXT_MUTED,
                               Theme::ACCENT_FAINT, Theme::ACCENT_HOVER);
  ok_ = make_dialog_button(card, QStringLiteral("확인"), Theme::ACCENT, Theme::WHITE, Theme::ACCENT_HOVER,
                           Theme::WHITE);
  buttons->addWidget(cancel_);
  buttons->addSpacing(8);
  buttons->addWidget(ok_);
  body->addLayout(buttons);

  connect(ok_, &QPushButton::clicked, this, &IntegerDialog::confirm);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(entry_, &QLineEdit::returnPressed, this, &IntegerDialog::confirm);

  // Not resizable: the size the content needs, at least 400 wide.
  outer->setSizeConstraint(QLayout::SetFixedSize);
  card->setMinimumWidth(400 - 20);
  entry_->selectAll();
  entry_->setFocus(Qt::OtherFocusReason);
}

void IntegerDialog::confirm() {
  const IntegerVerdict verdict = check_integer_text(entry_->text(), request_.minimum, request_.maximum);
  if (!verdict.value) {
    error_->setText(verdict.error);
    entry_->setFocus(Qt::OtherFocusReason);
    entry_->selectAll();
    return;
  }
  value_ = verdict.value;
  accept();
}

void IntegerDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      confirm();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

QPoint IntegerDialog::placement(const QRect& parent_geometry, const QSize& size) {
  const int x = parent_geometry.left() + std::max(0, (parent_geometry.width() - size.width()) / 2);
  const int y = parent_geometry.top() + std::max(0, (parent_geometry.height() - size.height()) / 3);
  return {x, y};
}

void IntegerDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  entry_->setFocus(Qt::OtherFocusReason);
  entry_->selectAll();
}

std::optional<int> IntegerDialog::ask(QWidget* parent, const IntegerRequest& request) {
  IntegerDialog dialog(parent, request);
  dialog.adjustSize();
  if (parent != nullptr) {
    const QWidget* window = parent->window();
    dialog.move(placement(window->geometry(), dialog.size()));
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.value();
}

}  // namespace zendri::ui
