// Bound positions: the window noted with every capture, the start coordinate's
// mark and its unbinding, the profile's wait for a missing or covered window, the
// position preview ("위치 보기") over every screen, "위치 잡기" (every column's
// position in one pass) and "설정" (the program's settings, applied at once).
#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

#include "app/automation/app_keys.hpp"
#include "app/automation/engine.hpp"
#include "app/automation/window_target.hpp"
#include "app/common/log_values.hpp"
#include "app/common/utils.hpp"
#include "app/editor/document_steps.hpp"
#include "app/editor/run_pace_step.hpp"
#include "app/platform/window_system.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/capture_bar.hpp"
#include "app/ui/capture_controller.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/pace_control.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_launcher.hpp"
#include "app/ui/settings_dialog.hpp"
#include "app/ui/run_records_keeper.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"
#include "app/ui/window_mark.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/position_preview.hpp"
#include "app/ui/start_action_tools.hpp"

namespace zendri::ui {

namespace {
QString to_q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

QWidget* SpreadsheetApp::_build_window_tools(QWidget* parent) {
  // Three pieces that wrap as wholes where the bar is narrow: 행 확인; 창 대기
  // with 속도; 위치 잡기 with 위치 보기.
  auto* tools = new WrappingRow(parent, 8, 2);
  tools->setObjectName(QStringLiteral("window_tools"));
  tools->set_squeezable(false);
  const auto piece = [tools](const char* name) {
    auto* widget = new QWidget(tools);
    widget->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return std::make_pair(widget, row);
  };
  auto [check_piece, check_row] = piece("row_check_tools");
  _build_row_check_box(check_piece, check_row);

  auto [wait_piece, wait_row] = piece("run_setting_tools");
  auto* label = make_label(wait_piece, QStringLiteral("창 대기"), 8, false, Theme::TEXT_MUTED);
  label->setToolTip(QStringLiteral("창에 고정된 위치의 창이 없거나 가려져 있을 때 기다리는 시간입니다.\n"
                                   "그 뒤에는 그 행을 오류로 넘깁니다."));
  wait_row->addWidget(label, 0, Qt::AlignVCenter);
  wait_row->addSpacing(6);
  auto* wait = w_.window_wait_box = new QDoubleSpinBox(wait_piece);
  wait->setObjectName(QStringLiteral("window_wait"));
  wait->setFont(ui_font(8));
  wait->setRange(0.0, common::MAX_WINDOW_WAIT_SECONDS);
  wait->setDecimals(1);
  wait->setSingleStep(1.0);
  wait->setSuffix(QStringLiteral("초"));
  wait->setValue(document_.window_wait_seconds());
  wait->setToolTip(label->toolTip());
  wait->setKeyboardTracking(false);
  connect(wait, &QDoubleSpinBox::valueChanged, start_tools_, &StartActionTools::on_window_wait_change);
  wait_row->addWidget(wait, 0, Qt::AlignVCenter);
  wait_row->addSpacing(4);
  w_.pace_control = new PaceControl(wait_piece, [this] { return document_.run_pace(); },
                                    [this](const common::RunPaceSetting& setting) {
                                      editor_->push_step(std::make_unique<editor::RunPaceStep>(document_, "속도", setting));
                                      update_status(PaceControl::change_text(setting));
                                    });
  wait_row->addWidget(w_.pace_control, 0, Qt::AlignVCenter);

  auto [position_piece, position_row] = piece("position_tools");
  position_row->addWidget(_build_capture_tools(position_piece), 0, Qt::AlignVCenter);
  auto* preview = w_.preview_button = new QPushButton(QStringLiteral("위치 보기"), position_piece);
  preview->setObjectName(QStringLiteral("position_preview"));
  preview->setProperty(ROLE_PROPERTY, QLatin1String(ROLE_TOOL));
  preview->setFont(ui_font(8));
  preview->setCheckable(true);
  preview->setToolTip(QStringLiteral("모든 열의 위치와 첫 시작 좌표를 화면 위에 표시합니다.\n"
                                     "다시 누르거나 ESC를 누르면 닫힙니다."));
  connect(preview, &QPushButton::clicked, preview_, &PositionPreview::toggle);
  position_row->addWidget(preview, 0, Qt::AlignVCenter);
  // Slimmer than the toolbar's buttons: the bar's line stays as low as its boxes.
  position_piece->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 6px; margin: 0px 1px; }"));

  tools->add(check_piece);
  tools->add(wait_piece);
  tools->add(position_piece);
  return tools;
}

QWidget* SpreadsheetApp::_build_capture_tools(QWidget* group) {
  auto* capture_all = w_.capture_all_button = new QPushButton(QStringLiteral("위치 잡기"), group);
  capture_all->setObjectName(QStringLiteral("capture_all"));
  capture_all->setProperty(ROLE_PROPERTY, QLatin1String(ROLE_TOOL));
  capture_all->setFont(ui_font(8));
  capture_all->setToolTip(QStringLiteral("위치가 필요한 열(클릭, 더블클릭, (셀)복사/붙여넣기)의 위치를 A열부터 차례로 잡습니다.\n"
                                         "Zendri 창은 비켜 있고, 화면 위 막대가 지금 잡을 열과 다음 열을 알려 줍니다.\n"
                                         "ESC나 막대의 취소로 멈춥니다. 잡은 위치는 Ctrl+Z로 하나씩 되돌립니다."));
  connect(capture_all, &QPushButton::clicked, this, [this] {
    if (run_->active()) return;
    capture_->start_sequence();
  });
  return capture_all;
}

int SpreadsheetApp::pause_qt_key() const { return qt_key_of(automation::pause_key_of(app_settings_)); }

void SpreadsheetApp::apply_app_settings(const common::AppSettings& settings) {
  app_settings_ = settings;
  capture_->set_capture_key(automation::capture_key_of(settings));
  const uint8_t pause_key = automation::pause_key_of(settings);
  const QString pause_name = to_q(automation::key_name(pause_key));
  // The run reads its key on its own thread: a run going on keeps the old one.
  if (automation_engine_ && !run_->active()) {
    automation_engine_->pause_key = pause_key;
    automation_engine_->pause_key_name = pause_name.toStdString();
  }
  if (pause_shortcut_ != nullptr) pause_shortcut_->setKey(QKeySequence(qt_key_of(pause_key)));
  if (run_control_) run_control_->set_pause_key_name(pause_name);
}

}  // namespace zendri::ui
