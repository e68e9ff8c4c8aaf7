#include "app/ui/run_control_card.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/automation/run_launch.hpp"
#include "app/ui/progress_canvas.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

QString pause_text(const QString& key) { return QStringLiteral("‖  일시정지 (%1)").arg(key); }
QString go_on_text(const QString& key) { return QStringLiteral("▶  계속 (%1)").arg(key); }

const ButtonColours& disabled_colours() {
  static const ButtonColours colours{QLatin1String(Theme::BTN_DISABLED_BG), QLatin1String(Theme::BTN_DISABLED_FG),
                                     QLatin1String(Theme::BTN_DISABLED_BG), QLatin1String(Theme::BTN_DISABLED_FG),
                                     QLatin1String(Theme::BTN_DISABLED_FG)};
  return colours;
}

}  // namespace

RunControlCard::RunControlCard(QWidget* parent) {
  auto [card, body] = make_card(parent, QStringLiteral("실행 제어"));
  card_ = card;
  auto* box = new QVBoxLayout(body);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);

  execute_ = make_action_button(body, QStringLiteral("▶  자동화 시작"),
                                [this] { if (commands_.start) commands_.start(); }, Theme::ACCENT,
                                Theme::ACCENT_HOVER);
  execute_->setObjectName(QStringLiteral("execute_button"));
  box->addWidget(execute_);

  // The offers to run chosen rows, side by side.
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  const auto offer = [body, row](const QString& text, const char* name, std::function<void()> command) {
    auto* button = new QPushButton(text, body);
    button->setObjectName(QLatin1String(name));
    button->setProperty(ROLE_PROPERTY, QLatin1String(ROLE_TOOL));
    button->setFont(ui_font(9));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QPushButton { padding-top: 3px; padding-bottom: 3px; }"));
    QObject::connect(button, &QPushButton::clicked, button, [command = std::move(command)] { command(); });
    row->addWidget(button, 1);
    return button;
  };
  resume_ = offer(QStringLiteral("이어서 실행"), "resume_button", [this] { if (commands_.resume) commands_.resume(); });
  failed_ = offer(QStringLiteral("오류 행만"), "failed_rows_button",
                  [this] { if (commands_.failed_rows) commands_.failed_rows(); });
  selected_ = offer(QStringLiteral("선택 행만"), "selected_rows_button",
                    [this] { if (commands_.selected_rows) commands_.selected_rows(); });
  selected_->setToolTip(QStringLiteral("행 번호를 눌러 선택한 행만 실행합니다"));
  box->addSpacing(4);
  box->addLayout(row);

  stop_ = make_action_button(body, QStringLiteral("■  강제 중단 (ESC)"), [this] { if (commands_.stop) commands_.stop(); },
                             Theme::BTN_DISABLED_BG, Theme::BTN_DISABLED_BG);
  stop_->setObjectName(QStringLiteral("stop_button"));
  box->addSpacing(4);
  box->addWidget(stop_);

  pause_ = make_action_button(body, pause_text(pause_key_name_), [this] { if (commands_.pause) commands_.pause(); },
                              Theme::BTN_DISABLED_BG, Theme::BTN_DISABLED_BG);
  pause_->setObjectName(QStringLiteral("pause_button"));
  box->addSpacing(4);
  box->addWidget(pause_);
  show_running(false);
  show_pause(false, false);

  progress_ = new ProgressCanvas(body);
  progress_->set_fill_right(0);
  progress_->set_text(QStringLiteral("대기 중"));
  progress_->set_text_position(QPoint(0, ProgressCanvas::HEIGHT / 2));
  QObject::connect(progress_, &ProgressCanvas::resized, progress_, [this] { centre_progress_text(); });
  box->addSpacing(6);
  box->addWidget(progress_);
}

void RunControlCard::set_commands(Commands commands) { commands_ = std::move(commands); }

void RunControlCard::show_running(bool running) {
  if (running) {
    execute_->setEnabled(false);
    set_button_colours(execute_, disabled_colours());
    stop_->setEnabled(true);
    set_button_colours(stop_, {QLatin1String(Theme::DANGER), QLatin1String(Theme::WHITE),
                               QLatin1String(Theme::DANGER_HOVER), QLatin1String(Theme::WHITE), {}});
  } else {
    execute_->setEnabled(true);
    set_button_colours(execute_, {QLatin1String(Theme::ACCENT), QLatin1String(Theme::WHITE),
                                  QLatin1String(Theme::ACCENT_HOVER), QLatin1String(Theme::WHITE), {}});
    stop_->setEnabled(false);
    set_button_colours(stop_, disabled_colours());
  }
}

void RunControlCard::set_pause_key_name(const QString& name) {
  pause_key_name_ = name;
  show_pause(shown_running_, shown_pause_asked_);
}

void RunControlCard::show_pause(bool running, bool pause_asked) {
  pause_->setEnabled(running);
  shown_running_ = running;
  shown_pause_asked_ = pause_asked;
  pause_->setText(running && pause_asked ? go_on_text(pause_key_name_) : pause_text(pause_key_name_));
  if (!running) {
    set_button_colours(pause_, disabled_colours());
  } else if (pause_asked) {
    set_button_colours(pause_, {QLatin1String(Theme::ACCENT), QLatin1String(Theme::WHITE),
                                QLatin1String(Theme::ACCENT_HOVER), QLatin1String(Theme::WHITE), {}});
  } else {
    set_button_colours(pause_, {QLatin1String(Theme::PAUSE_BG), QLatin1String(Theme::WHITE),
                                QLatin1String(Theme::PAUSE_HOVER), QLatin1String(Theme::WHITE), {}});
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
