// Column widths and row heights: the size caches, giving a dragged size to the
// other selected columns (rows) once the drag has ended, and keeping the
// configuration header above the grid lined up with the grid's columns.
#include <QTimer>

#include <algorithm>
#include <exception>
#include <numeric>

#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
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
    if (sheet != nullptr) positions = sheet->column_positions();
  } catch (const std::exception&) {
    positions.clear();
  }
  return sizes_from(positions, column_widths, default_column_width, max_cols);
}

std::vector<int> SpreadsheetApp::_get_sheet_row_heights() const {
  std::vector<int> positions;
  try {
    if (sheet != nullptr) positions = sheet->row_positions();
  } catch (const std::exception&) {
    positions.clear();
  }
  return sizes_from(positions, row_heights, default_row_height, max_rows);
}

void SpreadsheetApp::_sync_sheet_dimension_cache() {
  const std::vector<int> widths = _get_sheet_column_widths();
  for (size_t k = 0; k < widths.size(); ++k) column_widths[static_cast<int>(k) + 1] = widths[k];
  const std::vector<int> heights = _get_sheet_row_heights();
  for (size_t k = 0; k < heights.size(); ++k) row_heights[static_cast<int>(k) + 1] = heights[k];
}

std::vector<int> SpreadsheetApp::_cached_column_widths() const {
  std::vector<int> widths;
  widths.reserve(static_cast<size_t>(std::max(0, max_cols)));
  for (int c = 1; c <= max_cols; ++c) {
    const auto it = column_widths.find(c);
    widths.push_back(it != column_widths.end() ? it->second : default_column_width);
  }
  return widths;
}

std::vector<int> SpreadsheetApp::_cached_row_heights() const {
  std::vector<int> heights;
  heights.reserve(static_cast<size_t>(std::max(0, max_rows)));
  for (int r = 1; r <= max_rows; ++r) {
    const auto it = row_heights.find(r);
    heights.push_back(it != row_heights.end() ? it->second : default_row_height);
  }
  return heights;
}

void SpreadsheetApp::_apply_sheet_dimensions() {
  if (sheet == nullptr) return;
  try {
    sheet->set_column_widths(_cached_column_widths());
  } catch (const std::exception&) {
  }
  try {
    sheet->set_row_heights(_cached_row_heights());
  } catch (const std::exception&) {
  }
  try {
    sheet->redraw();
  } catch (const std::exception&) {
  }
}

// --- Giving a dragged size to the selection -------------------------------------

void SpreadsheetApp::_on_column_resized(int column, int width) {
  try {
    if (sheet != nullptr && column >= 0 && width > 0) {
      _pending_column_resize = column;
      if (sheet->is_column_resize_dragging()) {
        if (_column_resize_job == nullptr) {
          _column_resize_job = new QTimer(this);
          _column_resize_job->setSingleShot(true);
          connect(_column_resize_job, &QTimer::timeout, this, &SpreadsheetApp::_finish_column_resize);
          _column_resize_job->start(RESIZE_CHECK_MS);
        }
      } else {
        _pending_column_resize.reset();
        _apply_width_to_selected_columns(column);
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
  if (sheet != nullptr && sheet->is_column_resize_dragging()) {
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
  sync_header_widths();
}

void SpreadsheetApp::_apply_width_to_selected_columns(int column) {
  if (sheet == nullptr) return;
  const std::vector<int> selected = sheet->selected_whole_columns();
  if (selected.size() < 2 || std::find(selected.begin(), selected.end(), column) == selected.end()) return;
  const std::vector<int> widths = _get_sheet_column_widths();
  if (column >= static_cast<int>(widths.size())) return;
  const int new_width = widths[static_cast<size_t>(column)];
  for (int c : selected) {
    if (c != column) sheet->set_column_width(c, new_width);
  }
  sheet->redraw();
  _sync_sheet_dimension_cache();
  update_status(QStringLiteral("선택한 %1개 열의 너비를 %2px로 맞췄습니다.").arg(selected.size()).arg(new_width));
}

void SpreadsheetApp::_on_row_resized(int row, int height) {
  try {
    if (sheet != nullptr && row >= 0 && height > 0) {
      _pending_row_resize = row;
      if (sheet->is_row_resize_dragging()) {
        if (_row_resize_job == nullptr) {
          _row_resize_job = new QTimer(this);
          _row_resize_job->setSingleShot(true);
          connect(_row_resize_job, &QTimer::timeout, this, &SpreadsheetApp::_finish_row_resize);
          _row_resize_job->start(RESIZE_CHECK_MS);
        }
      } else {
        _pending_row_resize.reset();
        _apply_height_to_selected_rows(row);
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
  if (sheet != nullptr && sheet->is_row_resize_dragging()) {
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
}

void SpreadsheetApp::_apply_height_to_selected_rows(int row) {
  if (sheet == nullptr) return;
  const std::vector<int> selected = sheet->selected_whole_rows();
  if (selected.size() < 2 || std::find(selected.begin(), selected.end(), row) == selected.end()) return;
  const std::vector<int> heights = _get_sheet_row_heights();
  if (row >= static_cast<int>(heights.size())) return;
  const int new_height = heights[static_cast<size_t>(row)];
  for (int r : selected) {
    if (r != row) sheet->set_row_height(r, new_height);
  }
  sheet->redraw();
  _sync_sheet_dimension_cache();
  update_status(QStringLiteral("선택한 %1개 행의 높이를 %2px로 맞췄습니다.").arg(selected.size()).arg(new_height));
}

// --- Configuration header following the grid -------------------------------------

void SpreadsheetApp::sync_header_widths() {
  if (sheet == nullptr || header_frame == nullptr) return;
  try {
    const std::vector<int> widths = _get_sheet_column_widths();
    for (size_t i = 0; i < widths.size(); ++i) column_widths[static_cast<int>(i) + 1] = widths[i];
    // Header cells to the grid's widths, side by side, the index strip to the
    // grid's row index; then the strip to the grid's scroll position.
    _fit_header_cells(widths, sheet->row_index_width());
    sync_header_scroll();
    QTimer::singleShot(5, this, [this] { sync_header_scroll(); });
  } catch (const std::exception&) {
  }
}

void SpreadsheetApp::sync_header_scroll() {
  if (sheet == nullptr || header_frame == nullptr) return;
  try {
    _place_header_strip(sheet->horizontal_scroll_offset());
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
