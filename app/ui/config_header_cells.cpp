// The cells of the configuration header: how one is made, and when. A build makes
// the cells in view (and a little beyond) at once; the others are made a few at a
// time while the window is idle, or at once as soon as anything asks for one of
// their widgets or they scroll into view. A wide sheet's header thus shows as
// quickly the first time as on later builds, which keep the cells they have.
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/config_header.hpp"
#include "app/ui/header_input.hpp"
#include "app/ui/setting_spinbox.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"
#include "app/ui/window_mark.hpp"

namespace zendri::ui {

namespace {

// How small the text of a header entry may get so that its whole value shows.
constexpr double MIN_FITTED_POINT_SIZE = 6.0;

// How long one idle turn may spend making cells, so that input and painting
// come through between turns.
constexpr qint64 IDLE_BUILD_BUDGET_MS = 4;
// How long after a build the making of the other cells begins: what follows a
// load or a change of shape (the grid's own work, the user's next steps) goes
// first, and builds in quick succession make only what they show.
constexpr int IDLE_BUILD_DELAY_MS = 400;

void mark(QWidget* widget, int column, const char* part) {
  widget->setProperty(HEADER_COLUMN_PROPERTY, column);
  widget->setProperty(HEADER_PART_PROPERTY, QLatin1String(part));
}

}  // namespace

ConfigHeader::HeaderCell ConfigHeader::_create_header_cell(int col) {
  const int row_height = ROW_HEIGHT;
  // Four average characters of the toggles' font, measured once.
  if (_toggle_width == 0) _toggle_width = QFontMetrics(ui_font(8)).horizontalAdvance(QLatin1Char('0')) * 4 + 8;
  const int toggle_width = _toggle_width;
  HeaderCell h;
  auto* cell = new Panel(header_frame, Theme::WHITE);
  h.cell = cell;
  mark(cell, col, "cell");
  cell->installEventFilter(input_);
  auto* rows = new QVBoxLayout(cell);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  const auto make_row = [&](int left, int right) {
    auto* row = new QWidget(cell);
    mark(row, col, "row");
    row->setFixedHeight(row_height);
    row->installEventFilter(input_);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(left, 1, right, 1);
    box->setSpacing(0);
    rows->addWidget(row);
    return std::make_pair(row, box);
  };
  const auto make_toggle = [&](QWidget* parent, const char* part) {
    auto* b = new QPushButton(parent);
    mark(b, col, part);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedWidth(toggle_width);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    b->installEventFilter(input_);
    return b;
  };

  // Row 1: mode toggle, coordinate entry.
  auto [row1, box1] = make_row(2, 2);
  h.mode = make_toggle(row1, "mode");
  connect(h.mode, &QPushButton::clicked, this, [this, col] { toggle_mode(col); });
  auto* entry = new QLineEdit(row1);
  h.entry = entry;
  mark(entry, col, "coord");
  entry->setProperty("normal_bg", QLatin1String(Theme::WHITE));
  entry->setProperty(HIDE_CURSOR_PROPERTY, true);
  entry->setFrame(false);
  entry->setMinimumWidth(0);
  entry->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  entry->installEventFilter(input_);
  keep_text_fitted(entry, MIN_FITTED_POINT_SIZE);
  set_unbound_tooltip(entry, QStringLiteral("이 칸을 누른 다음 대상 프로그램에서 원하는 곳을 클릭하면 그 위치가 잡힙니다.\n"
                                            "Delete 또는 BackSpace로 지웁니다."));
  box1->addSpacing(2);
  box1->addWidget(h.mode);
  box1->addSpacing(2);
  box1->addWidget(entry, 1);
  box1->addSpacing(2);

  // Row 2: event.
  auto [row2, box2] = make_row(4, 4);
  // Shows the start of a long event name with the whole name as tooltip.
  auto* combo = new ElidingComboBox(row2);
  h.combo = combo;
  mark(combo, col, "event");
  combo->setEditable(false);
  // The catalogue's items live in one model shared by every combo box.
  combo->setModel(_event_options_model);
  combo->setMaxVisibleItems(static_cast<int>(event_option_texts().size()));
  // Its width is the cell's (the policy below ignores the size hint), so no size
  // adjust policy is set: changing one builds the box's list popup at once, the
  // costliest part of a new cell, instead of when it first opens.
  combo->setMinimumWidth(0);
  combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  // No focus by the wheel: a box changes by the wheel only once it has the
  // focus, and the wheel over the header otherwise scrolls it.
  combo->setFocusPolicy(Qt::StrongFocus);
  connect(combo, &QComboBox::activated, this,
          [this, col, combo](int index) { on_event_change(col, combo->itemText(index)); });
  combo->installEventFilter(input_);
  box2->addWidget(combo, 1);

  // Row 3: repeat toggle, repeat count, increment toggle.
  auto [row3, box3] = make_row(2, 2);
  h.repeat = make_toggle(row3, "repeat");
  h.repeat->setToolTip(QStringLiteral("반복: 켜면 행마다 이 열의 이벤트를 옆 칸의 횟수만큼 되풀이합니다 (증가와 함께 켤 수 없음)."));
  connect(h.repeat, &QPushButton::clicked, this, [this, col] { toggle_repeat_mode(col); });
  auto* count = new SettingSpinBox(row3, profiles::REPEAT_COUNT_MIN, profiles::REPEAT_COUNT_MAX, 1, 0);
  h.count = count;
  mark(count, col, "repeat_count");
  count->setToolTip(QStringLiteral("반복 횟수 (1-9999)"));
  count->setMinimumWidth(0);
  count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  count->setFocusPolicy(Qt::StrongFocus);
  connect(count, &SettingSpinBox::focus_lost, this, [this, col, count](bool within_window) {
    on_repeat_count_change(col, count->text_value(), within_window);
  });
  count->installEventFilter(input_);
  count->line_edit()->installEventFilter(input_);
  mark(count->line_edit(), col, "repeat_count_text");
  keep_text_fitted(count->line_edit(), MIN_FITTED_POINT_SIZE);
  h.increment = make_toggle(row3, "increment");
  h.increment->setToolTip(QStringLiteral("증가: 켜면 n행에서 이 열의 이벤트를 n번 실행합니다 (1행 1번, 5행 5번). "
                                         "반복과 함께 켤 수 없음."));
  connect(h.increment, &QPushButton::clicked, this, [this, col] { toggle_increment_mode(col); });
  box3->addSpacing(2);
  box3->addWidget(h.repeat);
  box3->addSpacing(2);
  box3->addWidget(count, 1);
  box3->addSpacing(2);
  box3->addWidget(h.increment);
  box3->addSpacing(2);

  // Row 4: delay.
  auto [row4, box4] = make_row(4, 4);
  auto* delay = new SettingSpinBox(row4, profiles::DELAY_MIN_SECONDS, profiles::DELAY_MAX_SECONDS, 0.1, 1);
  h.delay = delay;
  mark(delay, col, "delay");
  delay->setToolTip(QStringLiteral("이 열의 이벤트 뒤에 기다릴 시간 (초)"));
  delay->setMinimumWidth(0);
  delay->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  delay->setFocusPolicy(Qt::StrongFocus);
  connect(delay, &SettingSpinBox::focus_lost, this,
          [this, col, delay](bool within_window) { on_delay_change(col, delay->text_value(), within_window); });
  delay->installEventFilter(input_);
  delay->line_edit()->installEventFilter(input_);
  mark(delay->line_edit(), col, "delay_text");
  keep_text_fitted(delay->line_edit(), MIN_FITTED_POINT_SIZE);
  _add_screen_check_widgets(h, col, row4, box4, toggle_width);
  box4->addWidget(delay, 1);
  return h;
}

int ConfigHeader::made_cell_count() const {
  return static_cast<int>(std::count_if(_header_cells.begin(), _header_cells.end(),
                                        [](const HeaderCell& h) { return h.cell != nullptr; }));
}

std::pair<int, int> ConfigHeader::_view_span() const {
  // The clipping area's width once it is laid out; before the window shows, the
  // window's width, which is never less.
  int view = header_scroll_container != nullptr && header_scroll_container->isVisible()
                 ? header_scroll_container->width()
                 : 0;
  if (view <= 0 && outer_ != nullptr) view = outer_->window()->width();
  const int slack = std::max(view / 2, 1);
  return {_header_scroll_offset - slack, _header_scroll_offset + view + slack};
}

int ConfigHeader::_cell_width(int column) const {
  const auto i = static_cast<size_t>(column - 1);
  if (i < _cell_widths.size() && _cell_widths[i] > 0) return _cell_widths[i];
  return document_.column_width(column);
}

void ConfigHeader::_ensure_cell(int column) {
  if (column < 1 || column > _built_columns || column > static_cast<int>(_header_cells.size())) return;
  HeaderCell& h = _header_cells[static_cast<size_t>(column - 1)];
  if (h.cell != nullptr) return;
  int x = 0;
  for (int c = 1; c < column; ++c) x += _cell_width(c);
  h = _create_header_cell(column);
  const profiles::ColumnConfig* found = document_.column_configs().find(column);
  _reset_header_cell(h, found != nullptr ? *found : profiles::ColumnConfig{}, x, _cell_width(column));
  // Made into a strip already on screen: shown by hand.
  if (!header_frame->isHidden()) h.cell->show();
}

void ConfigHeader::_build_cells_in_view() {
  if (_built_columns == 0) return;
  const auto [left, right] = _view_span();
  int x = 0;
  for (int col = 1; col <= _built_columns && col <= static_cast<int>(_header_cells.size()) && x < right; ++col) {
    const int width = _cell_width(col);
    if (x + width > left) _ensure_cell(col);
    x += width;
  }
}

void ConfigHeader::_build_cells_later(bool after_build) {
  if (_cell_builder == nullptr) {
    _cell_builder = new QTimer(this);
    _cell_builder->setSingleShot(true);
    connect(_cell_builder, &QTimer::timeout, this, &ConfigHeader::_build_some_cells);
  }
  const bool missing = std::any_of(_header_cells.begin(), _header_cells.end(),
                                   [](const HeaderCell& h) { return h.cell == nullptr; });
  if (missing) {
    _cell_builder->start(after_build ? IDLE_BUILD_DELAY_MS : 0);
  } else {
    _cell_builder->stop();
  }
}

void ConfigHeader::_build_some_cells() {
  QElapsedTimer spent;
  spent.start();
  for (int col = 1; col <= _built_columns && col <= static_cast<int>(_header_cells.size()); ++col) {
    if (_header_cells[static_cast<size_t>(col - 1)].cell != nullptr) continue;
    _ensure_cell(col);
    if (spent.elapsed() >= IDLE_BUILD_BUDGET_MS) {
      _build_cells_later(false);
      return;
    }
  }
}

}  // namespace zendri::ui
