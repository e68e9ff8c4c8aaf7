#include "app/ui/pace_control.hpp"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <utility>

#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

PaceControl::PaceControl(QWidget* parent, Read read, Change change)
    : QWidget(parent), read_(std::move(read)), change_(std::move(change)) {
  setObjectName(QStringLiteral("pace_control"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* label = make_label(this, QStringLiteral("속도"), 8, false, Theme::TEXT_MUTED);
  label->setToolTip(QStringLiteral("표준: 입력마다 정해진 만큼 쉽니다.\n"
                                   "빠르게: 대상 프로그램이 붙여넣기를 읽자마자 다음 입력으로 넘어갑니다.\n"
                                   "어느 쪽이든 열 지연과 화면 확인은 그대로 적용됩니다."));
  row->addWidget(label, 0, Qt::AlignVCenter);
  row->addSpacing(2);
  pace_ = new QComboBox(this);
  pace_->setObjectName(QStringLiteral("run_pace"));
  pace_->setFont(ui_font(8));
  pace_->addItem(QString::fromUtf8(common::PACE_STANDARD_NAME));
  pace_->addItem(QString::fromUtf8(common::PACE_FAST_NAME));
  pace_->setToolTip(label->toolTip());
  row->addWidget(pace_, 0, Qt::AlignVCenter);
  wait_ = new QDoubleSpinBox(this);
  wait_->setObjectName(QStringLiteral("paste_read_wait"));
  wait_->setFont(ui_font(8));
  wait_->setRange(common::MIN_PASTE_READ_SECONDS, common::MAX_PASTE_READ_SECONDS);
  wait_->setDecimals(1);
  wait_->setSingleStep(0.5);
  wait_->setSuffix(QStringLiteral("초"));
  wait_->setKeyboardTracking(false);  // one change per value the user settles on
  wait_->setToolTip(QStringLiteral("붙여넣기 확인: 대상 프로그램이 붙여넣은 내용을 읽기를 기다리는 최대 시간\n"
                                   "(넘으면 그 행은 오류로 남고 실행이 일시정지됩니다)"));
  row->addWidget(wait_, 0, Qt::AlignVCenter);
  show_setting();
  connect(pace_, &QComboBox::currentIndexChanged, this, [this] { changed(); });
  connect(wait_, &QDoubleSpinBox::valueChanged, this, [this] { changed(); });
}

void PaceControl::show_setting() {
  const common::RunPaceSetting setting = read_();
  const QSignalBlocker quiet_pace(pace_);
  const QSignalBlocker quiet_wait(wait_);
  pace_->setCurrentIndex(setting.pace == common::RunPace::fast ? 1 : 0);
  wait_->setValue(setting.paste_read_seconds);
}

void PaceControl::changed() {
  common::RunPaceSetting setting = read_();
  setting.pace = pace_->currentIndex() == 1 ? common::RunPace::fast : common::RunPace::standard;
  // A finer time from a profile is kept until the box is changed.
  if (wait_->value() != QString::number(setting.paste_read_seconds, 'f', 1).toDouble()) {
    setting.paste_read_seconds = wait_->value();
  }
  if (setting == read_()) return;
  change_(setting);
}

QString PaceControl::change_text(const common::RunPaceSetting& setting) {
  return QStringLiteral("속도: %1, 붙여넣기 확인 %2초")
      .arg(QString::fromUtf8(common::pace_name(setting.pace)))
      .arg(setting.paste_read_seconds, 0, 'g', 3);
}

}  // namespace zendri::ui
