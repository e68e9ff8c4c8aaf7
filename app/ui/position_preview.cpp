// "위치 보기": the positions of the profile over the screens, and their bar.
#include "app/ui/position_preview.hpp"

#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "app/automation/window_target.hpp"
#include "app/common/constants.hpp"
#include "app/common/utils.hpp"
#include "app/platform/input_backend.hpp"
#include "app/platform/window_system.hpp"
#include "app/ui/capture_bar.hpp"

namespace zendri::ui {

namespace {
QString to_q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

PositionPreview::PositionPreview(const editor::EditorDocument& document, const UiPlatform& platform,
                                 PositionPreviewHost& host, QObject* parent)
    : QObject(parent), document_(document), platform_(platform), host_(host) {}

std::vector<PositionMarker> PositionPreview::markers(QStringList* off_screen) const {
  std::vector<PositionMarker> markers;
  platform::WindowSystem* windows =
      platform_.windows;
  std::vector<platform::ScreenRect> screens;
  if (windows != nullptr) screens = windows->screens();
  const auto add = [&](const QString& name, const QString& event, const std::string& stored,
                       const std::optional<common::WindowBinding>& binding) {
    const auto xy = common::parse_coordinate_pair(stored);
    if (!xy) return;
    PositionMarker m;
    m.label = event.isEmpty() ? name : name + QLatin1Char(' ') + event;
    m.point = QPoint(xy->first, xy->second);
    if (binding && windows != nullptr) {
      m.bound = true;
      const auto target = automation::locate_window_target(*windows, *binding, 0, false);
      if (target.window != 0 && target.state != automation::WindowTarget::State::Missing) {
        m.point = QPoint(target.point.first, target.point.second);
      } else {
        m.missing = true;
        m.label += QStringLiteral(" (창 없음)");
      }
    }
    const platform::ScreenPoint p{m.point.x(), m.point.y()};
    const bool shown = screens.empty() || std::any_of(screens.begin(), screens.end(),
                                                      [&](const platform::ScreenRect& s) { return s.contains(p); });
    if (!shown) {
      if (off_screen != nullptr) off_screen->append(QStringLiteral("%1 (%2, %3)").arg(name).arg(p.first).arg(p.second));
      return;
    }
    markers.push_back(std::move(m));
  };
  if (!document_.start_coordinate().empty()) {
    add(QStringLiteral("시작"), to_q(common::normalize_event_name(document_.start_event())),
        document_.start_coordinate(), document_.start_window());
  }
  for (int col = 1; col <= document_.max_cols(); ++col) {
    const profiles::ColumnConfig* config = document_.column_configs().find(col);
    if (config == nullptr || config->mode == "input" || config->coordinates.empty()) continue;
    add(host_.column_label(col), to_q(common::normalize_event_name(config->event)), config->coordinates, config->window);
  }
  return markers;
}

void PositionPreview::toggle() {
  if (showing()) {
    hide();
    return;
  }
  QStringList off_screen;
  auto shown = markers(&off_screen);
  const auto count = shown.size();
  if (overlay_ == nullptr) {
    overlay_ = new PositionOverlay();  // a window of its own, ended with ours
    connect(this, &QObject::destroyed, overlay_.data(), &QObject::deleteLater);
  }
  overlay_->show_markers(std::move(shown));
  if (button_ != nullptr) button_->setChecked(true);
  // Its way to close stays in front of every window (the button may be behind one).
  if (bar_ == nullptr) {
    bar_ = new CaptureBar();
    bar_->setWindowTitle(QStringLiteral("Zendri 위치 보기"));
    connect(this, &QObject::destroyed, bar_.data(), &QObject::deleteLater);
    connect(bar_.data(), &CaptureBar::cancelled, this, &PositionPreview::hide);
  }
  bar_->show_text(QStringLiteral("위치 보기: %1개 표시").arg(count),
                          QStringLiteral("표시는 각 위치를 둘러쌀 뿐 가리지 않습니다. ESC(어느 창에서든)나 닫기로 닫습니다."),
                          off_screen.isEmpty() ? QString() : QStringLiteral("화면 밖: ") + off_screen.join(QStringLiteral(", ")),
                          false, QStringLiteral("닫기 (ESC)"));
  // ESC closes it whichever program has the focus.
  if (esc_job_ == nullptr) {
    esc_job_ = new QTimer(this);
    esc_job_->setInterval(ESC_POLL_MS);
    connect(esc_job_, &QTimer::timeout, this, [this] {
      if (platform_.input == nullptr) return;
      try {
        if (platform_.input->get_async_key_state(platform::vk::ESCAPE) &
            (platform::KEY_STATE_DOWN | platform::KEY_STATE_PRESSED_SINCE)) {
          hide();
        }
      } catch (...) {
        // No key state: the button still closes it.
      }
    });
  }
  if (platform_.input != nullptr) {
    try {
      (void)platform_.input->get_async_key_state(platform::vk::ESCAPE);  // older presses
    } catch (...) {
    }
  }
  esc_job_->start();
  QString text = QStringLiteral("위치 보기: %1개 표시 (다시 누르거나 ESC로 닫기)").arg(count);
  if (!off_screen.isEmpty()) text += QStringLiteral(" - 화면 밖: ") + off_screen.join(QStringLiteral(", "));
  host_.update_status(text);
}

void PositionPreview::hide() {
  if (esc_job_ != nullptr) esc_job_->stop();
  if (overlay_ != nullptr) overlay_->hide();
  if (bar_ != nullptr) bar_->hide();
  if (button_ != nullptr) button_->setChecked(false);
}

}  // namespace zendri::ui
