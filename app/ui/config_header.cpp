#include "app/ui/config_header.hpp"

#include "app/editor/document_steps.hpp"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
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
#include "app/ui/window_mark.hpp"
#include "app/common/constants.hpp"
#include "app/ui/header_host.hpp"
#include "app/ui/setting_spinbox.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

std::string to_std(const QString& text) { return text.toStdString(); }
QString to_q(const std::string& text) { return QString::fromStdString(text); }

// The look of the coordinate entries, set once on the header strip: the entries
// only switch a property, which is far cheaper than a style sheet each.
QString header_style_sheet() {
  return QStringLiteral(
             "QLineEdit[zendriPart=\"coord\"] { background: %1; color: %2; border: 1px solid %3; padding: 0px 1px;"
             " selection-background-color: %4; selection-color: %2; }"
             "QLineEdit[zendriPart=\"coord\"]:focus { border-color: %5; }"
             "QLineEdit[zendriPart=\"coord\"][zendriLook=\"capture\"] { background: %6; }"
             "QLineEdit[zendriPart=\"coord\"]:disabled { background: %7; color: %8; }"
             // A column the last start left out for want of a position.
             "QLineEdit[zendriPart=\"coord\"][zendriLook=\"missing\"] { background: %9; border: 1px solid %10; }"
             // The repeat count sits between two toggles: slim arrows leave its
             // text room for four digits.
             "QAbstractSpinBox[zendriPart=\"repeat_count\"] { padding: 1px; }"
             "QAbstractSpinBox[zendriPart=\"repeat_count\"]::up-button,"
             " QAbstractSpinBox[zendriPart=\"repeat_count\"]::down-button { width: 10px; }")
      .arg(QLatin1String(Theme::WHITE), QLatin1String(Theme::TEXT), QLatin1String(Theme::BORDER),
           QLatin1String(Theme::ACCENT_SOFT), QLatin1String(Theme::ACCENT), QLatin1String(Theme::CAPTURE_BG),
           QLatin1String(Theme::DISABLED_BG), QLatin1String(Theme::TEXT_FAINT), QLatin1String(Theme::ROW_FAILED_BG),
           QLatin1String(Theme::DANGER)) +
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

QString mode_tooltip(bool input_mode) {
  return input_mode ? QStringLiteral("입력 모드: 위치 없이, 실행 때 포커스가 있는 곳에 이벤트를 보냅니다.\n"
                                     "누르면 좌표 모드로 바꿉니다.")
                    : QStringLiteral("좌표 모드: 잡아 둔 화면 위치에서 이벤트를 실행합니다.\n"
                                     "누르면 입력 모드(위치 없이 포커스가 있는 곳)로 바꿉니다.");
}

}  // namespace

const std::vector<QString>& event_option_texts() {
  static const std::vector<QString> texts = [] {
    std::vector<QString> out;
    for (const auto& option : common::EVENT_OPTIONS) {
      out.push_back(QString::fromUtf8(option.data(), static_cast<qsizetype>(option.size())));
    }
    return out;
  }();
  return texts;
}

// ---------------------------------------------------------------------------
// Set-up

ConfigHeader::ConfigHeader(ConfigHeaderHost& host, editor::EditorDocument& document, QWidget* parent)
    : QObject(parent), host_(host), document_(document) {
  input_ = new HeaderInput(host_, *this, this);
  outer_ = new QWidget(parent);
  outer_->setObjectName(QStringLiteral("header_outer_frame"));
  outer_->setFixedHeight(HEIGHT);
  outer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* band = new QHBoxLayout(outer_);
  band->setContentsMargins(0, 0, 0, 0);
  band->setSpacing(0);
  header_index_frame = new Panel(outer_, Theme::SURFACE_ALT);
  header_index_frame->setFixedSize(INDEX_DEFAULT_WIDTH, HEIGHT);
  header_scroll_container = new Panel(outer_, Theme::SURFACE);
  header_scroll_container->setObjectName(QStringLiteral("header_scroll_container"));
  header_scroll_container->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // Placed at the clipping area's top-left, sized by its own contents, moved
  // sideways with the grid.
  header_frame = new Panel(header_scroll_container, Theme::SURFACE);
  header_frame->setObjectName(QStringLiteral("header_frame"));
  header_frame->move(0, 0);
  header_frame->resize(0, HEIGHT);
  header_frame->setStyleSheet(header_style_sheet());
  header_frame->setFont(ui_font(9));
  band->addWidget(header_index_frame);
  band->addWidget(header_scroll_container, 1);
  // Wheel turns anywhere over the header end here unless a box took them.
  outer_->setProperty(HEADER_PART_PROPERTY, QLatin1String("area"));
  outer_->installEventFilter(input_);
}

ConfigHeader::~ConfigHeader() = default;

QObject* ConfigHeader::input_filter() const { return input_; }

const ConfigHeader::HeaderCell* ConfigHeader::cell_of(int column) const {
  if (column < 1 || column > _built_columns || column > static_cast<int>(_header_cells.size())) return nullptr;
  // A cell out of view gets its widgets the first time anything asks for them.
  const_cast<ConfigHeader*>(this)->_ensure_cell(column);
  return built_cell(column);
}

const ConfigHeader::HeaderCell* ConfigHeader::built_cell(int column) const {
  if (column < 1 || column > _built_columns || column > static_cast<int>(_header_cells.size())) return nullptr;
  const HeaderCell& h = _header_cells[static_cast<size_t>(column - 1)];
  return h.cell != nullptr ? &h : nullptr;
}

QLineEdit* ConfigHeader::coord_entry(int column) const {
  const HeaderCell* h = cell_of(column);
  return h != nullptr ? h->entry : nullptr;
}
QPushButton* ConfigHeader::mode_button(int column) const {
  const HeaderCell* h = cell_of(column);
  return h != nullptr ? h->mode : nullptr;
}
QComboBox* ConfigHeader::event_combo(int column) const {
  const HeaderCell* h = cell_of(column);
  return h != nullptr ? h->combo : nullptr;
}
QPushButton* ConfigHeader::repeat_button(int column) const {
  const HeaderCell* h = cell_of(column);
  return h != nullptr ? h->repeat : nullptr;
}
SettingSpinBox* ConfigHeader::repeat_spinbox(int column) const {
  const HeaderCell* h = cell_of(column);
  return h != nullptr ? h->count : nullptr;
}
QPushButton* ConfigHeader::increment_button(int column) const {
  const HeaderCell* h = cell_of(column);
  return h != nullptr ? h->increment : nullptr;
}
SettingSpinBox* ConfigHeader::delay_spinbox(int column) const {
  const HeaderCell* h = cell_of(column);
  return h != nullptr ? h->delay : nullptr;
}
QWidget* ConfigHeader::column_container(int column) const {
  const HeaderCell* h = cell_of(column);
  return h != nullptr ? h->cell.data() : nullptr;
}
QWidget* ConfigHeader::index_strip() const { return header_index_frame; }
QWidget* ConfigHeader::strip() const { return header_frame; }
QWidget* ConfigHeader::clipping_area() const { return header_scroll_container; }

QString ConfigHeader::get_column_label(int column) {
  auto it = _column_label_cache.find(column);
  if (it == _column_label_cache.end()) {
    it = _column_label_cache.emplace(column, to_q(profiles::column_letters(column))).first;
  }
  return it->second;
}

// ---------------------------------------------------------------------------
// Header build

void ConfigHeader::_setup_config_headers(const std::vector<int>& widths, int index_width_hint) {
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
  _built_columns = 0;

  // 2. Index strip.
  if (index_width_hint > 0) _header_index_width = index_width_hint;
  const int index_width = _header_index_width > 0 ? _header_index_width : INDEX_DEFAULT_WIDTH;
  header_index_frame->setFixedSize(index_width, HEIGHT);

  // 3. Row labels.
  const int row_height = std::max(ROW_HEIGHT, HEIGHT / 4);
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
    for (const QString& option : event_option_texts()) _event_options_model->appendRow(new QStandardItem(option));
  }
  while (static_cast<int>(_header_cells.size()) > document_.max_cols()) {
    if (QWidget* cell = _header_cells.back().cell) {
      cell->hide();
      cell->deleteLater();
    }
    _header_cells.pop_back();
  }
  //    Only the cells in view (and a little beyond) are made now; the others are
  //    made a few at a time while the window is idle, or at once when anything
  //    asks for them or they scroll into view.
  _cell_widths.assign(static_cast<size_t>(document_.max_cols()), 0);
  const auto [view_left, view_right] = _view_span();
  int x = 0;
  for (int col = 1; col <= document_.max_cols(); ++col) {
    if (static_cast<int>(_header_cells.size()) < col) _header_cells.emplace_back();
    const int width = col - 1 < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(col - 1)]
                                                                 : document_.column_width(col);
    _cell_widths[static_cast<size_t>(col - 1)] = width;
    HeaderCell& h = _header_cells[static_cast<size_t>(col - 1)];
    if (h.cell == nullptr && x < view_right && x + width > view_left) h = _create_header_cell(col);
    if (h.cell != nullptr) {
      const profiles::ColumnConfig* found = document_.column_configs().find(col);
      _reset_header_cell(h, found != nullptr ? *found : profiles::ColumnConfig{}, x, width);
    }
    x += width;
  }

  // 5. The strip holds every cell.
  header_frame->resize(x, HEIGHT);
  _built_columns = document_.max_cols();
  _place_header_strip(_header_scroll_offset);
  header_frame->show();
  _build_cells_later(true);

  // 6. Widths again once the new cells are laid out.
  QTimer::singleShot(50, this, [this] { host_.sync_header_widths(); });
}

void ConfigHeader::_reset_header_cell(HeaderCell& h, const profiles::ColumnConfig& config, int x, int width) {
  const bool input_mode = config.mode == "input";
  h.cell->setGeometry(x, 0, width, HEIGHT);
  h.cell->setFixedSize(width, HEIGHT);

  style_toggle(h.mode, input_mode, input_mode ? QStringLiteral("입력") : QStringLiteral("좌표"));
  h.mode->setToolTip(mode_tooltip(input_mode));
  h.entry->setEnabled(!input_mode);
  // The same form as after a capture, whatever brought the record here (a
  // rebuild, an undo, a load): both numbers with their letters.
  h.entry->setText(input_mode ? QString() : to_q(profiles::format_coordinate_display_text(config.coordinates)));
  set_resting_placeholder(h.entry, input_mode ? QStringLiteral("입력 모드") : QStringLiteral("위치 잡기"));
  h.entry->setCursorPosition(0);
  const int column = h.entry->property(HEADER_COLUMN_PROPERTY).toInt();
  set_entry_look(h.entry, resting_look(column, &config));
  show_window_mark(h.entry, input_mode ? std::nullopt : config.window, [this, column] { unbind_window(column); });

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
    for (const QString& option : event_option_texts()) own->appendRow(new QStandardItem(option));
    h.combo->setModel(own);
    h.combo->addItem(event);
    h.combo->setCurrentIndex(h.combo->count() - 1);
  }

  style_toggle(h.repeat, config.repeat_mode, QStringLiteral("반복"));
  h.count->set_text_value(QString::number(config.repeat_count));
  style_toggle(h.increment, config.increment_mode, QStringLiteral("증가"));
  h.delay->set_text_value(to_q(common::format_real(config.delay)));
  _show_screen_check(h, config);
}

void ConfigHeader::_fit_header_cells(const std::vector<int>& widths, int index_width) {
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
    if (i < _cell_widths.size()) _cell_widths[i] = width;
    if (const HeaderCell* h = built_cell(col); h != nullptr && h->cell != nullptr) {
      QWidget* cell = h->cell;
      if (cell->width() != width) cell->setFixedSize(width, HEIGHT);
      if (cell->x() != x) cell->move(x, 0);
    }
    x += width;
  }
  header_frame->resize(x, HEIGHT);
  _place_header_strip(_header_scroll_offset);
}

void ConfigHeader::_place_header_strip(int offset) {
  if (header_frame == nullptr) return;
  const int total = header_frame->width();
  _header_scroll_offset = std::clamp(offset, 0, std::max(0, total));
  header_frame->move(-_header_scroll_offset, 0);
  _build_cells_in_view();
}

void ConfigHeader::style_toggle(QPushButton* button, bool on, const QString& text) {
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

void ConfigHeader::set_entry_look(QLineEdit* entry, const char* look) {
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

void ConfigHeader::on_event_change(int column, const QString& text) {
  edit_records({column}, get_column_label(column) + QStringLiteral("열 이벤트"), [&] {
    const std::string event = common::normalize_event_name(to_std(text));
    profiles::ColumnConfig* config = document_.column_configs().find(column);
    if (config == nullptr) return;
    config->event = event;
    refresh_entry_look(column);
    host_.update_status(to_q(profiles::event_status(to_std(get_column_label(column)), event)));
  });
}

void ConfigHeader::toggle_repeat_mode(int column) {
  edit_records({column}, get_column_label(column) + QStringLiteral("열 반복"), [&] {
    profiles::ColumnConfig* config = document_.column_configs().find(column);
    bool on = true;
    if (config != nullptr) {
      on = !config->repeat_mode;
      config->repeat_mode = on;
    } else {
      document_.views().column_repeat_mode[column] = true;
    }
    const HeaderCell* h = cell_of(column);
    if (h == nullptr) return;
    const QString label = get_column_label(column);
    style_toggle(h->repeat, on, QStringLiteral("반복"));
    if (on) {
      host_.update_status(label + QStringLiteral("열 반복 모드 활성화"));
      if (profiles::ColumnConfig* c = document_.column_configs().find(column)) c->increment_mode = false;
      style_toggle(h->increment, false, QStringLiteral("증가"));
    } else {
      host_.update_status(label + QStringLiteral("열 반복 모드 비활성화"));
    }
  });
}

void ConfigHeader::toggle_increment_mode(int column) {
  edit_records({column}, get_column_label(column) + QStringLiteral("열 증가"), [&] {
    profiles::ColumnConfig* config = document_.column_configs().find(column);
    bool on = true;
    if (config != nullptr) {
      on = !config->increment_mode;
      config->increment_mode = on;
    } else {
      document_.views().column_increment_mode[column] = true;
    }
    const HeaderCell* h = cell_of(column);
    if (h == nullptr) return;
    const QString label = get_column_label(column);
    style_toggle(h->increment, on, QStringLiteral("증가"));
    if (on) {
      host_.update_status(label + QStringLiteral("열 증감 모드 활성화"));
      if (profiles::ColumnConfig* c = document_.column_configs().find(column)) c->repeat_mode = false;
      style_toggle(h->repeat, false, QStringLiteral("반복"));
    } else {
      host_.update_status(label + QStringLiteral("열 증감 모드 비활성화"));
    }
  });
}

void ConfigHeader::on_repeat_count_change(int column, const QString& text, bool report) {
  edit_records({column}, get_column_label(column) + QStringLiteral("열 반복 횟수"), [&] {
    const auto commit = profiles::commit_repeat_count_text(to_std(text));
    document_.views().column_repeat_count[column] = commit.value;
    if (commit.accepted) {
      if (!report) return;
      host_.update_status(to_q(profiles::repeat_count_status(to_std(get_column_label(column)), commit.value)));
    } else if (SettingSpinBox* box = repeat_spinbox(column)) {
      box->set_text_value(QStringLiteral("1"));
    }
  });
}

void ConfigHeader::on_delay_change(int column, const QString& text, bool report) {
  edit_records({column}, get_column_label(column) + QStringLiteral("열 대기시간"), [&] {
    const auto commit = profiles::commit_delay_text(to_std(text));
    document_.views().column_delays[column] = commit.value;
    if (commit.accepted) {
      if (!report) return;
      host_.update_status(to_q(profiles::delay_status(to_std(get_column_label(column)), commit.value)));
    } else if (SettingSpinBox* box = delay_spinbox(column)) {
      box->set_text_value(QStringLiteral("1.0"));
    }
  });
}

// ---------------------------------------------------------------------------
// Navigation between header cells

void ConfigHeader::_move_event_combobox_focus(int column, int direction) {
  if (QComboBox* combo = event_combo(column)) on_event_change(column, combo->currentText());
  for (int c = column + direction; c >= 1 && c <= document_.max_cols(); c += direction) {
    if (QComboBox* next = event_combo(c)) {
      QPointer<QComboBox> target = next;
      QTimer::singleShot(0, this, [this, target, c] {
        if (!target) return;
        host_.show_header_column(c);
        _focus_and_select_combobox(target);
      });
      return;
    }
  }
}

void ConfigHeader::_focus_and_select_combobox(QComboBox* combo) {
  if (combo == nullptr || !combo->isEnabled()) return;
  combo->setFocus(Qt::TabFocusReason);
}

void ConfigHeader::_move_setting_spinbox_focus(SettingKind kind, int column, int direction) {
  const auto box_of = [this, kind](int c) {
    return kind == SettingKind::repeat_count ? repeat_spinbox(c) : delay_spinbox(c);
  };
  if (SettingSpinBox* box = box_of(column)) {
    if (kind == SettingKind::repeat_count) {
      on_repeat_count_change(column, box->text_value());
    } else {
      on_delay_change(column, box->text_value());
    }
  }
  for (int c = column + direction; c >= 1 && c <= document_.max_cols(); c += direction) {
    if (SettingSpinBox* next = box_of(c)) {
      QPointer<SettingSpinBox> target = next;
      QTimer::singleShot(0, this, [this, target, c] {
        if (!target) return;
        host_.show_header_column(c);
        _focus_and_select_spinbox(target);
      });
      return;
    }
  }
}

void ConfigHeader::_focus_and_select_spinbox(SettingSpinBox* spinbox) {
  if (spinbox == nullptr || !spinbox->isEnabled()) return;
  spinbox->setFocus(Qt::TabFocusReason);
  spinbox->select_all_to_end();
}

// ---------------------------------------------------------------------------
// Clearing

void ConfigHeader::clear_coordinate(int column) {
  edit_records({column}, get_column_label(column) + QStringLiteral("열 좌표 초기화"), [&] {
    if (profiles::ColumnConfig* config = document_.column_configs().find(column)) {
      config->coordinates.clear();
      config->window.reset();
    }
    show_window_mark(coord_entry(column), std::nullopt, {});
    const bool input_mode = document_.views().column_modes.get(column).value_or("coord") == "input";
    if (QLineEdit* entry = coord_entry(column)) {
      entry->setEnabled(true);
      entry->clear();
      if (input_mode) entry->setEnabled(false);
      set_entry_look(entry, resting_look(column));
    }
    // A capture waiting for this column has nothing left to write to.
    host_.end_capture_for(column);
    host_.update_status(get_column_label(column) + QStringLiteral("열 좌표 초기화됨"));
  });
}

void ConfigHeader::unbind_window(int column) {
  const profiles::ColumnConfig* config = document_.column_configs().find(column);
  if (config == nullptr || !config->window) return;
  edit_records({column}, get_column_label(column) + QStringLiteral("열 창 고정 해제"), [&] {
    document_.column_configs()[column].window.reset();
    show_window_mark(coord_entry(column), std::nullopt, {});
    host_.update_status(get_column_label(column) +
                          QStringLiteral("열 위치의 창 고정을 풀었습니다. 이제 화면 좌표 그대로 씁니다. "
                                         "(Ctrl+Z로 되돌릴 수 있습니다)"));
  });
}

void ConfigHeader::show_window_binding(int column) {
  const profiles::ColumnConfig* config = document_.column_configs().find(column);
  const bool bound = config != nullptr && config->mode != "input" && config->window;
  show_window_mark(coord_entry(column), bound ? config->window : std::nullopt,
                   [this, column] { unbind_window(column); });
}

void ConfigHeader::toggle_mode(int column) {
  edit_records({column}, get_column_label(column) + QStringLiteral("열 모드"), [&] {
    const QString label = get_column_label(column);
    const HeaderCell* h = cell_of(column);
    auto& views = document_.views();
    if (views.column_modes.get(column).value_or("coord") == "coord") {
      views.column_modes[column] = "input";
      if (h != nullptr) {
        style_toggle(h->mode, true, QStringLiteral("입력"));
        h->mode->setToolTip(mode_tooltip(true));
        set_resting_placeholder(h->entry, QStringLiteral("입력 모드"));
        h->entry->clear();
        h->entry->setEnabled(false);
        set_entry_look(h->entry, "normal");
      }
      views.column_coordinates[column] = "";
      document_.column_configs()[column].window.reset();
      if (h != nullptr) show_window_mark(h->entry, std::nullopt, {});
      host_.end_capture_for(column);
      refresh_entry_look(column);
      host_.update_status(label + QStringLiteral("열: 입력 모드로 변경"));
    } else {
      views.column_modes[column] = "coord";
      if (h != nullptr) {
        style_toggle(h->mode, false, QStringLiteral("좌표"));
        h->mode->setToolTip(mode_tooltip(false));
        set_resting_placeholder(h->entry, QStringLiteral("위치 잡기"));
        h->entry->setEnabled(true);
        set_entry_look(h->entry, "normal");
      }
      host_.update_status(label + QStringLiteral("열: 좌표 모드로 변경"));
    }
  });
}

void ConfigHeader::edit_records(std::vector<int> columns, const QString& label, const std::function<void()>& change) {
  const editor::RecordsCapture capture(document_, std::move(columns));
  try {
    change();
  } catch (...) {
    host_.record_step(capture.finish(document_, label.toStdString()));
    throw;
  }
  host_.record_step(capture.finish(document_, label.toStdString()));
}

void ConfigHeader::show_column(int column) {
  if (column < 1 || column > static_cast<int>(_header_cells.size())) return;
  HeaderCell& h = _header_cells[static_cast<size_t>(column - 1)];
  if (!h.cell) return;
  _reset_header_cell(h, document_.column(column), h.cell->x(), h.cell->width());
}

void ConfigHeader::reset_entry_looks() {
  for (size_t i = 0; i < _header_cells.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    set_entry_look(_header_cells[i].entry, resting_look(column));
  }
}

void ConfigHeader::mark_missing_positions(const std::vector<int>& columns) {
  _missing_positions = std::set<int>(columns.begin(), columns.end());
  reset_entry_looks();
}

const char* ConfigHeader::resting_look(int column, const profiles::ColumnConfig* config) {
  if (!_missing_positions.contains(column)) return "normal";
  if (config == nullptr) config = document_.column_configs().find(column);
  // Marked until the column has a position or needs none.
  if (config != nullptr && config->mode != "input" && config->coordinates.empty() &&
      !common::normalize_event_name(config->event).empty()) {
    return "missing";
  }
  _missing_positions.erase(column);
  return "normal";
}

void ConfigHeader::refresh_entry_look(int column) {
  if (QLineEdit* entry = coord_entry(column)) set_entry_look(entry, resting_look(column));
}

// ---------------------------------------------------------------------------
// Widgets to records

void ConfigHeader::_sync_column_settings_from_widgets(bool strict) {
  edit_records({}, QStringLiteral("열 설정"), [&] {
    std::map<int, profiles::ColumnWidgetTexts> texts;
    for (int col = 1; col <= document_.max_cols(); ++col) {
      profiles::ColumnWidgetTexts t;
      if (const HeaderCell* h = built_cell(col)) {
        t.coordinate = to_std(h->entry->text());
        t.event = to_std(h->combo->currentText());
        t.repeat_count = to_std(h->count->text_value());
        t.delay = to_std(h->delay->text_value());
      }
      if (t.coordinate || t.event || t.repeat_count || t.delay) texts.emplace(col, std::move(t));
    }
    profiles::sync_column_settings(document_.column_configs(), document_.max_cols(), texts, strict,
                                   [this](int col) { return to_std(get_column_label(col)); });
  });
}

profiles::ColumnSettingsSnapshot ConfigHeader::_snapshot_column_settings() {
  _sync_column_settings_from_widgets(false);
  return profiles::snapshot_column_settings(document_.column_configs(), document_.column_width_cache());
}

void ConfigHeader::_restore_column_settings(const profiles::ColumnSettingsSnapshot* snapshot) {
  profiles::restore_column_settings(snapshot, document_.column_configs(), document_.column_width_cache(), document_.max_cols());
}

}  // namespace zendri::ui
