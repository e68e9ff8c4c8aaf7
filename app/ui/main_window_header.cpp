// The configuration header above the grid: one cell of widgets per grid column
// (mode and coordinate, event, repeat and increment with the count, delay), built
// from the column records only; the commit handlers, Tab navigation between the
// cells, clearing coordinates and events, and the syncs back into the records.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <numeric>

#include "app/common/utils.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/header_input.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/setting_spinbox.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

std::string to_std(const QString& text) { return text.toStdString(); }
QString to_q(const std::string& text) { return QString::fromStdString(text); }

constexpr int INDEX_STRIP_DEFAULT_WIDTH = 50;
// How small the text of a header entry may get so that its whole value shows.
constexpr double MIN_FITTED_POINT_SIZE = 6.0;

// The look of the coordinate entries, set once on the header strip: the entries
// only switch a property, which is far cheaper than a style sheet each.
QString header_style_sheet() {
  return QStringLiteral(
             "QLineEdit[zendriPart=\"coord\"] { background: %1; color: %2; border: 1px solid %3; padding: 0px 1px;"
             " selection-background-color: %4; selection-color: %2; }"
             "QLineEdit[zendriPart=\"coord\"]:focus { border-color: %5; }"
             "QLineEdit[zendriPart=\"coord\"][zendriLook=\"capture\"] { background: %6; }"
             "QLineEdit[zendriPart=\"coord\"]:disabled { background: %7; color: %8; }"
             // The repeat count sits between two toggles: slim arrows leave its
             // text room for four digits.
             "QAbstractSpinBox[zendriPart=\"repeat_count\"] { padding: 1px; }"
             "QAbstractSpinBox[zendriPart=\"repeat_count\"]::up-button,"
             " QAbstractSpinBox[zendriPart=\"repeat_count\"]::down-button { width: 10px; }")
      .arg(QLatin1String(Theme::WHITE), QLatin1String(Theme::TEXT), QLatin1String(Theme::BORDER),
           QLatin1String(Theme::ACCENT_SOFT), QLatin1String(Theme::ACCENT), QLatin1String(Theme::CAPTURE_BG),
           QLatin1String(Theme::DISABLED_BG), QLatin1String(Theme::TEXT_FAINT)) +
         QStringLiteral(
             "QPushButton[zendriToggle] { font-size: 8pt; font-weight: normal; border: none; padding: 0px; }"
             "QPushButton[zendriToggle=\"on\"] { background: %1; color: %2; }"
             "QPushButton[zendriToggle=\"on\"]:pressed { background: %3; color: %2; }"
             "QPushButton[zendriToggle=\"off\"] { background: %4; color: %5; }"
             "QPushButton[zendriToggle=\"off\"]:pressed { background: %6; color: %5; }")
             .arg(QLatin1String(Theme::TOGGLE_ON_BG), QLatin1String(Theme::TOGGLE_ON_FG),
                  QLatin1String(Theme::ACCENT_HOVER), QLatin1String(Theme::TOGGLE_OFF_BG),
                  QLatin1String(Theme::TOGGLE_OFF_FG), QLatin1String(Theme::ACCENT_SOFT));
}

void mark(QWidget* widget, int column, const char* part) {
  widget->setProperty(HEADER_COLUMN_PROPERTY, column);
  widget->setProperty(HEADER_PART_PROPERTY, QLatin1String(part));
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up

void SpreadsheetApp::_init_run_flow() {
  _header_input = new HeaderInput(this);
  // Capture reads the pointer and the buttons through the runs' input backend.
  if (automation_engine) _capture.set_backend(&automation_engine->controller().backend());
  header_frame->setStyleSheet(header_style_sheet());
  header_frame->setFont(ui_font(9));
  // Wheel turns anywhere over the header end here unless a box took them.
  header_outer_frame->setProperty(HEADER_PART_PROPERTY, QLatin1String("area"));
  header_outer_frame->installEventFilter(_header_input);

  // The start coordinate and start event of the toolbar.
  start_coord_entry->setProperty(HEADER_PART_PROPERTY, QLatin1String("start_coord"));
  start_coord_entry->installEventFilter(_header_input);
  _start_entry_style = start_coord_entry->styleSheet();
  connect(start_event_combo, &QComboBox::activated, this,
          [this](int index) { on_start_event_change(start_event_combo->itemText(index)); });

  // Commands of the buttons this part owns.
  connect(execute_button, &QPushButton::clicked, this, &SpreadsheetApp::execute_automation);
  connect(clear_coordinates_button, &QPushButton::clicked, this, &SpreadsheetApp::clear_all_coordinates);
}

QString SpreadsheetApp::get_column_label(int column) {
  auto it = _column_label_cache.find(column);
  if (it == _column_label_cache.end()) {
    it = _column_label_cache.emplace(column, to_q(profiles::column_letters(column))).first;
  }
  return it->second;
}

// ---------------------------------------------------------------------------
// Header build

void SpreadsheetApp::_setup_config_headers() {
  if (header_frame == nullptr || header_index_frame == nullptr) return;
  // Built while hidden and shown once at the end: one show pass instead of one
  // per widget.
  header_frame->hide();
  // 1. A header widget holding the focus lets go first, so that what was typed
  //    into it is committed as when it loses the focus any other way. The row
  //    labels go; the maps start empty.
  if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && header_frame->isAncestorOf(focused)) {
    focused->clearFocus();
  }
  for (QWidget* child : header_index_frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    child->hide();
    child->deleteLater();
  }
  coord_entries.clear();
  mode_buttons.clear();
  event_combos.clear();
  repeat_buttons.clear();
  repeat_spinboxes.clear();
  increment_buttons.clear();
  delay_spinboxes.clear();
  column_containers.clear();

  // 2. Index strip.
  if (sheet != nullptr) _header_index_width = sheet->row_index_width();
  const int index_width = _header_index_width > 0 ? _header_index_width : INDEX_STRIP_DEFAULT_WIDTH;
  header_index_frame->setFixedSize(index_width, config_header_height);
  const std::vector<int> widths = _get_sheet_column_widths();

  // 3. Row labels.
  const int row_height = std::max(config_header_row_height, config_header_height / 4);
  const char* names[] = {"모드", "이벤트", "반복", "시간"};
  for (int r = 0; r < 4; ++r) {
    QLabel* label = make_label(header_index_frame, QString::fromUtf8(names[r]), 9, true, Theme::TEXT_MUTED);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, r * row_height, index_width, row_height);
    label->show();
  }

  // 4. One cell per column. Cells of columns that no longer exist go; the others
  //    are kept and every value they show is set again from the column records
  //    (never from what the widgets held), which is far cheaper than making
  //    thousands of widgets anew for a wide sheet.
  if (_event_options_model == nullptr) {
    _event_options_model = new QStandardItemModel(this);
    for (const QString& option : event_options) _event_options_model->appendRow(new QStandardItem(option));
  }
  while (static_cast<int>(_header_cells.size()) > max_cols) {
    if (QWidget* cell = _header_cells.back().cell) {
      cell->hide();
      cell->deleteLater();
    }
    _header_cells.pop_back();
  }
  int x = 0;
  for (int col = 1; col <= max_cols; ++col) {
    if (static_cast<int>(_header_cells.size()) < col) _header_cells.push_back(_create_header_cell(col, row_height));
    const int width = widths[static_cast<size_t>(col - 1)];
    const profiles::ColumnConfig* found = column_configs.find(col);
    _reset_header_cell(_header_cells[static_cast<size_t>(col - 1)], found != nullptr ? *found : profiles::ColumnConfig{},
                       x, width);
    const HeaderCell& h = _header_cells[static_cast<size_t>(col - 1)];
    coord_entries[col] = h.entry;
    mode_buttons[col] = h.mode;
    event_combos[col] = h.combo;
    repeat_buttons[col] = h.repeat;
    repeat_spinboxes[col] = h.count;
    increment_buttons[col] = h.increment;
    delay_spinboxes[col] = h.delay;
    column_containers[col] = h.cell;
    x += width;
  }

  // 5. The strip holds every cell.
  header_frame->resize(x, config_header_height);
  _place_header_strip(_header_scroll_offset);
  header_frame->show();

  // 6. Widths again once the new cells are laid out.
  QTimer::singleShot(50, this, [this] {
    if (sheet != nullptr) {
      sync_header_widths();
    } else {
      _sync_header_geometry();
    }
  });
}

SpreadsheetApp::HeaderCell SpreadsheetApp::_create_header_cell(int col, int row_height) {
  const QFont toggle_font = ui_font(8);
  const int toggle_width = QFontMetrics(toggle_font).horizontalAdvance(QLatin1Char('0')) * 4 + 8;
  HeaderCell h;
  auto* cell = new Panel(header_frame, Theme::WHITE);
  h.cell = cell;
  mark(cell, col, "cell");
  cell->installEventFilter(_header_input);
  auto* rows = new QVBoxLayout(cell);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  const auto make_row = [&](int left, int right) {
    auto* row = new QWidget(cell);
    mark(row, col, "row");
    row->setFixedHeight(row_height);
    row->installEventFilter(_header_input);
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
    b->installEventFilter(_header_input);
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
  entry->installEventFilter(_header_input);
  keep_text_fitted(entry, MIN_FITTED_POINT_SIZE);
  box1->addSpacing(2);
  box1->addWidget(h.mode);
  box1->addSpacing(2);
  box1->addWidget(entry, 1);
  box1->addSpacing(2);

  // Row 2: event.
  auto [row2, box2] = make_row(4, 4);
  auto* combo = new QComboBox(row2);
  h.combo = combo;
  mark(combo, col, "event");
  combo->setEditable(false);
  // The catalogue's items live in one model shared by every combo box.
  combo->setModel(_event_options_model);
  combo->setMaxVisibleItems(static_cast<int>(event_options.size()));
  combo->setMinimumWidth(0);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(1);
  combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  // No focus by the wheel: a box changes by the wheel only once it has the
  // focus, and the wheel over the header otherwise scrolls it.
  combo->setFocusPolicy(Qt::StrongFocus);
  connect(combo, &QComboBox::activated, this,
          [this, col, combo](int index) { on_event_change(col, combo->itemText(index)); });
  combo->installEventFilter(_header_input);
  box2->addWidget(combo, 1);

  // Row 3: repeat toggle, repeat count, increment toggle.
  auto [row3, box3] = make_row(2, 2);
  h.repeat = make_toggle(row3, "repeat");
  connect(h.repeat, &QPushButton::clicked, this, [this, col] { toggle_repeat_mode(col); });
  auto* count = new SettingSpinBox(row3, profiles::REPEAT_COUNT_MIN, profiles::REPEAT_COUNT_MAX, 1, 0);
  h.count = count;
  mark(count, col, "repeat_count");
  count->setMinimumWidth(0);
  count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  count->setFocusPolicy(Qt::StrongFocus);
  connect(count, &SettingSpinBox::focus_lost, this, [this, col, count](bool within_window) {
    on_repeat_count_change(col, count->text_value(), within_window);
  });
  count->installEventFilter(_header_input);
  count->line_edit()->installEventFilter(_header_input);
  mark(count->line_edit(), col, "repeat_count_text");
  keep_text_fitted(count->line_edit(), MIN_FITTED_POINT_SIZE);
  h.increment = make_toggle(row3, "increment");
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
  delay->setMinimumWidth(0);
  delay->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  delay->setFocusPolicy(Qt::StrongFocus);
  connect(delay, &SettingSpinBox::focus_lost, this,
          [this, col, delay](bool within_window) { on_delay_change(col, delay->text_value(), within_window); });
  delay->installEventFilter(_header_input);
  delay->line_edit()->installEventFilter(_header_input);
  mark(delay->line_edit(), col, "delay_text");
  keep_text_fitted(delay->line_edit(), MIN_FITTED_POINT_SIZE);
  box4->addWidget(delay, 1);
  return h;
}

void SpreadsheetApp::_reset_header_cell(HeaderCell& h, const profiles::ColumnConfig& config, int x, int width) {
  const bool input_mode = config.mode == "input";
  h.cell->setGeometry(x, 0, width, config_header_height);
  h.cell->setFixedSize(width, config_header_height);

  _style_header_toggle(h.mode, input_mode, input_mode ? QStringLiteral("입력") : QStringLiteral("좌표"));
  h.entry->setEnabled(!input_mode);
  h.entry->setText(input_mode ? QString() : to_q(config.coordinates));
  h.entry->setCursorPosition(0);
  _set_coord_entry_look(h.entry, "normal");

  const QString event = to_q(common::normalize_event_name(config.event));
  if (h.combo->model() != _event_options_model) {
    QAbstractItemModel* own = h.combo->model();
    h.combo->setModel(_event_options_model);
    own->deleteLater();
  }
  const int shared_index = h.combo->findText(event);
  if (shared_index >= 0) {
    h.combo->setCurrentIndex(shared_index);
  } else {
    // An event outside the catalogue is shown as it is, from a model of its own.
    auto* own = new QStandardItemModel(h.combo);
    for (const QString& option : event_options) own->appendRow(new QStandardItem(option));
    h.combo->setModel(own);
    h.combo->addItem(event);
    h.combo->setCurrentIndex(h.combo->count() - 1);
  }

  _style_header_toggle(h.repeat, config.repeat_mode, QStringLiteral("반복"));
  h.count->set_text_value(QString::number(config.repeat_count));
  _style_header_toggle(h.increment, config.increment_mode, QStringLiteral("증가"));
  h.delay->set_text_value(to_q(common::format_real(config.delay)));
}

void SpreadsheetApp::_fit_header_cells(const std::vector<int>& widths, int index_width) {
  if (header_frame == nullptr) return;
  if (index_width > 0) {
    _header_index_width = index_width;
    if (header_index_frame != nullptr && header_index_frame->width() != index_width) {
      header_index_frame->setFixedWidth(index_width);
      for (QWidget* label : header_index_frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        label->resize(index_width, label->height());
      }
    }
  }
  int x = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    const int col = static_cast<int>(i) + 1;
    const int width = std::max(1, widths[i]);
    if (const auto it = column_containers.find(col); it != column_containers.end() && it->second != nullptr) {
      QWidget* cell = it->second;
      if (cell->width() != width) cell->setFixedSize(width, config_header_height);
      if (cell->x() != x) cell->move(x, 0);
    }
    x += width;
  }
  header_frame->resize(x, config_header_height);
  _place_header_strip(_header_scroll_offset);
}

void SpreadsheetApp::_place_header_strip(int offset) {
  if (header_frame == nullptr) return;
  const int total = header_frame->width();
  _header_scroll_offset = std::clamp(offset, 0, std::max(0, total));
  header_frame->move(-_header_scroll_offset, 0);
}

void SpreadsheetApp::_sync_header_geometry() { _fit_header_cells(_get_sheet_column_widths(), _header_index_width); }

void SpreadsheetApp::_open_column_menu(int column, const QPoint& global_pos) {
  if (column_menu_hook) column_menu_hook(column, global_pos);
}

void SpreadsheetApp::_style_header_toggle(QPushButton* button, bool on, const QString& text) {
  // The toggle look of the window, from the header strip's style sheet: one
  // property instead of a style sheet per button.
  const QLatin1String look = on ? QLatin1String("on") : QLatin1String("off");
  if (button->property(HEADER_TOGGLE_PROPERTY).toString() != look) {
    button->setProperty(HEADER_TOGGLE_PROPERTY, look);
    // A widget not polished yet takes the property when it is first shown.
    if (button->testAttribute(Qt::WA_WState_Polished)) {
      button->style()->unpolish(button);
      button->style()->polish(button);
      button->update();
    }
  }
  button->setText(text);
}

void SpreadsheetApp::_set_coord_entry_look(QLineEdit* entry, const char* look) {
  if (entry == nullptr) return;
  if (entry->property(HEADER_LOOK_PROPERTY).toString() != QLatin1String(look)) {
    entry->setProperty(HEADER_LOOK_PROPERTY, QLatin1String(look));
    if (entry->testAttribute(Qt::WA_WState_Polished)) {
      entry->style()->unpolish(entry);
      entry->style()->polish(entry);
      entry->update();
    }
  }
  if (QLatin1String(look) == QLatin1String("capture")) {
    entry->setCursor(Qt::CrossCursor);
  } else {
    entry->unsetCursor();
  }
}

// ---------------------------------------------------------------------------
// Commit handlers and toggles

void SpreadsheetApp::on_event_change(int column, const QString& text) {
  const std::string event = common::normalize_event_name(to_std(text));
  profiles::ColumnConfig* config = column_configs.find(column);
  if (config == nullptr) return;
  config->event = event;
  update_status(to_q(profiles::event_status(to_std(get_column_label(column)), event)));
}

void SpreadsheetApp::toggle_repeat_mode(int column) {
  profiles::ColumnConfig* config = column_configs.find(column);
  bool on = true;
  if (config != nullptr) {
    on = !config->repeat_mode;
    config->repeat_mode = on;
  } else {
    column_repeat_mode[column] = true;
  }
  const auto it = repeat_buttons.find(column);
  if (it == repeat_buttons.end()) return;
  const QString label = get_column_label(column);
  _style_header_toggle(it->second, on, QStringLiteral("반복"));
  if (on) {
    update_status(label + QStringLiteral("열 반복 모드 활성화"));
    if (profiles::ColumnConfig* c = column_configs.find(column)) c->increment_mode = false;
    if (auto inc = increment_buttons.find(column); inc != increment_buttons.end()) {
      _style_header_toggle(inc->second, false, QStringLiteral("증가"));
    }
  } else {
    update_status(label + QStringLiteral("열 반복 모드 비활성화"));
  }
}

void SpreadsheetApp::toggle_increment_mode(int column) {
  profiles::ColumnConfig* config = column_configs.find(column);
  bool on = true;
  if (config != nullptr) {
    on = !config->increment_mode;
    config->increment_mode = on;
  } else {
    column_increment_mode[column] = true;
  }
  const auto it = increment_buttons.find(column);
  if (it == increment_buttons.end()) return;
  const QString label = get_column_label(column);
  _style_header_toggle(it->second, on, QStringLiteral("증가"));
  if (on) {
    update_status(label + QStringLiteral("열 증감 모드 활성화"));
    if (profiles::ColumnConfig* c = column_configs.find(column)) c->repeat_mode = false;
    if (auto rep = repeat_buttons.find(column); rep != repeat_buttons.end()) {
      _style_header_toggle(rep->second, false, QStringLiteral("반복"));
    }
  } else {
    update_status(label + QStringLiteral("열 증감 모드 비활성화"));
  }
}

void SpreadsheetApp::on_repeat_count_change(int column, const QString& text, bool report) {
  const auto commit = profiles::commit_repeat_count_text(to_std(text));
  column_repeat_count[column] = commit.value;
  if (commit.accepted) {
    if (!report) return;
    update_status(to_q(profiles::repeat_count_status(to_std(get_column_label(column)), commit.value)));
  } else if (auto it = repeat_spinboxes.find(column); it != repeat_spinboxes.end()) {
    it->second->set_text_value(QStringLiteral("1"));
  }
}

void SpreadsheetApp::on_delay_change(int column, const QString& text, bool report) {
  const auto commit = profiles::commit_delay_text(to_std(text));
  column_delays[column] = commit.value;
  if (commit.accepted) {
    if (!report) return;
    update_status(to_q(profiles::delay_status(to_std(get_column_label(column)), commit.value)));
  } else if (auto it = delay_spinboxes.find(column); it != delay_spinboxes.end()) {
    it->second->set_text_value(QStringLiteral("1.0"));
  }
}

// ---------------------------------------------------------------------------
// Navigation between header cells

void SpreadsheetApp::_move_event_combobox_focus(int column, int direction) {
  if (auto it = event_combos.find(column); it != event_combos.end()) on_event_change(column, it->second->currentText());
  for (int c = column + direction; c >= 1 && c <= max_cols; c += direction) {
    if (auto it = event_combos.find(c); it != event_combos.end()) {
      QPointer<QComboBox> target = it->second;
      QTimer::singleShot(0, this, [this, target, c] {
        if (!target) return;
        _show_header_column(c);
        _focus_and_select_combobox(target);
      });
      return;
    }
  }
}

void SpreadsheetApp::_focus_and_select_combobox(QComboBox* combo) {
  if (combo == nullptr || !combo->isEnabled()) return;
  combo->setFocus(Qt::TabFocusReason);
}

void SpreadsheetApp::_move_setting_spinbox_focus(SettingKind kind, int column, int direction) {
  auto& boxes = kind == SettingKind::repeat_count ? repeat_spinboxes : delay_spinboxes;
  if (auto it = boxes.find(column); it != boxes.end()) {
    if (kind == SettingKind::repeat_count) {
      on_repeat_count_change(column, it->second->text_value());
    } else {
      on_delay_change(column, it->second->text_value());
    }
  }
  for (int c = column + direction; c >= 1 && c <= max_cols; c += direction) {
    if (auto it = boxes.find(c); it != boxes.end()) {
      QPointer<SettingSpinBox> target = it->second;
      QTimer::singleShot(0, this, [this, target, c] {
        if (!target) return;
        _show_header_column(c);
        _focus_and_select_spinbox(target);
      });
      return;
    }
  }
}

void SpreadsheetApp::_show_header_column(int column) {
  // The grid scrolls sideways until the column is in view; the header follows
  // the grid's scroll position.
  if (sheet == nullptr || column < 1 || column > sheet->column_count()) return;
  QScrollBar* bar = sheet->horizontalScrollBar();
  const int left = sheet->columnViewportPosition(column - 1);
  const int right = left + sheet->columnWidth(column - 1);
  const int view = sheet->viewport()->width();
  if (left < 0) {
    bar->setValue(bar->value() + left);
  } else if (right > view) {
    bar->setValue(bar->value() + std::min(left, right - view));  // a column wider than the view: its start
  }
}

void SpreadsheetApp::_scroll_header_by_wheel(QWheelEvent* event) {
  // The header scrolls with the grid: the wheel goes to the grid's horizontal
  // scroll bar, as over the scroll bar itself.
  if (sheet == nullptr || event == nullptr) return;
  QScrollBar* bar = sheet->horizontalScrollBar();
  const QPointF centre(bar->width() / 2.0, bar->height() / 2.0);
  QWheelEvent forwarded(centre, bar->mapToGlobal(centre), event->pixelDelta(), event->angleDelta(), event->buttons(),
                        event->modifiers(), event->phase(), event->inverted());
  QCoreApplication::sendEvent(bar, &forwarded);
}

void SpreadsheetApp::_focus_and_select_spinbox(SettingSpinBox* spinbox) {
  if (spinbox == nullptr || !spinbox->isEnabled()) return;
  spinbox->setFocus(Qt::TabFocusReason);
  spinbox->select_all_to_end();
}

// ---------------------------------------------------------------------------
// Clearing

void SpreadsheetApp::clear_coordinate(int target) {
  if (target == automation::START_COORDINATE_TARGET) {
    start_coordinate.clear();
    start_coord_entry->setEnabled(true);
    start_coord_entry->clear();
    start_coord_entry->setStyleSheet(_start_entry_style);
    if (_capture.armed_for(target)) {
      _cancel_capture_timer();
      _capture.finish();
    }
    update_status(QStringLiteral("첫 시작 좌표 초기화됨"));
    return;
  }
  if (profiles::ColumnConfig* config = column_configs.find(target)) config->coordinates.clear();
  const bool input_mode = column_modes.get(target).value_or("coord") == "input";
  if (auto it = coord_entries.find(target); it != coord_entries.end()) {
    QLineEdit* entry = it->second;
    entry->setEnabled(true);
    entry->clear();
    if (input_mode) entry->setEnabled(false);
    _set_coord_entry_look(entry, "normal");
  }
  if (_capture.armed_for(target)) {
    _cancel_capture_timer();
    _capture.finish();
    for (auto& [col, entry] : coord_entries) _set_coord_entry_look(entry, "normal");
  }
  update_status(get_column_label(target) + QStringLiteral("열 좌표 초기화됨"));
}

void SpreadsheetApp::clear_all_coordinates() {
  if (!dialogs().ask_yes_no(this, QStringLiteral("확인"),
                            QStringLiteral("모든 이벤트 설정을 초기화하시겠습니까?\n(시트 데이터는 유지됩니다)"))) {
    return;
  }
  for (int col = 1; col <= max_cols; ++col) {
    column_coordinates[col].clear();
    column_events[col].clear();
  }
  _setup_config_headers();
  update_status(QStringLiteral("이벤트 설정이 초기화되었습니다."));
}

// ---------------------------------------------------------------------------
// Widgets to records

QString SpreadsheetApp::_normalize_coordinate_entry_text(const QString& text) {
  return to_q(profiles::normalize_coordinate_entry_text(to_std(text)));
}

void SpreadsheetApp::_sync_column_settings_from_widgets(bool strict) {
  std::map<int, profiles::ColumnWidgetTexts> texts;
  for (int col = 1; col <= max_cols; ++col) {
    profiles::ColumnWidgetTexts t;
    if (auto it = coord_entries.find(col); it != coord_entries.end()) t.coordinate = to_std(it->second->text());
    if (auto it = event_combos.find(col); it != event_combos.end()) t.event = to_std(it->second->currentText());
    if (auto it = repeat_spinboxes.find(col); it != repeat_spinboxes.end()) {
      t.repeat_count = to_std(it->second->text_value());
    }
    if (auto it = delay_spinboxes.find(col); it != delay_spinboxes.end()) t.delay = to_std(it->second->text_value());
    if (t.coordinate || t.event || t.repeat_count || t.delay) texts.emplace(col, std::move(t));
  }
  profiles::sync_column_settings(column_configs, max_cols, texts, strict,
                                 [this](int col) { return to_std(get_column_label(col)); });
}

profiles::ColumnSettingsSnapshot SpreadsheetApp::_snapshot_column_settings() {
  _sync_column_settings_from_widgets(false);
  return profiles::snapshot_column_settings(column_configs, column_widths);
}

void SpreadsheetApp::_restore_column_settings(const profiles::ColumnSettingsSnapshot* snapshot) {
  profiles::restore_column_settings(snapshot, column_configs, column_widths, max_cols);
}

void SpreadsheetApp::_sync_live_column_settings() {
  _sync_column_settings_from_widgets(true);
  if (start_coord_entry != nullptr) start_coordinate = _normalize_coordinate_entry_text(start_coord_entry->text());
  if (start_event_combo != nullptr) {
    start_event = to_q(common::normalize_event_name(to_std(start_event_combo->currentText())));
  }
}

}  // namespace zendri::ui
