#include "app/ui/window_mark.hpp"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

// Two links of a chain, drawn (no font or image file needed).
QIcon chain_icon() {
  static const QIcon icon = [] {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(QLatin1String(Theme::ACCENT)), 4.0));
    p.setBrush(Qt::NoBrush);
    p.translate(16, 16);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-14, -6, 16, 12), 6, 6);
    p.drawRoundedRect(QRectF(-2, -6, 16, 12), 6, 6);
    return QIcon(pixmap);
  }();
  return icon;
}

// The mark's button: small, at the entry's right end, with the entry's text kept
// clear of it (a text margin of its width), so that it never covers the end of a
// coordinate. A button of the entry's own actions would take 26 pixels.
class ChainButton : public QToolButton {
 public:
  static constexpr int WIDTH = 11;

  ChainButton(QLineEdit* entry, QAction* action) : QToolButton(entry), entry_(entry) {
    setObjectName(QLatin1String(WINDOW_MARK_NAME));
    setDefaultAction(action);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(WIDTH - 2, WIDTH - 2));
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; background: transparent; }"));
    entry->installEventFilter(this);
    place();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == entry_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) place();
    return false;
  }

 private:
  void place() {
    const int height = std::min(entry_->height(), WIDTH + 4);
    setGeometry(entry_->width() - WIDTH - 1, (entry_->height() - height) / 2, WIDTH, height);
  }

  QLineEdit* entry_;
};

constexpr const char* BASE_TIP_PROPERTY = "zendriBaseTip";

ChainButton* chain_button_of(QLineEdit* entry) {
  return entry->findChild<ChainButton*>(QLatin1String(WINDOW_MARK_NAME), Qt::FindDirectChildrenOnly);
}

}  // namespace

QString window_mark_tooltip(const common::WindowBinding& binding) {
  return QStringLiteral("창에 고정된 위치: %1\n창 안의 위치 (%2, %3) - 창이 옮겨져도 따라갑니다.\n"
                        "이 표시를 누르면 고정을 풀고 화면 좌표로 씁니다 (Ctrl+Z로 되돌릴 수 있습니다).")
      .arg(QString::fromStdString(common::window_binding_name(binding)))
      .arg(binding.offset_x)
      .arg(binding.offset_y);
}

void set_unbound_tooltip(QLineEdit* entry, const QString& tip) {
  if (entry == nullptr) return;
  entry->setProperty(BASE_TIP_PROPERTY, tip);
  if (window_mark_of(entry) == nullptr) entry->setToolTip(tip);
}

QAction* window_mark_of(QLineEdit* entry) {
  if (entry == nullptr) return nullptr;
  for (QAction* action : entry->actions()) {
    if (action->objectName() == QLatin1String(WINDOW_MARK_NAME)) return action;
  }
  return nullptr;
}

void show_window_mark(QLineEdit* entry, const std::optional<common::WindowBinding>& binding,
                      std::function<void()> unbind) {
  if (entry == nullptr) return;
  QAction* mark = window_mark_of(entry);
  if (!binding) {
    if (mark != nullptr) {
      entry->removeAction(mark);
      mark->deleteLater();
    }
    entry->setToolTip(entry->property(BASE_TIP_PROPERTY).toString());
    if (ChainButton* button = chain_button_of(entry)) {
      button->hide();
      button->deleteLater();
      entry->setTextMargins(0, 0, 0, 0);
      refit_text(entry);
    }
    return;
  }
  if (mark == nullptr) {
    mark = new QAction(chain_icon(), QString(), entry);
    mark->setObjectName(QLatin1String(WINDOW_MARK_NAME));
    entry->QWidget::addAction(mark);
  }
  if (chain_button_of(entry) == nullptr) {
    auto* button = new ChainButton(entry, mark);
    button->show();
    entry->setTextMargins(0, 0, ChainButton::WIDTH, 0);
    refit_text(entry);
  }
  QObject::disconnect(mark, &QAction::triggered, nullptr, nullptr);
  QObject::connect(mark, &QAction::triggered, entry, [unbind = std::move(unbind)] {
    if (unbind) unbind();
  });
  const QString tip = window_mark_tooltip(*binding);
  mark->setToolTip(tip);
  entry->setToolTip(tip);
}

}  // namespace zendri::ui
