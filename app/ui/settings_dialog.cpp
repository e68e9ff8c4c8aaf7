#include "app/ui/settings_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/automation/app_keys.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/widgets.hpp"
#include "app/ui/theme.hpp"

namespace zendri::ui {

namespace {

QComboBox* key_box(QWidget* parent, uint8_t chosen, const QString& tooltip) {
  auto* box = new QComboBox(parent);
  for (const auto& choice : automation::key_choices()) {
    QString text = QString::fromStdString(automation::key_long_name(choice.key));
    if (choice.key == automation::DEFAULT_CAPTURE_KEY) text += QStringLiteral(" - 기본");
    box->addItem(text, static_cast<int>(choice.key));
  }
  const int at = box->findData(static_cast<int>(chosen));
  box->setCurrentIndex(at >= 0 ? at : 0);
  box->setToolTip(tooltip);
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // the whole name shows
  return box;
}

}  // namespace

int qt_key_of(uint8_t key) {
  namespace vk = platform::vk;
  if (key >= vk::F1 && key <= vk::F12) return Qt::Key_F1 + (key - vk::F1);
  switch (key) {
    case vk::GRAVE: return Qt::Key_QuoteLeft;
    case vk::INSERT: return Qt::Key_Insert;
    case vk::SCROLL: return Qt::Key_ScrollLock;
    case vk::PAUSE: return Qt::Key_Pause;
    default: return Qt::Key_unknown;
  }
}

SettingsDialog::SettingsDialog(QWidget* parent, const common::AppSettings& current, Dialogs& dialogs, Save save,
                               Save saved)
    : QDialog(parent), dialogs_(dialogs), save_(std::move(save)), saved_(std::move(saved)) {
  setObjectName(QStringLiteral("settings_dialog"));
  setWindowTitle(QStringLiteral("설정"));
  setFont(ui_font(9));
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

  capture_key_ = key_box(this, automation::capture_key_of(current),
                         QStringLiteral("위치를 잡는 동안 이 키를 누르면, 클릭하지 않고 포인터 위치를 잡습니다.\n"
                                        "위치를 잡는 동안에만 Zendri가 가져가고, 그 밖에는 평소처럼 입력됩니다."));
  capture_key_->setObjectName(QStringLiteral("settings_capture_key"));
  form->addRow(QStringLiteral("위치 잡기 키"), capture_key_);
  pause_key_ = key_box(this, automation::pause_key_of(current),
                       QStringLiteral("실행 중에 이 키를 누르면 일시정지하고, 다시 누르면 계속합니다.\n"
                                      "실행하는 동안에만 Zendri가 가져갑니다."));
  pause_key_->setObjectName(QStringLiteral("settings_pause_key"));
  form->addRow(QStringLiteral("일시정지 키"), pause_key_);

  log_values_ = new QCheckBox(QStringLiteral("로그에 셀 값 전체 기록 (문제 확인용)"), this);
  log_values_->setObjectName(QStringLiteral("settings_log_values"));
  log_values_->setChecked(current.log_values_in_full);
  log_values_->setToolTip(QStringLiteral("끄면 로그 파일에는 셀 값이 가려져 기록됩니다 (숫자 하나도 남지 않음).\n"
                                         "이름, 전화번호 같은 개인정보가 로그 파일에 그대로 남으니 필요할 때만 켜세요."));
  form->addRow(QString(), log_values_);

  keep_days_ = new QSpinBox(this);
  keep_days_->setObjectName(QStringLiteral("settings_keep_days"));
  keep_days_->setRange(common::RECORDS_KEEP_DAYS_MIN, common::RECORDS_KEEP_DAYS_MAX);
  keep_days_->setSuffix(QStringLiteral("일"));
  keep_days_->setValue(current.records_keep_days);
  keep_days_->setToolTip(QStringLiteral("실행 기록(보고서와 화면 사진)을 이 기간이 지나면 지웁니다."));
  form->addRow(QStringLiteral("실행 기록 보관 기간"), keep_days_);

  budget_ = new QSpinBox(this);
  budget_->setObjectName(QStringLiteral("settings_budget"));
  budget_->setRange(common::RECORDS_BUDGET_MB_MIN, common::RECORDS_BUDGET_MB_MAX);
  budget_->setSingleStep(64);
  budget_->setSuffix(QStringLiteral(" MB"));
  budget_->setValue(current.records_budget_mb);
  budget_->setToolTip(QStringLiteral("실행 기록이 이 용량을 넘으면 오래된 실행부터 지웁니다."));
  form->addRow(QStringLiteral("실행 기록 최대 용량"), budget_);
  column->addLayout(form);

  auto* note = make_label(this, QStringLiteral("두 키는 같은 키여도 됩니다: 위치 잡기와 실행은 함께 일어나지 않습니다."), 8,
                          false, Theme::TEXT_MUTED);
  note->setWordWrap(true);
  column->addWidget(note);

  auto* buttons = new QDialogButtonBox(this);
  save_button_ = buttons->addButton(QStringLiteral("저장"), QDialogButtonBox::AcceptRole);
  save_button_->setObjectName(QStringLiteral("settings_save"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("settings_cancel"));
  connect(save_button_, &QPushButton::clicked, this, [this] { (void)this->save(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  column->addWidget(buttons);
}

common::AppSettings SettingsDialog::values() const {
  common::AppSettings s;
  s.capture_key = static_cast<uint8_t>(capture_key_->currentData().toInt());
  s.pause_key = static_cast<uint8_t>(pause_key_->currentData().toInt());
  s.log_values_in_full = log_values_->isChecked();
  s.records_keep_days = keep_days_->value();
  s.records_budget_mb = budget_->value();
  return s;
}

bool SettingsDialog::save() {
  const common::AppSettings settings = values();
  try {
    save_(settings);
  } catch (const std::exception& e) {
    dialogs_.show_error(this, QStringLiteral("설정 저장 실패"),
                        QStringLiteral("설정을 저장하지 못했습니다. 이전 설정 파일은 그대로이고, 입력한 값은 이 창에 남아 "
                                       "있습니다.\n\n%1")
                            .arg(QString::fromUtf8(e.what())));
    return false;
  }
  if (saved_) saved_(settings);
  accept();
  return true;
}

}  // namespace zendri::ui
