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
#include "app/ui/config_header.hpp"
#include "app/ui/header_input.hpp"
#include "app/automation/engine.hpp"
#include "app/editor/document_steps.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/window_mark.hpp"

namespace zendri::ui {

namespace {
QString to_q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

void SpreadsheetApp::_init_run_flow() {
  // Capture reads the pointer and the buttons through the runs' input backend.
  if (platform_.input != nullptr) _capture.set_backend(platform_.input);

  // The start coordinate and start event of the toolbar.
  QLineEdit* start_coord_entry = w_.start_coord_entry;
  start_coord_entry->setProperty(HEADER_PART_PROPERTY, QLatin1String("start_coord"));
  start_coord_entry->installEventFilter(header_->input_filter());
  _start_entry_style = start_coord_entry->styleSheet();
  connect(w_.start_event_combo, &QComboBox::activated, this,
          [this](int index) { on_start_event_change(w_.start_event_combo->itemText(index)); });
  show_start_action();

  // The buttons of the run-control card and the toolbar's "이벤트 초기화".
  run_control_->set_commands({
      .start = [this] { execute_automation(); },
      .stop = [this] { force_stop_automation(); },
      .resume = [this] { run_remaining_rows(); },
      .failed_rows = [this] { run_failed_rows(); },
      .selected_rows = [this] { run_selected_rows(); },
      .pause = [this] { toggle_pause_automation(); },
  });
  connect(w_.clear_coordinates_button, &QPushButton::clicked, this, &SpreadsheetApp::clear_all_coordinates);
}

void SpreadsheetApp::on_coord_entry_click(int column, QLineEdit* entry) {
  // 1. A column in input mode has no position to capture.
  if (document_.views().column_modes.get(column).value_or("coord") == "input") return;
  // 2.-3.
  entry->setFocus(Qt::MouseFocusReason);
  _capture.arm(column);
  // 4. The stored position in display form, when the entry is empty.
  const std::string stored = document_.views().column_coordinates.get(column).value_or("");
  if (!stored.empty() && entry->text().isEmpty()) {
    if (const auto display = profiles::stored_to_display_text(stored)) entry->setText(to_q(*display));
  }
  entry->setCursorPosition(0);  // the start of the text, in a narrow column
  // 5.
  header_->reset_entry_looks();
  ConfigHeader::set_entry_look(entry, "capture");
  // 6.-7. The preview layer would be the window under every point: it goes.
  hide_position_preview();
  _cancel_capture_timer();
  wait_for_mouse_click(column);
  update_status(QStringLiteral("좌표 입력 모드: %1열 - 원하는 위치를 왼쪽/오른쪽 클릭하세요%2 (ESC로 취소)")
                    .arg(get_column_label(column), _capture_key_hint()));
}

void SpreadsheetApp::on_start_coord_click() {
  QLineEdit* start_coord_entry = w_.start_coord_entry;
  start_coord_entry->setFocus(Qt::MouseFocusReason);
  _capture.arm(automation::START_COORDINATE_TARGET);
  const std::string stored = document_.start_coordinate();
  if (!stored.empty() && start_coord_entry->text().isEmpty()) {
    if (const auto display = profiles::stored_to_display_text(stored)) start_coord_entry->setText(to_q(*display));
  }
  start_coord_entry->setCursorPosition(0);
  start_coord_entry->setStyleSheet(_start_entry_style +
                                   QStringLiteral("QLineEdit { background: %1; }").arg(QLatin1String(Theme::CAPTURE_BG)));
  hide_position_preview();
  _cancel_capture_timer();
  wait_for_mouse_click(automation::START_COORDINATE_TARGET);
  update_status(QStringLiteral("첫 시작 좌표 입력 모드 - 원하는 위치를 왼쪽/오른쪽 클릭하세요%1 (ESC로 취소)")
                    .arg(_capture_key_hint()));
}

QString SpreadsheetApp::_capture_key_hint() const {
  if (!_capture.key_taken()) return QString();
  return QStringLiteral(" - 클릭 없이 잡으려면 %1 키").arg(QLatin1String(automation::CAPTURE_KEY_NAME));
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
  // The window under the point goes with the position.
  const auto binding = _binding_at(x, y);
  const QString bound_text =
      binding ? QStringLiteral(" - 창에 고정: %1").arg(to_q(common::window_binding_name(*binding))) : QString();
  const QString how = _capture.by_key() ? QStringLiteral(" (%1 키)").arg(QLatin1String(automation::CAPTURE_KEY_NAME))
                                        : QString();
  if (target == automation::START_COORDINATE_TARGET) {
    QLineEdit* start_coord_entry = w_.start_coord_entry;
    start_coord_entry->setText(display);
    start_coord_entry->setCursorPosition(0);
    _push_step(std::make_unique<editor::StartActionStep>(document_, "시작 좌표", common::format_coordinate_stored(x, y),
                                                          document_.start_event(), binding));
    start_coord_entry->setStyleSheet(_start_entry_style);
    _show_start_window_mark();
    update_status(QStringLiteral("첫 시작 좌표 설정 완료: (%1)%2%3").arg(display, how, bound_text));
  } else if (QLineEdit* entry = header_->coord_entry(target)) {
    entry->setText(display);
    entry->setCursorPosition(0);  // show the start of the text in a narrow column
    const editor::RecordsCapture capture(document_, {target});
    document_.views().column_coordinates[target] = common::format_coordinate_stored(x, y);
    document_.column_configs()[target].window = binding;
    _record_step(capture.finish(document_, (get_column_label(target) + QStringLiteral("열 좌표")).toStdString()));
    ConfigHeader::set_entry_look(entry, "normal");
    header_->show_window_binding(target);
    update_status(QStringLiteral("좌표 입력 완료: %1열 = (x:%2, y:%3)%4%5")
                      .arg(get_column_label(target))
                      .arg(x)
                      .arg(y)
                      .arg(how, bound_text));
    // A screen check remembers the spot around the old position: the column now
    // waits for what its new position looks like.
    if (const profiles::ColumnConfig* config = document_.column_configs().find(target);
        config != nullptr && !config->screen_patch.empty()) {
      header_->retake_screen_check(target);
    }
  }
  _cancel_capture_timer();
  _capture.finish();
  header_->reset_entry_looks();
}

void SpreadsheetApp::cancel_coord_input_mode() {
  if (!_capture.active()) return;
  _cancel_capture_timer();
  const int target = *_capture.coord_input_mode;
  try {
    if (target == automation::START_COORDINATE_TARGET) {
      QLineEdit* start_coord_entry = w_.start_coord_entry;
      const std::string stored = document_.start_coordinate();
      if (stored.empty()) {
        start_coord_entry->clear();
      } else if (const auto display = profiles::stored_to_display_text(stored)) {
        start_coord_entry->setText(to_q(*display));
      }
      start_coord_entry->setCursorPosition(0);
      start_coord_entry->setStyleSheet(_start_entry_style);
    } else if (QLineEdit* entry = header_->coord_entry(target)) {
      const std::string stored = document_.views().column_coordinates.get(target).value_or("");
      if (stored.empty()) {
        entry->clear();
      } else if (const auto display = profiles::stored_to_display_text(stored)) {
        entry->setText(to_q(*display));
      } else if (stored.find(':') != std::string::npos || stored.find(',') == std::string::npos) {
        entry->setText(to_q(stored));
      }
      entry->setCursorPosition(0);
      ConfigHeader::set_entry_look(entry, "normal");
    }
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("좌표 표시 복원 건너뜀: %1").arg(QString::fromUtf8(e.what())));
  }
  _capture.finish();
  header_->reset_entry_looks();
  if (target != automation::START_COORDINATE_TARGET) {
    // The cancel never touches the stored coordinate: say that it stays.
    const bool has_coordinate = !document_.views().column_coordinates.get(target).value_or("").empty();
    update_status(has_coordinate ? QStringLiteral("좌표 입력 모드가 취소되었습니다. %1열 좌표는 그대로입니다.")
                                       .arg(get_column_label(target))
                                 : QStringLiteral("좌표 입력 모드가 취소되었습니다."));
  }
}

void SpreadsheetApp::_end_capture_for(int target) {
  if (!_capture.armed_for(target)) return;
  _cancel_capture_timer();
  _capture.finish();
  header_->reset_entry_looks();
}

void SpreadsheetApp::clear_start_coordinate() {
  _push_step(std::make_unique<editor::StartActionStep>(document_, "시작 좌표 초기화", "", document_.start_event()));
  QLineEdit* start_coord_entry = w_.start_coord_entry;
  start_coord_entry->setEnabled(true);
  start_coord_entry->clear();
  start_coord_entry->setStyleSheet(_start_entry_style);
  _show_start_window_mark();
  if (_capture.armed_for(automation::START_COORDINATE_TARGET)) {
    _cancel_capture_timer();
    _capture.finish();
  }
  update_status(QStringLiteral("첫 시작 좌표 초기화됨"));
}

void SpreadsheetApp::show_start_action() {
  if (QLineEdit* entry = w_.start_coord_entry) {
    entry->clear();
    if (!document_.start_coordinate().empty()) {
      entry->setText(_format_coordinate_display(to_q(document_.start_coordinate())));
      entry->setCursorPosition(0);
    }
  }
  if (QComboBox* combo = w_.start_event_combo) {
    const int index = combo->findText(to_q(common::normalize_event_name(document_.start_event())));
    combo->setCurrentIndex(index >= 0 ? index : 0);
  }
  _show_screen_wait();
  _show_start_window_mark();
}

void SpreadsheetApp::on_start_event_change(const QString& text) {
  const std::string event = common::normalize_event_name(text.toStdString());
  auto step = std::make_unique<editor::StartActionStep>(document_, "시작 이벤트", document_.start_coordinate(), event);
  if (step->changes_anything()) _push_step(std::move(step));
  update_status(QStringLiteral("첫 시작 이벤트: %1").arg(event.empty() ? QStringLiteral("(없음)") : to_q(event)));
}

QString SpreadsheetApp::_format_coordinate_display(const QString& stored) {
  return to_q(profiles::format_coordinate_display_text(stored.toStdString()));
}

}  // namespace zendri::ui
