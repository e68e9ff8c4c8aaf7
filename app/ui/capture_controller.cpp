#include "app/ui/capture_controller.hpp"

#include <QLineEdit>
#include <QTimer>

#include "app/common/utils.hpp"
#include "app/editor/document.hpp"
#include "app/editor/document_steps.hpp"
#include "app/profiles/column_settings.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/theme.hpp"

namespace zendri::ui {

namespace {

QString to_q(const std::string& text) { return QString::fromStdString(text); }

constexpr CaptureTarget START = automation::START_COORDINATE_TARGET;

}  // namespace

CaptureController::CaptureController(CaptureHost& host, editor::EditorDocument& document, SheetEditor& editor,
                                     QObject* parent)
    : QObject(parent), host_(host), document_(document), editor_(editor) {}

void CaptureController::attach(ConfigHeader* header, QLineEdit* start_entry) {
  header_ = header;
  start_entry_ = start_entry;
  if (start_entry_ != nullptr) start_entry_style_ = start_entry_->styleSheet();
}

QString CaptureController::label(int column) const {
  return header_ != nullptr ? header_->get_column_label(column) : QString();
}

QString CaptureController::capture_key_hint() const {
  if (!capture_.key_taken()) return QString();
  return QStringLiteral(" - 클릭 없이 잡으려면 %1 키").arg(QLatin1String(automation::CAPTURE_KEY_NAME));
}

void CaptureController::show_look(CaptureTarget target, QLineEdit* entry, bool capturing) {
  if (entry == nullptr) return;
  if (target == START) {
    entry->setStyleSheet(capturing ? start_entry_style_ + QStringLiteral("QLineEdit { background: %1; }")
                                                              .arg(QLatin1String(Theme::CAPTURE_BG))
                                   : start_entry_style_);
  } else {
    ConfigHeader::set_entry_look(entry, capturing ? "capture" : "normal");
  }
}

void CaptureController::arm(CaptureTarget target, QLineEdit* entry) {
  if (entry == nullptr) return;
  // A column in input mode has no position to capture.
  if (target != START && document_.views().column_modes.get(target).value_or("coord") == "input") return;
  entry->setFocus(Qt::MouseFocusReason);
  capture_.arm(target);
  // The stored position in display form, when the entry is empty.
  const std::string stored =
      target == START ? document_.start_coordinate() : document_.views().column_coordinates.get(target).value_or("");
  if (!stored.empty() && entry->text().isEmpty()) {
    if (const auto display = profiles::stored_to_display_text(stored)) entry->setText(to_q(*display));
  }
  entry->setCursorPosition(0);  // the start of the text, in a narrow column
  if (target != START && header_ != nullptr) header_->reset_entry_looks();
  show_look(target, entry, true);
  host_.hide_position_preview();
  cancel_timer();
  poll(target);
  host_.update_status(
      target == START
          ? QStringLiteral("첫 시작 좌표 입력 모드 - 원하는 위치를 왼쪽/오른쪽 클릭하세요%1 (ESC로 취소)")
                .arg(capture_key_hint())
          : QStringLiteral("좌표 입력 모드: %1열 - 원하는 위치를 왼쪽/오른쪽 클릭하세요%2 (ESC로 취소)")
                .arg(label(target), capture_key_hint()));
}

void CaptureController::cancel_timer() {
  if (timer_) {
    timer_->stop();
    timer_->deleteLater();
  }
  timer_ = nullptr;
}

void CaptureController::stop() {
  if (timer_) timer_->stop();
}

void CaptureController::poll(CaptureTarget target) {
  switch (capture_.poll(target)) {
    case automation::CoordinateCapture::Step::Ended:
      return;
    case automation::CoordinateCapture::Step::Captured:
      if (capture_.armed_for(target)) {
        const auto [x, y] = capture_.position();
        capture_at(x, y);
      }
      return;
    case automation::CoordinateCapture::Step::Continue:
      break;
  }
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, this, [this, target, timer] {
    if (timer_ == timer) timer_ = nullptr;
    timer->deleteLater();
    poll(target);
  });
  timer_ = timer;
  timer->start(automation::CAPTURE_POLL_INTERVAL_MS);
}

void CaptureController::capture_at(int x, int y) {
  if (!capture_.active()) return;
  const CaptureTarget target = *capture_.coord_input_mode;
  const QString display = to_q(common::format_coordinate_display(x, y));
  // The window under the point goes with the position.
  const auto binding = host_.binding_at(x, y);
  const QString bound_text =
      binding ? QStringLiteral(" - 창에 고정: %1").arg(to_q(common::window_binding_name(*binding))) : QString();
  const QString how =
      capture_.by_key() ? QStringLiteral(" (%1 키)").arg(QLatin1String(automation::CAPTURE_KEY_NAME)) : QString();
  if (target == START) {
    if (start_entry_ != nullptr) {
      start_entry_->setText(display);
      start_entry_->setCursorPosition(0);
    }
    editor_.push_step(std::make_unique<editor::StartActionStep>(
        document_, "시작 좌표", common::format_coordinate_stored(x, y), document_.start_event(), binding));
    show_look(START, start_entry_, false);
    host_.show_start_window_mark();
    host_.update_status(QStringLiteral("첫 시작 좌표 설정 완료: (%1)%2%3").arg(display, how, bound_text));
  } else if (QLineEdit* entry = header_ != nullptr ? header_->coord_entry(target) : nullptr) {
    entry->setText(display);
    entry->setCursorPosition(0);  // show the start of the text in a narrow column
    const editor::RecordsCapture records(document_, {target});
    document_.views().column_coordinates[target] = common::format_coordinate_stored(x, y);
    document_.column_configs()[target].window = binding;
    editor_.record_step(records.finish(document_, (label(target) + QStringLiteral("열 좌표")).toStdString()));
    show_look(target, entry, false);
    header_->show_window_binding(target);
    host_.update_status(QStringLiteral("좌표 입력 완료: %1열 = (x:%2, y:%3)%4%5")
                            .arg(label(target))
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
  cancel_timer();
  capture_.finish();
  if (header_ != nullptr) header_->reset_entry_looks();
}

void CaptureController::cancel() {
  if (!capture_.active()) return;
  cancel_timer();
  const CaptureTarget target = *capture_.coord_input_mode;
  try {
    QLineEdit* entry = target == START ? start_entry_ : (header_ != nullptr ? header_->coord_entry(target) : nullptr);
    if (entry != nullptr) {
      const std::string stored = target == START ? document_.start_coordinate()
                                                 : document_.views().column_coordinates.get(target).value_or("");
      if (stored.empty()) {
        entry->clear();
      } else if (const auto display = profiles::stored_to_display_text(stored)) {
        entry->setText(to_q(*display));
      } else if (target != START && (stored.find(':') != std::string::npos || stored.find(',') == std::string::npos)) {
        entry->setText(to_q(stored));
      }
      entry->setCursorPosition(0);
      show_look(target, entry, false);
    }
  } catch (const std::exception& e) {
    host_.add_debug_message(QStringLiteral("좌표 표시 복원 건너뜀: %1").arg(QString::fromUtf8(e.what())));
  }
  capture_.finish();
  if (header_ != nullptr) header_->reset_entry_looks();
  if (target != START) {
    // The cancel never touches the stored coordinate: say that it stays.
    const bool has_coordinate = !document_.views().column_coordinates.get(target).value_or("").empty();
    host_.update_status(has_coordinate ? QStringLiteral("좌표 입력 모드가 취소되었습니다. %1열 좌표는 그대로입니다.")
                                             .arg(label(target))
                                       : QStringLiteral("좌표 입력 모드가 취소되었습니다."));
  }
}

void CaptureController::end_for(CaptureTarget target) {
  if (!capture_.armed_for(target)) return;
  cancel_timer();
  capture_.finish();
  if (header_ != nullptr) header_->reset_entry_looks();
}

void CaptureController::clear_start_coordinate() {
  editor_.push_step(
      std::make_unique<editor::StartActionStep>(document_, "시작 좌표 초기화", "", document_.start_event()));
  if (start_entry_ != nullptr) {
    start_entry_->setEnabled(true);
    start_entry_->clear();
    start_entry_->setStyleSheet(start_entry_style_);
  }
  host_.show_start_window_mark();
  if (capture_.armed_for(START)) {
    cancel_timer();
    capture_.finish();
  }
  host_.update_status(QStringLiteral("첫 시작 좌표 초기화됨"));
}

}  // namespace zendri::ui
