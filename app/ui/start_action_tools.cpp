// The toolbar's start action and the profile-wide waits around it.
#include "app/ui/start_action_tools.hpp"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "app/common/constants.hpp"
#include "app/common/utils.hpp"
#include "app/editor/document_steps.hpp"
#include "app/editor/screen_wait_step.hpp"
#include "app/profiles/column_settings.hpp"
#include "app/ui/pace_control.hpp"
#include "app/ui/row_check_control.hpp"
#include "app/ui/window_mark.hpp"

namespace zendri::ui {

namespace {
QString to_q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

StartActionTools::StartActionTools(editor::EditorDocument& document, StartActionHost& host, QObject* parent)
    : QObject(parent), document_(document), host_(host) {}

void StartActionTools::show() {
  if (QLineEdit* entry = w_.coordinate) {
    entry->clear();
    if (!document_.start_coordinate().empty()) {
      entry->setText(to_q(profiles::format_coordinate_display_text(document_.start_coordinate())));
      entry->setCursorPosition(0);
    }
  }
  if (QComboBox* combo = w_.event) {
    const int index = combo->findText(to_q(common::normalize_event_name(document_.start_event())));
    combo->setCurrentIndex(index >= 0 ? index : 0);
  }
  show_screen_wait();
  show_window_mark();
}

void StartActionTools::show_screen_wait() {
  if (QDoubleSpinBox* spin = w_.screen_wait) {
    const QSignalBlocker quiet(spin);
    spin->setValue(document_.screen_check_timeout());
  }
  if (w_.row_check != nullptr) w_.row_check->show_setting();
}

void StartActionTools::show_window_mark() {
  ui::show_window_mark(w_.coordinate, document_.start_window(), [this] { unbind_window(); });
  if (QDoubleSpinBox* wait = w_.window_wait; wait != nullptr && wait->value() != document_.window_wait_seconds()) {
    const QSignalBlocker quiet(wait);
    wait->setValue(document_.window_wait_seconds());
  }
  if (w_.pace != nullptr) w_.pace->show_setting();
  host_.show_records_choice();
}

void StartActionTools::on_event_change(const QString& text) {
  const std::string event = common::normalize_event_name(text.toStdString());
  auto step = std::make_unique<editor::StartActionStep>(document_, "시작 이벤트", document_.start_coordinate(), event);
  if (step->changes_anything()) host_.push_step(std::move(step));
  host_.update_status(QStringLiteral("첫 시작 이벤트: %1").arg(event.empty() ? QStringLiteral("(없음)") : to_q(event)));
}

void StartActionTools::on_screen_wait_change(double seconds) {
  auto step = std::make_unique<editor::ScreenWaitStep>(document_, "화면 대기 시간", seconds);
  if (!step->changes_anything()) return;
  host_.push_step(std::move(step));
  host_.update_status(QStringLiteral("화면 대기 시간: %1초").arg(seconds, 0, 'f', 0));
}

void StartActionTools::on_window_wait_change(double seconds) {
  if (seconds == document_.window_wait_seconds()) return;
  host_.push_step(std::make_unique<editor::WindowWaitStep>(document_, "창 대기 시간", seconds));
  host_.update_status(QStringLiteral("대상 창 대기 시간: %1초").arg(to_q(common::format_real(seconds))));
}

void StartActionTools::unbind_window() {
  if (!document_.start_window()) return;
  host_.push_step(std::make_unique<editor::StartActionStep>(document_, "시작 좌표 창 고정 해제",
                                                            document_.start_coordinate(), document_.start_event(),
                                                            std::nullopt));
  show_window_mark();
  host_.update_status(
      QStringLiteral("첫 시작 좌표의 창 고정을 풀었습니다. 이제 화면 좌표 그대로 씁니다. (Ctrl+Z로 되돌릴 수 있습니다)"));
}

}  // namespace zendri::ui
