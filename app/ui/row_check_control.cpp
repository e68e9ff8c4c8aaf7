#include "app/ui/row_check_control.hpp"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QLabel>
#include <QToolButton>
#include <QWidgetAction>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <utility>

#include "app/automation/app_keys.hpp"
#include "app/common/constants.hpp"
#include "app/common/pixel_image.hpp"
#include "app/common/utils.hpp"
#include "app/editor/document.hpp"
#include "app/profiles/column_settings.hpp"
#include "app/ui/screen_patch_grab.hpp"
#include "app/ui/theme.hpp"

namespace zendri::ui {

namespace {

// The spot capture's target number (column captures use column numbers).
constexpr int SPOT_TARGET = -2;

QString seconds_text(double seconds) { return QString::number(seconds, 'g', 4) + QStringLiteral("초"); }

QString patch_image(const std::string& patch_text) {
  if (patch_text.empty()) return {};
  const int side = 96;
  return QStringLiteral("<p><img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\"></p>")
      .arg(QString::fromLatin1(patch_text.data(), static_cast<qsizetype>(patch_text.size())))
      .arg(side);
}

}  // namespace

std::optional<DefaultRowCheckSpot> default_row_check_spot(const editor::EditorDocument& document) {
  const auto& configs = document.column_configs();
  for (int col = 1; col <= document.max_cols(); ++col) {
    const profiles::ColumnConfig* config = configs.find(col);
    if (config == nullptr || config->screen_patch.empty() || config->mode == "input") continue;
    if (common::normalize_event_name(config->event).empty()) continue;
    if (!common::parse_coordinate_pair(config->coordinates)) continue;
    return DefaultRowCheckSpot{col, QString::fromStdString(profiles::column_letters(col)), config->screen_patch,
                               config->screen_patch_mask};
  }
  return std::nullopt;
}

RowCheckControl::RowCheckControl(QWidget* parent, const editor::EditorDocument& document,
                                 std::unique_ptr<RowCheckHost> host)
    : QWidget(parent), document_(document), host_(std::move(host)) {
  setObjectName(QStringLiteral("row_check_control"));
  capture_.set_backend(host_->input_backend());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  toggle_ = new QToolButton(this);
  toggle_->setObjectName(QStringLiteral("row_check_toggle"));
  toggle_->setFont(ui_font(8));
  toggle_->setText(QStringLiteral("행 확인"));
  toggle_->setCheckable(true);
  toggle_->setPopupMode(QToolButton::MenuButtonPopup);
  toggle_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(toggle_, &QToolButton::clicked, this, [this] { toggle(); });
  row->addWidget(toggle_, 0, Qt::AlignVCenter);
  auto* menu = new QMenu(toggle_);
  // The time, in the menu: the status bar keeps its room on small screens.
  auto* time_row = new QWidget(menu);
  auto* time_box = new QHBoxLayout(time_row);
  time_box->setContentsMargins(8, 4, 8, 4);
  time_box->addWidget(new QLabel(QStringLiteral("기다리는 시간"), time_row));
  seconds_ = new QDoubleSpinBox(time_row);
  seconds_->setObjectName(QStringLiteral("row_check_seconds"));
  seconds_->setFont(ui_font(8));
  seconds_->setDecimals(0);  // whole seconds here; a finer time from a profile is kept until changed
  seconds_->setRange(1.0, common::MAX_ROW_CHECK_SECONDS);
  seconds_->setSingleStep(1.0);
  seconds_->setSuffix(QStringLiteral("초"));
  seconds_->setKeyboardTracking(false);  // one change per value the user settles on
  seconds_->setToolTip(QStringLiteral("한 행을 마친 뒤 확인 위치가 준비 화면으로 돌아오기를 기다리는 최대 시간\n"
                                      "(넘으면 그 행은 오류로 남고 실행이 일시정지됩니다)"));
  connect(seconds_, &QDoubleSpinBox::valueChanged, this, [this](double value) { set_seconds(value); });
  time_box->addWidget(seconds_);
  auto* time_action = new QWidgetAction(menu);
  time_action->setDefaultWidget(time_row);
  menu->addAction(time_action);
  menu->addSeparator();
  take_action_ = menu->addAction(QStringLiteral("확인할 곳 잡기 (다음 클릭)"));
  take_action_->setToolTip(QStringLiteral("다음에 클릭하는 곳(또는 위치 잡기 키를 누를 때 마우스 위치) 주변 화면을 "
                                          "기억해 행 확인에 씁니다"));
  default_action_ = menu->addAction(QStringLiteral("첫 화면 확인 열 위치 쓰기"));
  menu->setToolTipsVisible(true);
  connect(take_action_, &QAction::triggered, this, [this] { take_spot(); });
  connect(default_action_, &QAction::triggered, this, [this] { use_default_spot(); });
  toggle_->setMenu(menu);
  toggle_->installEventFilter(this);
  show_setting();
}

bool RowCheckControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == toggle_ && event->type() == QEvent::ToolTip) show_setting();
  return QWidget::eventFilter(watched, event);
}

RowCheckControl::~RowCheckControl() {
  if (poll_) poll_->stop();
  capture_.finish();
}

QString RowCheckControl::spot_text() const {
  const common::RowCheckSetting& setting = document_.row_check();
  if (setting.spot) {
    const auto point = common::parse_coordinate_pair(setting.spot->coordinates);
    QString text = point ? QStringLiteral("지정한 위치 (%1, %2)").arg(point->first).arg(point->second)
                         : QStringLiteral("지정한 위치");
    if (setting.spot->window) {
      text += QStringLiteral(", 창: %1").arg(QString::fromStdString(common::window_binding_name(*setting.spot->window)));
    }
    return text;
  }
  if (const auto spot = default_row_check_spot(document_)) return spot->label + QStringLiteral("열 위치 (화면 확인)");
  return {};
}

void RowCheckControl::show_setting() {
  const common::RowCheckSetting& setting = document_.row_check();
  {
    const QSignalBlocker quiet(toggle_);
    toggle_->setChecked(setting.enabled);
  }
  if (shown_on_ != setting.enabled) {
    shown_on_ = setting.enabled;
    // On: the accent colours (the arrow stays readable on them); the arrow part
    // opens the menu.
    const char* fg = setting.enabled ? Theme::ACCENT_ACTIVE : Theme::TOGGLE_OFF_FG;
    const char* bg = setting.enabled ? Theme::ACCENT_SOFT : Theme::TOGGLE_OFF_BG;
    const char* edge = setting.enabled ? Theme::ACCENT : Theme::BORDER_STRONG;
    toggle_->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; border-radius: 2px;"
                                          " padding: 3px 6px; padding-right: 18px; }"
                                          "QToolButton::menu-button { width: 14px; border-left: 1px solid %3; }")
                               .arg(QLatin1String(fg), QLatin1String(bg), QLatin1String(edge)));
  }
  {
    const QSignalBlocker quiet(seconds_);
    seconds_->setValue(setting.seconds);
  }
  const QString where = spot_text();
  std::string patch;
  if (setting.spot) {
    patch = setting.spot->patch;
  } else if (const auto spot = default_row_check_spot(document_)) {
    patch = spot->patch;
  }
  QString tip = QStringLiteral(
      "<p style='white-space:pre'>행 확인: 한 행을 다 입력한 뒤, 확인 위치가 처음 모양(다음 기록을 받을 준비가 된 화면)으로\n"
      "돌아와야 그 행을 완료로 칩니다. 돌아오지 않으면(중복 확인 창, 입력 오류 표시 등)\n"
      "그 행은 오류로 남고 실행이 일시정지됩니다.\n"
      "확인 위치 주변(48 x 48 픽셀)에 입력한 내용이나 오류 표시가 보여야 합니다.</p>");
  tip += where.isEmpty() ? QStringLiteral("<p style='white-space:pre'>확인 위치가 없습니다: 열의 화면 확인을 켜거나 "
                                          "화살표 메뉴의 '확인할 곳 잡기'로 잡으세요.</p>")
                         : QStringLiteral("<p style='white-space:pre'>확인 위치: %1</p>").arg(where.toHtmlEscaped()) +
                               patch_image(patch);
  tip += QStringLiteral("<p style='white-space:pre'>기다리는 시간: %1 (오른쪽 화살표 메뉴에서 바꾸기, 확인할 곳 잡기)</p>")
             .arg(seconds_text(setting.seconds));
  toggle_->setToolTip(tip);
  default_action_->setEnabled(setting.spot.has_value());
}

void RowCheckControl::keep(common::RowCheckSetting setting, const QString& label, const QString& status) {
  if (setting == document_.row_check()) {
    show_setting();
    return;
  }
  host_->keep_row_check(setting, label);
  show_setting();
  host_->update_status(status);
}

void RowCheckControl::toggle() {
  common::RowCheckSetting setting = document_.row_check();
  if (setting.enabled) {
    setting.enabled = false;
    keep(setting, QStringLiteral("행 확인 끄기"), QStringLiteral("행 확인 끔: 행은 마지막 입력을 보내면 완료됩니다"));
    return;
  }
  if (!setting.spot && !default_row_check_spot(document_)) {
    show_setting();
    host_->update_status(QStringLiteral("행 확인: 확인 위치가 없습니다. 열의 화면 확인을 켜거나 화살표 메뉴의 "
                                        "'확인할 곳 잡기'로 먼저 잡으세요"));
    return;
  }
  setting.enabled = true;
  keep(setting, QStringLiteral("행 확인 켜기"),
       QStringLiteral("행 확인 켬: 각 행 뒤 %1이 돌아오기를 최대 %2 기다립니다")
           .arg(spot_text(), seconds_text(setting.seconds)));
}

void RowCheckControl::set_seconds(double seconds) {
  common::RowCheckSetting setting = document_.row_check();
  // A finer time from a profile stays until the box shows another whole number.
  if (std::round(setting.seconds) == seconds) return;
  setting.seconds = seconds;
  keep(setting, QStringLiteral("행 확인 시간"), QStringLiteral("행 확인 시간: %1").arg(seconds_text(seconds)));
}

void RowCheckControl::take_spot() {
  capture_.set_key(host_->capture_key());
  capture_.arm(SPOT_TARGET);
  const QString key_hint =
      capture_.key_taken()
          ? QStringLiteral(" - 클릭 없이 잡으려면 %1 키").arg(QString::fromStdString(automation::key_long_name(capture_.key())))
          : QString();
  host_->update_status(QStringLiteral("행 확인 위치: 확인할 곳(예: 저장 완료 표시)을 클릭하세요%1 (ESC로 취소)").arg(key_hint));
  if (host_->input_backend() != nullptr) {
    // Presses before now are not the cancel.
    (void)host_->input_backend()->get_async_key_state(platform::vk::ESCAPE);
  }
  if (poll_) poll_->deleteLater();
  poll_ = new QTimer(this);
  poll_->setInterval(automation::CAPTURE_POLL_INTERVAL_MS);
  connect(poll_, &QTimer::timeout, this, [this] { poll_capture(); });
  poll_->start();
}

void RowCheckControl::poll_capture() {
  if (!capture_.active()) {
    if (poll_) poll_->stop();
    return;
  }
  if (platform::InputBackend* backend = host_->input_backend()) {
    if (backend->get_async_key_state(platform::vk::ESCAPE) & (platform::KEY_STATE_DOWN | platform::KEY_STATE_PRESSED_SINCE)) {
      cancel_capture();
      return;
    }
  }
  if (capture_.poll(SPOT_TARGET) != automation::CoordinateCapture::Step::Captured) return;
  const auto [x, y] = capture_.position();
  if (poll_) poll_->stop();
  capture_.finish();
  take_spot_at(x, y);
}

void RowCheckControl::cancel_capture() {
  if (poll_) poll_->stop();
  if (!capture_.active()) return;
  capture_.finish();
  host_->update_status(QStringLiteral("행 확인 위치 잡기를 취소했습니다. 확인 위치는 그대로입니다."));
}

void RowCheckControl::take_spot_at(int x, int y) {
  if (capture_.active()) capture_.finish();
  // A spot on Zendri's own window would check Zendri, not the target.
  const qreal scale = window() != nullptr ? window()->devicePixelRatioF() : 1.0;
  if (QApplication::topLevelAt(QPoint(static_cast<int>(x / scale), static_cast<int>(y / scale))) != nullptr) {
    host_->update_status(QStringLiteral("행 확인 위치는 Zendri 창 밖이어야 합니다. 대상 프로그램의 화면을 클릭하세요."));
    return;
  }
  const auto binding = host_->binding_at(x, y);
  QPointer<RowCheckControl> self(this);
  take_screen_patch(host_->screen_reader(), window(), x, y, host_->input_backend(),
                    [self, x, y, binding](std::optional<common::PixelImage> patch) {
                      if (!self) return;
                      if (!patch) {
                        self->host_->update_status(QStringLiteral("행 확인 위치: 화면을 읽을 수 없어 위치를 잡지 못했습니다"));
                        return;
                      }
                      common::RowCheckSetting setting = self->document_.row_check();
                      setting.spot = common::RowCheckSpot{common::format_coordinate_stored(x, y), binding,
                                                          common::encode_patch_text(*patch),
                                                          common::encode_mask_text(*patch)};
                      setting.enabled = true;  // a spot is taken to be used
                      const QString bound =
                          binding ? QStringLiteral(" - 창에 고정: %1")
                                        .arg(QString::fromStdString(common::window_binding_name(*binding)))
                                  : QString();
                      self->keep(setting, QStringLiteral("행 확인 위치"),
                                 QStringLiteral("행 확인 위치: (%1, %2) 주변 화면을 기억했습니다%3").arg(x).arg(y).arg(bound));
                    });
}

void RowCheckControl::use_default_spot() {
  common::RowCheckSetting setting = document_.row_check();
  if (!setting.spot) return;
  setting.spot.reset();
  const auto spot = default_row_check_spot(document_);
  if (!spot) setting.enabled = false;  // nothing left to check
  keep(setting, QStringLiteral("행 확인 위치"),
       spot ? QStringLiteral("행 확인 위치: %1열 위치(화면 확인)를 씁니다").arg(spot->label)
            : QStringLiteral("행 확인 위치를 지웠습니다. 화면 확인을 켠 열이 없어 행 확인을 껐습니다"));
}

}  // namespace zendri::ui
