// Coordinate capture: a left press on a coordinate entry arms it, and the next
// press of either mouse button anywhere on the screen writes the pointer position
// into that entry. Polled every 10 ms through the platform's global button state
// while armed; nothing runs while idle.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/common/utils.hpp"
#include "app/platform/input_backend.hpp"
#include "app/ui/header_input.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/theme.hpp"

namespace zendri::ui {

namespace {
QString to_q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

void SpreadsheetApp::on_coord_entry_click(int column, QLineEdit* entry) {
  // 1. A column in input mode has no position to capture.
  if (column_modes.get(column).value_or("coord") == "input") return;
  // 2.-3.
  entry->setFocus(Qt::MouseFocusReason);
  _capture.arm(column);
  // 4. The stored position in display form, when the entry is empty.
  const std::string stored = column_coordinates.get(column).value_or("");
  if (!stored.empty() && entry->text().isEmpty()) {
    if (const auto display = profiles::stored_to_display_text(stored)) entry->setText(to_q(*display));
  }
  entry->setCursorPosition(0);  // the start of the text, in a narrow column
  // 5.
  for (auto& [col, other] : coord_entries) {
    if (other != entry) _set_coord_entry_look(other, "normal");
  }
  _set_coord_entry_look(entry, "capture");
  // 6.-7.
  _cancel_capture_timer();
  wait_for_mouse_click(column);
  update_status(QStringLiteral("좌표 입력 모드: %1열 - 원하는 위치를 왼쪽/오른쪽 클릭하세요 (ESC로 취소)")
                    .arg(get_column_label(column)));
}

void SpreadsheetApp::on_start_coord_click() {
  start_coord_entry->setFocus(Qt::MouseFocusReason);
  _capture.arm(automation::START_COORDINATE_TARGET);
  const std::string stored = start_coordinate.toStdString();
  if (!stored.empty() && start_coord_entry->text().isEmpty()) {
    if (const auto display = profiles::stored_to_display_text(stored)) start_coord_entry->setText(to_q(*display));
  }
  start_coord_entry->setCursorPosition(0);
  start_coord_entry->setStyleSheet(_start_entry_style +
                                   QStringLiteral("QLineEdit { background: %1; }").arg(QLatin1String(Theme::CAPTURE_BG)));
  _cancel_capture_timer();
  wait_for_mouse_click(automation::START_COORDINATE_TARGET);
  update_status(QStringLiteral("첫 시작 좌표 입력 모드 - 원하는 위치를 왼쪽/오른쪽 클릭하세요 (ESC로 취소)"));
}

void SpreadsheetApp::_cancel_capture_timer() {
  if (coord_timer) {
    coord_timer->stop();
    coord_timer->deleteLater();
  }
  coord_timer = nullptr;
}

void SpreadsheetApp::wait_for_mouse_click(int target) {
  switch (_capture.poll(target)) {
    case automation::CoordinateCapture::Step::Ended:
      return;
    case automation::CoordinateCapture::Step::Captured:
      capture_mouse_position(target);
      return;
    case automation::CoordinateCapture::Step::Continue:
      break;
  }
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, this, [this, target, timer] {
    if (coord_timer == timer) coord_timer = nullptr;
    timer->deleteLater();
    wait_for_mouse_click(target);
  });
  coord_timer = timer;
  timer->start(automation::CAPTURE_POLL_INTERVAL_MS);
}

void SpreadsheetApp::capture_mouse_position(int target) {
  if (!_capture.armed_for(target)) return;
  const auto [x, y] = _capture.position();
  set_coord_from_click(x, y);
}

void SpreadsheetApp::set_coord_from_click(int x, int y) {
  if (!_capture.active()) return;
  const int target = *_capture.coord_input_mode;
  const QString display = to_q(common::format_coordinate_display(x, y));
  if (target == automation::START_COORDINATE_TARGET) {
    start_coord_entry->setText(display);
    start_coord_entry->setCursorPosition(0);
    start_coordinate = to_q(common::format_coordinate_stored(x, y));
    start_coord_entry->setStyleSheet(_start_entry_style);
    update_status(QStringLiteral("첫 시작 좌표 설정 완료: (%1)").arg(display));
  } else if (auto it = coord_entries.find(target); it != coord_entries.end()) {
    it->second->setText(display);
    it->second->setCursorPosition(0);  // show the start of the text in a narrow column
    column_coordinates[target] = common::format_coordinate_stored(x, y);
    _set_coord_entry_look(it->second, "normal");
    update_status(QStringLiteral("좌표 입력 완료: %1열 = (x:%2, y:%3)").arg(get_column_label(target)).arg(x).arg(y));
  }
  _cancel_capture_timer();
  _capture.finish();
  for (auto& [col, entry] : coord_entries) _set_coord_entry_look(entry, "normal");
}

void SpreadsheetApp::cancel_coord_input_mode() {
  if (!_capture.active()) return;
  _cancel_capture_timer();
  const int target = *_capture.coord_input_mode;
  try {
    if (target == automation::START_COORDINATE_TARGET) {
      const std::string stored = start_coordinate.toStdString();
      if (stored.empty()) {
        start_coord_entry->clear();
      } else if (const auto display = profiles::stored_to_display_text(stored)) {
        start_coord_entry->setText(to_q(*display));
      }
      start_coord_entry->setCursorPosition(0);
      start_coord_entry->setStyleSheet(_start_entry_style);
    } else if (auto it = coord_entries.find(target); it != coord_entries.end()) {
      QLineEdit* entry = it->second;
      const std::string stored = column_coordinates.get(target).value_or("");
      if (stored.empty()) {
        entry->clear();
      } else if (const auto display = profiles::stored_to_display_text(stored)) {
        entry->setText(to_q(*display));
      } else if (stored.find(':') != std::string::npos || stored.find(',') == std::string::npos) {
        entry->setText(to_q(stored));
      }
      entry->setCursorPosition(0);
      _set_coord_entry_look(entry, "normal");
    }
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("좌표 표시 복원 건너뜀: %1").arg(QString::fromUtf8(e.what())));
  }
  _capture.finish();
  for (auto& [col, entry] : coord_entries) _set_coord_entry_look(entry, "normal");
  if (target != automation::START_COORDINATE_TARGET) {
    // The cancel never touches the stored coordinate: say that it stays.
    const bool has_coordinate = !column_coordinates.get(target).value_or("").empty();
    update_status(has_coordinate ? QStringLiteral("좌표 입력 모드가 취소되었습니다. %1열 좌표는 그대로입니다.")
                                       .arg(get_column_label(target))
                                 : QStringLiteral("좌표 입력 모드가 취소되었습니다."));
  }
}

void SpreadsheetApp::toggle_mode(int column) {
  const QString label = get_column_label(column);
  QLineEdit* entry = nullptr;
  if (auto it = coord_entries.find(column); it != coord_entries.end()) entry = it->second;
  QPushButton* button = nullptr;
  if (auto it = mode_buttons.find(column); it != mode_buttons.end()) button = it->second;
  if (column_modes.get(column).value_or("coord") == "coord") {
    column_modes[column] = "input";
    if (button != nullptr) _style_header_toggle(button, true, QStringLiteral("입력"));
    if (entry != nullptr) {
      entry->clear();
      entry->setEnabled(false);
      _set_coord_entry_look(entry, "normal");
    }
    column_coordinates[column] = "";
    // A capture waiting for this column has nothing left to write to.
    if (_capture.armed_for(column)) {
      _cancel_capture_timer();
      _capture.finish();
    }
    update_status(label + QStringLiteral("열: 입력 모드로 변경"));
  } else {
    column_modes[column] = "coord";
    if (button != nullptr) _style_header_toggle(button, false, QStringLiteral("좌표"));
    if (entry != nullptr) {
      entry->setEnabled(true);
      _set_coord_entry_look(entry, "normal");
    }
    update_status(label + QStringLiteral("열: 좌표 모드로 변경"));
  }
}

void SpreadsheetApp::on_start_event_change(const QString& text) {
  const std::string event = common::normalize_event_name(text.toStdString());
  start_event = to_q(event);
  update_status(QStringLiteral("첫 시작 이벤트: %1").arg(event.empty() ? QStringLiteral("(없음)") : to_q(event)));
}

QString SpreadsheetApp::_format_coordinate_display(const QString& stored) {
  return to_q(profiles::format_coordinate_display_text(stored.toStdString()));
}

}  // namespace zendri::ui
