#include "app/ui/run_control_card.hpp"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/ui/progress_canvas.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

RunControlCard::RunControlCard(QWidget* parent, std::function<void()> on_start, std::function<void()> on_stop) {
  auto [card, body] = make_card(parent, QStringLiteral("실행 제어"));
  card_ = card;
  auto* box = new QVBoxLayout(body);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);

  execute_ = make_action_button(body, QStringLiteral("▶  자동화 시작"), std::move(on_start), Theme::ACCENT,
                                Theme::ACCENT_HOVER);
  stop_ = make_action_button(body, QStringLiteral("■  강제 중단 (ESC)"), std::move(on_stop), Theme::BTN_DISABLED_BG,
                             Theme::BTN_DISABLED_BG);
  box->addSpacing(2);
  box->addWidget(execute_);
  box->addSpacing(4 + 4);
  box->addWidget(stop_);
  box->addSpacing(2);
  show_running(false);

  progress_ = new ProgressCanvas(body);
  progress_->set_fill_right(0);
  progress_->set_text(QStringLiteral("대기 중"));
  progress_->set_text_position(QPoint(0, ProgressCanvas::HEIGHT / 2));
  QObject::connect(progress_, &ProgressCanvas::resized, progress_, [this] { centre_progress_text(); });
  box->addSpacing(10 + 2);
  box->addWidget(progress_);
  box->addSpacing(2);
}

void RunControlCard::show_running(bool running) {
  const ButtonColours disabled{QLatin1String(Theme::BTN_DISABLED_BG), QLatin1String(Theme::BTN_DISABLED_FG),
                               QLatin1String(Theme::BTN_DISABLED_BG), QLatin1String(Theme::BTN_DISABLED_FG),
                               QLatin1String(Theme::BTN_DISABLED_FG)};
  if (running) {
    execute_->setEnabled(false);
    set_button_colours(execute_, disabled);
    stop_->setEnabled(true);
    set_button_colours(stop_, {QLatin1String(Theme::DANGER), QLatin1String(Theme::WHITE),
                               QLatin1String(Theme::DANGER_HOVER), QLatin1String(Theme::WHITE), {}});
  } else {
    execute_->setEnabled(true);
    set_button_colours(execute_, {QLatin1String(Theme::ACCENT), QLatin1String(Theme::WHITE),
                                  QLatin1String(Theme::ACCENT_HOVER), QLatin1String(Theme::WHITE), {}});
    stop_->setEnabled(false);
    set_button_colours(stop_, disabled);
  }
}

void RunControlCard::show_progress(double value, double maximum, const QString& text) {
  int width = progress_->canvas_width();
  if (width <= 1) width = 200;
  double fraction = 0.0;
  if (maximum > 0) fraction = std::clamp(value / maximum, 0.0, 1.0);
  if (!std::isfinite(fraction)) fraction = 0.0;  // a NaN value draws an empty fill
  progress_->set_fill_right(static_cast<int>(width * fraction));
  progress_->set_text(text);
}

void RunControlCard::centre_progress_text() {
  progress_->set_text_position(QPoint(progress_->canvas_width() / 2, ProgressCanvas::HEIGHT / 2));
}

}  // namespace zendri::ui
