// The header's "화면 확인" controls: the toggle that turns a column's screen check
// on (taking the patch around its position) and off, the button that takes the
// patch again, and the tooltip that shows the patch.
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSizePolicy>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "app/common/utils.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/header_input.hpp"
#include "app/ui/header_host.hpp"
#include "app/ui/screen_patch_grab.hpp"
#include "app/ui/theme.hpp"

namespace zendri::ui {

namespace {

// The toggle's text: the column is narrow (the delay beside it must keep room for
// every legal value); its tooltip and the status line name it in full.
const QString kScreenCheck = QStringLiteral("화면");

// The retake button's "↻", drawn rather than typed: few fonts hold that arrow, and
// a character the font lacks sends the font matcher through every installed family
// when the header is first laid out (a third of a second at start-up under Wine,
// and a missing-glyph box where no family has it). The same picture in both button
// states; its colour is the toggle's text colour.
constexpr int kRetakeIconSide = 10;

QIcon draw_retake_icon(bool on, qreal dpr) {
  QPixmap pixmap(static_cast<int>(std::ceil(kRetakeIconSide * dpr)), static_cast<int>(std::ceil(kRetakeIconSide * dpr)));
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = theme_color(on ? Theme::TOGGLE_ON_FG : Theme::TOGGLE_OFF_FG);
  // An open circle going clockwise from just right of the top to just left of
  // it, the arrowhead at the end pointing on round.
  const QRectF ring(1.5, 1.5, kRetakeIconSide - 3.0, kRetakeIconSide - 3.0);
  constexpr double kStart = 70.0;   // degrees, counter-clockwise from three o'clock
  constexpr double kSpan = -290.0;  // clockwise
  painter.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::FlatCap));
  painter.drawArc(ring, static_cast<int>(kStart * 16), static_cast<int>(kSpan * 16));
  const double end = (kStart + kSpan) * std::numbers::pi / 180.0;
  const double radius = ring.width() / 2.0;
  const QPointF tip_base = ring.center() + QPointF(radius * std::cos(end), -radius * std::sin(end));
  const QPointF ahead(std::sin(end), std::cos(end));  // clockwise along the circle
  const QPointF outward(std::cos(end), -std::sin(end));
  constexpr double kHead = 2.6;
  QPainterPath head;
  head.moveTo(tip_base + ahead * kHead);
  head.lineTo(tip_base + outward * kHead);
  head.lineTo(tip_base - outward * kHead);
  head.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(head);
  painter.end();
  QIcon icon;
  icon.addPixmap(pixmap, QIcon::Normal);
  icon.addPixmap(pixmap, QIcon::Disabled);
  return icon;
}

// Drawn once per state and display scale (the header shows it in every column).
const QIcon& retake_icon(bool on, qreal device_pixel_ratio) {
  static std::map<std::pair<bool, qreal>, QIcon> drawn;
  const qreal dpr = std::max<qreal>(1.0, device_pixel_ratio);
  auto it = drawn.find({on, dpr});
  if (it == drawn.end()) it = drawn.emplace(std::make_pair(on, dpr), draw_retake_icon(on, dpr)).first;
  return it->second;
}

void mark_part(QWidget* widget, int column, const char* part) {
  widget->setProperty(HEADER_COLUMN_PROPERTY, column);
  widget->setProperty(HEADER_PART_PROPERTY, QLatin1String(part));
}

}  // namespace

void ConfigHeader::_add_screen_check_widgets(HeaderCell& h, int col, QWidget* row, QHBoxLayout* box,
                                             int toggle_width) {
  const auto make = [&](const char* part) {
    auto* b = new QPushButton(row);
    mark_part(b, col, part);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    b->installEventFilter(input_);
    return b;
  };
  h.screen = make("screen_check");
  h.screen->setFixedWidth(std::max(toggle_width, QFontMetrics(ui_font(8)).horizontalAdvance(kScreenCheck) + 6));
  connect(h.screen, &QPushButton::clicked, this, [this, col] { toggle_screen_check(col); });
  h.retake = make("screen_retake");
  h.retake->setFixedWidth(14);
  h.retake->setIconSize(QSize(kRetakeIconSide, kRetakeIconSide));
  h.retake->setToolTip(QStringLiteral("화면 확인 이미지를 지금 화면에서 다시 가져옵니다"));
  connect(h.retake, &QPushButton::clicked, this, [this, col] { retake_screen_check(col); });
  box->addWidget(h.screen);
  box->addWidget(h.retake);
  box->addSpacing(2);
}

void ConfigHeader::_show_screen_check(const HeaderCell& h, const profiles::ColumnConfig& config) {
  if (h.screen == nullptr) return;
  const bool on = !config.screen_patch.empty();
  style_toggle(h.screen, on, kScreenCheck);
  style_toggle(h.retake, on, QString());
  h.retake->setIcon(retake_icon(on, h.retake->devicePixelRatioF()));
  h.retake->setEnabled(on);
  h.screen->setEnabled(config.mode != "input");
  const QString tip = on ? screen_patch_tooltip(config.screen_patch, config.screen_patch_mask)
                         : QStringLiteral("화면 확인: 켜면 지금 이 열의 좌표 주변 화면을 기억하고,\n"
                                          "실행할 때 그 모양이 보일 때까지 기다렸다가 실행합니다");
  h.screen->setToolTip(tip);
  if (h.cell) h.cell->setToolTip(on ? tip : QString());
}

// Only the check's own widgets: the coordinate entry keeps the text it shows.
void ConfigHeader::_show_screen_check_of(int column) {
  const HeaderCell* h = cell_of(column);
  const profiles::ColumnConfig* config = document_.column_configs().find(column);
  if (h != nullptr && config != nullptr) _show_screen_check(*h, *config);
}

QPushButton* ConfigHeader::screen_button(int column) const {
  const HeaderCell* h = cell_of(column);
  return h != nullptr ? h->screen : nullptr;
}

QPushButton* ConfigHeader::retake_button(int column) const {
  const HeaderCell* h = cell_of(column);
  return h != nullptr ? h->retake : nullptr;
}

void ConfigHeader::toggle_screen_check(int column) {
  const profiles::ColumnConfig* config = document_.column_configs().find(column);
  const QString label = get_column_label(column);
  if (config != nullptr && !config->screen_patch.empty()) {
    edit_records({column}, label + QStringLiteral("열 화면 확인 끄기"), [&] {
      document_.column_configs()[column].screen_patch.clear();
      document_.column_configs()[column].screen_patch_mask.clear();
      _show_screen_check_of(column);
    });
    host_.update_status(label + QStringLiteral("열 화면 확인 끔"));
    return;
  }
  _take_screen_patch(column, label + QStringLiteral("열 화면 확인"));
}

void ConfigHeader::retake_screen_check(int column) {
  _take_screen_patch(column, get_column_label(column) + QStringLiteral("열 화면 확인 다시 가져오기"));
}

void ConfigHeader::_take_screen_patch(int column, const QString& label) {
  const profiles::ColumnConfig* config = document_.column_configs().find(column);
  const QString col = get_column_label(column);
  if (config == nullptr || config->mode == "input") {
    host_.update_status(col + QStringLiteral("열: 화면 확인은 좌표 모드에서만 쓸 수 있습니다"));
    return;
  }
  const auto point = common::parse_coordinate_pair(config->coordinates);
  if (!point) {
    host_.update_status(col + QStringLiteral("열: 화면 확인 전에 좌표를 먼저 지정하세요"));
    return;
  }
  const std::string coordinates = config->coordinates;
  QWidget* window = outer_ != nullptr ? outer_->window() : nullptr;
  QPointer<ConfigHeader> self(this);
  take_screen_patch(host_.screen_reader(), window, point->first, point->second, host_.input_backend(),
                    [self, column, label, col, coordinates](std::optional<common::PixelImage> patch) {
                      if (!self) return;
                      ConfigHeader& header = *self;
                      profiles::ColumnConfig* now = header.document_.column_configs().find(column);
                      // The column changed its position (or went) meanwhile: nothing to keep.
                      if (now == nullptr || now->coordinates != coordinates) return;
                      if (!patch) {
                        header.host_.update_status(col + QStringLiteral("열: 화면을 읽을 수 없어 화면 확인을 켜지 못했습니다"));
                        return;
                      }
                      const std::string text = common::encode_patch_text(*patch);
                      const std::string mask = common::encode_mask_text(*patch);
                      header.edit_records({column}, label, [&] {
                        header.document_.column_configs()[column].screen_patch = text;
                        header.document_.column_configs()[column].screen_patch_mask = mask;
                        header._show_screen_check_of(column);
                      });
                      header.host_.update_status(col + QStringLiteral("열 화면 확인: 지금 좌표 주변 화면을 기억했습니다"));
                    });
}

}  // namespace zendri::ui
