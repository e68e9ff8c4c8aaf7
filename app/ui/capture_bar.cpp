#include "app/ui/capture_bar.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

CaptureBar::CaptureBar()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("capture_bar"));
  setWindowTitle(QStringLiteral("Zendri 위치 잡기"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#capture_bar { background: %1; border: 2px solid %2; }")
                    .arg(QLatin1String(Theme::CAPTURE_BG), QLatin1String(Theme::ACCENT)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 10, 8);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  title_ = make_label(this, QString(), 10, true, Theme::TEXT);
  help_ = make_label(this, QString(), 9, false, Theme::TEXT);
  next_ = make_label(this, QString(), 9, false, Theme::TEXT_MUTED);
  for (QLabel* label : {title_, help_, next_}) {
    label->setTextFormat(Qt::PlainText);
    texts->addWidget(label);
  }
  row->addLayout(texts, 1);
  skip_ = new QPushButton(QStringLiteral("건너뛰기"), this);
  skip_->setObjectName(QStringLiteral("capture_bar_skip"));
  cancel_ = new QPushButton(QStringLiteral("취소 (ESC)"), this);
  cancel_->setObjectName(QStringLiteral("capture_bar_cancel"));
  for (QPushButton* b : {skip_, cancel_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(ui_font(9));
    b->setCursor(Qt::PointingHandCursor);
    row->addWidget(b, 0, Qt::AlignVCenter);
  }
  skip_->setToolTip(QStringLiteral("이 열의 위치는 그대로 두고 다음 열로 넘어갑니다."));
  connect(skip_, &QPushButton::clicked, this, &CaptureBar::skipped);
  connect(cancel_, &QPushButton::clicked, this, &CaptureBar::cancelled);
}

void CaptureBar::show_text(const QString& title, const QString& help, const QString& next, bool skip,
                           const QString& cancel_text) {
  title_->setText(title);
  help_->setText(help);
  next_->setText(next);
  next_->setVisible(!next.isEmpty());
  skip_->setVisible(skip);
  cancel_->setText(cancel_text);
  adjustSize();
  place();
  if (!isVisible()) show();
  raise();
}

QString CaptureBar::title() const { return title_->text(); }
QString CaptureBar::help() const { return help_->text(); }
QString CaptureBar::next() const { return next_->isVisible() || !next_->text().isEmpty() ? next_->text() : QString(); }

void CaptureBar::place() {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize size = sizeHint().boundedTo(area.size());
  resize(size);
  move(area.left() + (area.width() - size.width()) / 2, area.top() + 8);
}

bool CaptureBar::covers(int x, int y) const {
  if (!isVisible()) return false;
  const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
  const QPoint logical(static_cast<int>(x / ratio), static_cast<int>(y / ratio));
  return frameGeometry().adjusted(-2, -2, 2, 2).contains(logical);
}

}  // namespace zendri::ui
