#include "app/ui/window_mark.hpp"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "app/ui/theme.hpp"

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

}  // namespace

QString window_mark_tooltip(const common::WindowBinding& binding) {
  return QStringLiteral("창에 고정된 위치: %1\n창 안의 위치 (%2, %3) - 창이 옮겨져도 따라갑니다.\n"
                        "이 표시를 누르면 고정을 풀고 화면 좌표로 씁니다.")
      .arg(QString::fromStdString(common::window_binding_name(binding)))
      .arg(binding.offset_x)
      .arg(binding.offset_y);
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
      entry->setToolTip(QString());
    }
    return;
  }
  if (mark == nullptr) {
    mark = entry->addAction(chain_icon(), QLineEdit::TrailingPosition);
    mark->setObjectName(QLatin1String(WINDOW_MARK_NAME));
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
