#include "app/ui/header_input.hpp"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include "app/ui/config_header.hpp"
#include "app/ui/header_host.hpp"

namespace zendri::ui {

HeaderInput::HeaderInput(HeaderInputHost& host, ConfigHeader& header, QObject* parent)
    : QObject(parent), host_(host), header_(header) {}

bool HeaderInput::eventFilter(QObject* watched, QEvent* event) {
  // Every event of every watched widget comes here (a wide header's first show
  // sends thousands): the few it handles are told apart before anything else.
  switch (event->type()) {
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
      break;
    default:
      return false;
  }
  const QString part = watched->property(HEADER_PART_PROPERTY).toString();
  if (part.isEmpty()) return false;
  const bool is_start = part == QLatin1String("start_coord");
  const int column = watched->property(HEADER_COLUMN_PROPERTY).toInt();

  if (event->type() == QEvent::Wheel) {
    if (is_start) return false;
    // A box changes by the wheel only while it has the focus (the text part of
    // a spin box stands for the spin box); any other turn scrolls the header.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* box = widget;
    if (part.endsWith(QLatin1String("_text")) && widget != nullptr) box = widget->parentWidget();
    const bool is_box = part == QLatin1String("event") || part == QLatin1String("repeat_count") ||
                        part == QLatin1String("delay") || part.endsWith(QLatin1String("_text"));
    if (is_box && box != nullptr && box->hasFocus()) return false;
    host_.scroll_header_by_wheel(static_cast<QWheelEvent*>(event));
    event->accept();
    return true;
  }
  if (part == QLatin1String("area")) return false;

  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool ctrl = (mouse->modifiers() & Qt::ControlModifier) != 0;
    if (!is_start && (mouse->button() == Qt::RightButton || (mouse->button() == Qt::LeftButton && ctrl))) {
      host_.open_column_menu(column, mouse->globalPosition().toPoint());
      return true;
    }
    if (mouse->button() == Qt::LeftButton) {
      if (is_start) {
        host_.start_coordinate_clicked();
        return true;
      }
      if (part == QLatin1String("coord")) {
        host_.coordinate_entry_clicked(column, static_cast<QLineEdit*>(watched));
        return true;
      }
    }
    return false;
  }

  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool backtab = key->key() == Qt::Key_Backtab ||
                         (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier) != 0);
    const bool tab = key->key() == Qt::Key_Tab && !backtab;
    if ((is_start || part == QLatin1String("coord")) &&
        (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
      if (is_start) {
        host_.clear_start_coordinate();
      } else {
        header_.clear_coordinate(column);
      }
      return true;
    }
    if (!tab && !backtab) return false;
    const int direction = tab ? 1 : -1;
    if (part == QLatin1String("event")) {
      header_._move_event_combobox_focus(column, direction);
      return true;
    }
    if (part == QLatin1String("repeat_count")) {
      header_._move_setting_spinbox_focus(ConfigHeader::SettingKind::repeat_count, column, direction);
      return true;
    }
    if (part == QLatin1String("delay")) {
      header_._move_setting_spinbox_focus(ConfigHeader::SettingKind::delay, column, direction);
      return true;
    }
  }
  return false;
}

}  // namespace zendri::ui
