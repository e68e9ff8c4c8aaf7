// Column widths and row heights: the size caches, giving a dragged size to the
// other selected columns (rows) once the drag has ended, and keeping the
// configuration header above the grid lined up with the grid's columns.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <exception>
#include <numeric>

#include "app/ui/grid/sheet_grid.hpp"
#include "app/common/utils.hpp"
#include "app/ui/config_header.hpp"
#include "app/editor/document_steps.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

// Sizes from boundary positions, each at least 1, completed from the cache.
std::vector<int> sizes_from(const std::vector<int>& positions, const std::map<int, int>& cache, int fallback,
                            int wanted) {
  std::vector<int> out;
  for (size_t i = 0; i + 1 < positions.size(); ++i) out.push_back(std::max(1, positions[i + 1] - positions[i]));
  while (static_cast<int>(out.size()) < wanted) {
    const int number = static_cast<int>(out.size()) + 1;
    auto it = cache.find(number);
    out.push_back(it != cache.end() ? it->second : fallback);
  }
  out.resize(static_cast<size_t>(std::max(0, wanted)));
  return out;
}

}  // namespace

std::vector<int> SpreadsheetApp::_get_sheet_column_widths() const {
  std::vector<int> positions;
  try {
    if (sheet_ != nullptr) positions = sheet_->column_positions();
  } catch (const std::exception&) {
    positions.clear();
  }
  return sizes_from(positions, document_.column_widths(), editor::DEFAULT_COLUMN_WIDTH, document_.max_cols());
}

std::vector<int> SpreadsheetApp::_get_sheet_row_heights() const {
  std::vector<int> positions;
  try {
    if (sheet_ != nullptr) positions = sheet_->row_positions();
  } catch (const std::exception&) {
    positions.clear();
  }
  return sizes_from(positions, document_.row_heights(), editor::DEFAULT_ROW_HEIGHT, document_.max_rows());
}

void SpreadsheetApp::_sync_sheet_dimension_cache() {
  // Sizes are taken at the end of every drag; this catches anything else that
  // changed the grid's sizes, as a step of its own.
  _commit_sizes(true, QStringLiteral("열 너비"));
  _commit_sizes(false, QStringLiteral("행 높이"));
}

void SpreadsheetApp::_commit_sizes(bool columns, const QString& label) {
  if (sheet_ == nullptr || editor_->restoring()) return;
  if (sheet_->row_count() != document_.max_rows() || sheet_->column_count() != document_.max_cols()) return;
  _push_step(editor::sizes_step_to(document_, label.toStdString(), columns,
                                   columns ? _get_sheet_column_widths() : _get_sheet_row_heights()));
}

std::vector<int> SpreadsheetApp::_cached_column_widths() const { return document_.column_width_list(); }

std::vector<int> SpreadsheetApp::_cached_row_heights() const { return document_.row_height_list(); }

void SpreadsheetApp::_apply_sheet_dimensions() {
  if (sheet_ == nullptr) return;
  try {
    sheet_->set_column_widths(_cached_column_widths());
  } catch (const std::exception&) {
  }
  try {
    sheet_->set_row_heights(_cached_row_heights());
  } catch (const std::exception&) {
  }
  try {
    sheet_->redraw();
  } catch (const std::exception&) {
  }
}

// --- Giving a dragged size to the selection -------------------------------------

void SpreadsheetApp::_on_column_resized(int column, int width) {
  if (editor_->restoring()) return;  // sections shifting in a shape step
  try {
    if (sheet_ != nullptr && column >= 0 && width > 0) {
      _pending_column_resize = column;
      if (sheet_->is_column_resize_dragging()) {
        if (_column_resize_job == nullptr) {
          _column_resize_job = new QTimer(this);
          _column_resize_job->setSingleShot(true);
          connect(_column_resize_job, &QTimer::timeout, this, &SpreadsheetApp::_finish_column_resize);
          _column_resize_job->start(RESIZE_CHECK_MS);
        }
      } else {
        _pending_column_resize.reset();
        _apply_width_to_selected_columns(column);
        _commit_sizes(true, QStringLiteral("열 너비"));
      }
    }
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("열 너비 일괄 적용 실패: %1").arg(QString::fromUtf8(e.what())));
  }
  sync_header_widths();
}

void SpreadsheetApp::_finish_column_resize() {
  if (_column_resize_job != nullptr) {
    _column_resize_job->deleteLater();
    _column_resize_job = nullptr;
  }
  if (sheet_ != nullptr && sheet_->is_column_resize_dragging()) {
    _column_resize_job = new QTimer(this);
    _column_resize_job->setSingleShot(true);
    connect(_column_resize_job, &QTimer::timeout, this, &SpreadsheetApp::_finish_column_resize);
    _column_resize_job->start(RESIZE_CHECK_MS);
    return;
  }
  const std::optional<int> column = _pending_column_resize;
  _pending_column_resize.reset();
  if (!column) return;
  try {
    _apply_width_to_selected_columns(*column);
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("열 너비 일괄 적용 실패: %1").arg(QString::fromUtf8(e.what())));
  }
  // One drag, one step: the dragged column and the selected ones it was given to.
  _commit_sizes(true, QStringLiteral("열 너비"));
  sync_header_widths();
}

void SpreadsheetApp::_apply_width_to_selected_columns(int column) {
  if (sheet_ == nullptr) return;
  const std::vector<int> selected = sheet_->selected_whole_columns();
  if (selected.size() < 2 || std::find(selected.begin(), selected.end(), column) == selected.end()) return;
  const std::vector<int> widths = _get_sheet_column_widths();
  if (column >= static_cast<int>(widths.size())) return;
  const int new_width = widths[static_cast<size_t>(column)];
  for (int c : selected) {
    if (c != column) sheet_->set_column_width(c, new_width);
  }
  sheet_->redraw();
  update_status(QStringLiteral("선택한 %1개 열의 너비를 %2px로 맞췄습니다.").arg(selected.size()).arg(new_width));
}

void SpreadsheetApp::_on_row_resized(int row, int height) {
  if (editor_->restoring()) return;
  try {
    if (sheet_ != nullptr && row >= 0 && height > 0) {
      _pending_row_resize = row;
      if (sheet_->is_row_resize_dragging()) {
        if (_row_resize_job == nullptr) {
          _row_resize_job = new QTimer(this);
          _row_resize_job->setSingleShot(true);
          connect(_row_resize_job, &QTimer::timeout, this, &SpreadsheetApp::_finish_row_resize);
          _row_resize_job->start(RESIZE_CHECK_MS);
        }
      } else {
        _pending_row_resize.reset();
        _apply_height_to_selected_rows(row);
        _commit_sizes(false, QStringLiteral("행 높이"));
      }
    }
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("행 높이 일괄 적용 실패: %1").arg(QString::fromUtf8(e.what())));
  }
}

void SpreadsheetApp::_finish_row_resize() {
  if (_row_resize_job != nullptr) {
    _row_resize_job->deleteLater();
    _row_resize_job = nullptr;
  }
  if (sheet_ != nullptr && sheet_->is_row_resize_dragging()) {
    _row_resize_job = new QTimer(this);
    _row_resize_job->setSingleShot(true);
    connect(_row_resize_job, &QTimer::timeout, this, &SpreadsheetApp::_finish_row_resize);
    _row_resize_job->start(RESIZE_CHECK_MS);
    return;
  }
  const std::optional<int> row = _pending_row_resize;
  _pending_row_resize.reset();
  if (!row) return;
  try {
    _apply_height_to_selected_rows(*row);
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("행 높이 일괄 적용 실패: %1").arg(QString::fromUtf8(e.what())));
  }
  _commit_sizes(false, QStringLiteral("행 높이"));
}

void SpreadsheetApp::_apply_height_to_selected_rows(int row) {
  if (sheet_ == nullptr) return;
  const std::vector<int> selected = sheet_->selected_whole_rows();
  if (selected.size() < 2 || std::find(selected.begin(), selected.end(), row) == selected.end()) return;
  const std::vector<int> heights = _get_sheet_row_heights();
  if (row >= static_cast<int>(heights.size())) return;
  const int new_height = heights[static_cast<size_t>(row)];
  for (int r : selected) {
    if (r != row) sheet_->set_row_height(r, new_height);
  }
  sheet_->redraw();
  update_status(QStringLiteral("선택한 %1개 행의 높이를 %2px로 맞췄습니다.").arg(selected.size()).arg(new_height));
}

// --- Configuration header following the grid -------------------------------------

void SpreadsheetApp::sync_header_widths() {
  if (sheet_ == nullptr || header_ == nullptr) return;
  try {
    // The header follows the grid's widths as they stand, also during a drag; the
    // document takes them as one step when the drag ends.
    const std::vector<int> widths = _get_sheet_column_widths();
    // Header cells to the grid's widths, side by side, the index strip to the
    // grid's row index; then the strip to the grid's scroll position.
    header_->_fit_header_cells(widths, sheet_->row_index_width());
    sync_header_scroll();
    QTimer::singleShot(5, this, [this] { sync_header_scroll(); });
  } catch (const std::exception&) {
  }
}

void SpreadsheetApp::sync_header_scroll() {
  if (sheet_ == nullptr || header_ == nullptr) return;
  try {
    header_->_place_header_strip(sheet_->horizontal_scroll_offset());
  } catch (const std::exception&) {
  }
}

void SpreadsheetApp::_queue_header_scroll_sync() {
  if (_header_scroll_job != nullptr) return;  // one sync per burst of scroll updates
  _header_scroll_job = new QTimer(this);
  _header_scroll_job->setSingleShot(true);
  connect(_header_scroll_job, &QTimer::timeout, this, [this] {
    if (_header_scroll_job != nullptr) {
      _header_scroll_job->deleteLater();
      _header_scroll_job = nullptr;
    }
    sync_header_scroll();
  });
  _header_scroll_job->start(0);
}

}  // namespace zendri::ui

namespace zendri::ui {

// --- The configuration header as the rest of the window uses it ------------------

void SpreadsheetApp::_setup_config_headers() {
  if (header_ == nullptr) return;
  header_->_setup_config_headers(_get_sheet_column_widths(), sheet_ != nullptr ? sheet_->row_index_width() : 0);
}

QString SpreadsheetApp::get_column_label(int column) { return header_->get_column_label(column); }

void SpreadsheetApp::_show_header_column(int column) {
  // The grid scrolls sideways until the column is in view; the header follows
  // the grid's scroll position.
  if (sheet_ == nullptr || column < 1 || column > sheet_->column_count()) return;
  QScrollBar* bar = sheet_->horizontalScrollBar();
  const int left = sheet_->columnViewportPosition(column - 1);
  const int right = left + sheet_->columnWidth(column - 1);
  const int view = sheet_->viewport()->width();
  if (left < 0) {
    bar->setValue(bar->value() + left);
  } else if (right > view) {
    bar->setValue(bar->value() + std::min(left, right - view));  // a column wider than the view: its start
  }
}

void SpreadsheetApp::_scroll_header_by_wheel(QWheelEvent* event) {
  // The header scrolls with the grid: the wheel goes to the grid's horizontal
  // scroll bar, as over the scroll bar itself.
  if (sheet_ == nullptr || event == nullptr) return;
  QScrollBar* bar = sheet_->horizontalScrollBar();
  const QPointF centre(bar->width() / 2.0, bar->height() / 2.0);
  QWheelEvent forwarded(centre, bar->mapToGlobal(centre), event->pixelDelta(), event->angleDelta(), event->buttons(),
                        event->modifiers(), event->phase(), event->inverted());
  QCoreApplication::sendEvent(bar, &forwarded);
}

void SpreadsheetApp::clear_all_coordinates() {
  if (!dialogs().ask_yes_no_to_delete(this, QStringLiteral("확인"),
                            QStringLiteral("모든 이벤트 설정을 초기화하시겠습니까?\n(시트 데이터는 유지됩니다)"))) {
    return;
  }
  const editor::RecordsCapture capture(document_);
  document_.clear_coordinates_and_events();
  _record_step(capture.finish(document_, "이벤트 초기화"));
  _setup_config_headers();
  update_status(QStringLiteral("이벤트 설정이 초기화되었습니다."));
}

void SpreadsheetApp::_sync_live_column_settings() {
  header_->_sync_column_settings_from_widgets(true);
  std::string coordinate = document_.start_coordinate();
  std::string event = document_.start_event();
  if (w_.start_coord_entry != nullptr) {
    coordinate = profiles::normalize_coordinate_entry_text(w_.start_coord_entry->text().toStdString());
  }
  if (w_.start_event_combo != nullptr) {
    event = common::normalize_event_name(w_.start_event_combo->currentText().toStdString());
  }
  auto step = std::make_unique<editor::StartActionStep>(document_, "시작 설정", std::move(coordinate), std::move(event));
  if (step->changes_anything()) _push_step(std::move(step));
}

}  // namespace zendri::ui
