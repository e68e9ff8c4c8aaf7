#include "app/ui/capture_controller.hpp"

#include <QLineEdit>
#include <QStringList>
#include <QTimer>

#include "app/common/constants.hpp"
#include "app/common/utils.hpp"
#include "app/editor/document.hpp"
#include "app/editor/document_steps.hpp"
#include "app/profiles/column_settings.hpp"
#include "app/ui/capture_bar.hpp"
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

CaptureController::~CaptureController() { delete bar_; }

void CaptureController::attach(ConfigHeader* header, QLineEdit* start_entry) {
  header_ = header;
  start_entry_ = start_entry;
  if (start_entry_ != nullptr) start_entry_style_ = start_entry_->styleSheet();
}

QString CaptureController::label(int column) const {
  return header_ != nullptr ? header_->get_column_label(column) : QString();
}

QString CaptureController::capture_key_name() const { return to_q(automation::key_name(capture_.key())); }

QString CaptureController::capture_key_hint() const {
  if (!capture_.key_taken()) return QString();
  return QStringLiteral(" - 클릭 없이 잡으려면 %1 키").arg(capture_key_name());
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
  // A capture armed by hand ends a sequence that was waiting elsewhere.
  if (!sequence_.empty() && (sequence_at_ >= sequence_.size() || sequence_[sequence_at_] != target)) {
    sequence_.clear();
    sequence_done_.clear();
  }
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
  if (aside_) show_bar(target);  // the next column of a sequence
  poll(target);
  host_.update_status(
      target == START
          ? QStringLiteral("첫 시작 좌표 입력 모드 - 원하는 위치를 왼쪽/오른쪽 클릭하세요%1 (ESC로 취소)")
                .arg(capture_key_hint())
          : QStringLiteral("좌표 입력 모드: %1열 - 원하는 위치를 왼쪽/오른쪽 클릭하세요%2 (ESC로 취소)")
                .arg(label(target), capture_key_hint()));
}

void CaptureController::show_bar(CaptureTarget target) {
  if (bar_ == nullptr) {
    bar_ = new CaptureBar();
    connect(bar_, &CaptureBar::cancelled, this, &CaptureController::cancel);
    connect(bar_, &CaptureBar::skipped, this, &CaptureController::skip);
  }
  const bool in_sequence = !sequence_.empty();
  QString title = target == START ? QStringLiteral("첫 시작 좌표 위치 잡기") : QStringLiteral("%1열 위치 잡기").arg(label(target));
  if (in_sequence) title += QStringLiteral(" (%1/%2)").arg(sequence_at_ + 1).arg(sequence_.size());
  const QString help = capture_.key_taken()
                           ? QStringLiteral("원하는 곳을 클릭하거나, 포인터를 올리고 %1 키 (클릭 없이)")
                                 .arg(to_q(automation::key_long_name(capture_.key())))
                           : QStringLiteral("원하는 곳을 왼쪽/오른쪽 클릭하세요");
  QString next;
  if (in_sequence) {
    next = sequence_at_ + 1 < sequence_.size() ? QStringLiteral("다음: %1열").arg(label(sequence_[sequence_at_ + 1]))
                                               : QStringLiteral("마지막 열입니다");
  }
  bar_->show_text(title, help, next, in_sequence);
}

void CaptureController::come_back() {
  if (bar_ != nullptr) bar_->hide();
  if (aside_) {
    aside_ = false;
    host_.step_aside(false);
  }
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
  if (bar_ != nullptr) bar_->hide();
}

void CaptureController::poll(CaptureTarget target) {
  const bool was_waiting = capture_.waiting_for_release;
  switch (capture_.poll(target)) {
    case automation::CoordinateCapture::Step::Ended:
      return;
    case automation::CoordinateCapture::Step::Escaped:
      cancel();
      return;
    case automation::CoordinateCapture::Step::Captured:
      if (capture_.armed_for(target)) {
        const auto [x, y] = capture_.position();
        if (!capture_.by_key() && bar_ != nullptr && bar_->covers(x, y)) {
          // A press on the bar is for its buttons, not a position.
          capture_.waiting_for_release = true;
          break;
        }
        capture_at(x, y);
      }
      return;
    case automation::CoordinateCapture::Step::Continue:
      // The arming press is over: the window gets out of the way.
      if (was_waiting && !capture_.waiting_for_release && !aside_) {
        aside_ = true;
        show_bar(target);
        host_.step_aside(true);
      }
      break;
  }
  schedule_poll(target);
}

void CaptureController::schedule_poll(CaptureTarget target) {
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
  const QString how = capture_.by_key() ? QStringLiteral(" (%1 키)").arg(capture_key_name()) : QString();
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
  if (!sequence_.empty() && target != START) sequence_done_.push_back(target);
  if (!advance_sequence()) come_back();
}

std::vector<int> CaptureController::sequence_columns() const {
  std::vector<int> columns;
  for (int col = 1; col <= document_.max_cols(); ++col) {
    const profiles::ColumnConfig* config = document_.column_configs().find(col);
    if (config == nullptr || config->mode == "input") continue;
    const common::EventSpec* spec = common::find_event_spec(common::normalize_event_name(config->event));
    if (spec == nullptr || !spec->requires_coord) continue;
    if (header_ != nullptr && header_->coord_entry(col) == nullptr) continue;
    columns.push_back(col);
  }
  return columns;
}

bool CaptureController::start_sequence() {
  const auto columns = sequence_columns();
  if (columns.empty()) {
    host_.update_status(QStringLiteral("위치 잡기: 위치가 필요한 열이 없습니다. 먼저 열의 이벤트를 고르세요 "
                                       "(클릭, 더블클릭, (셀)복사/붙여넣기; 좌표 모드)."));
    return false;
  }
  sequence_ = columns;
  sequence_at_ = 0;
  sequence_done_.clear();
  arm(sequence_.front(), header_ != nullptr ? header_->coord_entry(sequence_.front()) : nullptr);
  return true;
}

bool CaptureController::advance_sequence() {
  if (sequence_.empty()) return false;
  ++sequence_at_;
  while (sequence_at_ < sequence_.size()) {
    QLineEdit* entry = header_ != nullptr ? header_->coord_entry(sequence_[sequence_at_]) : nullptr;
    if (entry != nullptr && document_.views().column_modes.get(sequence_[sequence_at_]).value_or("coord") != "input") {
      arm(sequence_[sequence_at_], entry);
      return true;
    }
    ++sequence_at_;  // the column changed meanwhile
  }
  QStringList done;
  for (int col : sequence_done_) done << label(col) + QStringLiteral("열");
  sequence_.clear();
  sequence_done_.clear();
  host_.update_status(done.isEmpty() ? QStringLiteral("위치 잡기 끝: 바뀐 위치가 없습니다.")
                                     : QStringLiteral("위치 잡기 완료: %1 (%2개)").arg(done.join(QStringLiteral(", "))).arg(done.size()));
  return false;
}

void CaptureController::skip() {
  if (!capture_.active() || sequence_.empty()) return;
  const CaptureTarget target = *capture_.coord_input_mode;
  cancel_timer();
  capture_.finish();
  if (QLineEdit* entry = header_ != nullptr ? header_->coord_entry(target) : nullptr) {
    const std::string stored = document_.views().column_coordinates.get(target).value_or("");
    const auto display = profiles::stored_to_display_text(stored);
    entry->setText(stored.empty() ? QString() : to_q(display.value_or(stored)));
    entry->setCursorPosition(0);
    show_look(target, entry, false);
  }
  if (header_ != nullptr) header_->reset_entry_looks();
  if (!advance_sequence()) come_back();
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
  const bool in_sequence = !sequence_.empty();
  QStringList done;
  for (int col : sequence_done_) done << label(col) + QStringLiteral("열");
  sequence_.clear();
  sequence_done_.clear();
  come_back();
  if (in_sequence) {
    host_.update_status(done.isEmpty() ? QStringLiteral("위치 잡기를 취소했습니다. 위치는 그대로입니다.")
                                       : QStringLiteral("위치 잡기를 멈췄습니다. 잡은 위치: %1 (Ctrl+Z로 하나씩 되돌리기)")
                                             .arg(done.join(QStringLiteral(", "))));
  } else if (target != START) {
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
  sequence_.clear();
  sequence_done_.clear();
  come_back();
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
    come_back();
  }
  host_.update_status(QStringLiteral("첫 시작 좌표 초기화됨"));
}

}  // namespace zendri::ui
