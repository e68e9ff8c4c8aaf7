// The grid in the window, as far as the configuration header and the run need it:
// created in the grid container, its rows copied for a run, its column widths and
// horizontal scrolling followed by the header, and the header rebuilt when a paste
// adds columns. The grid's own commands (alignment, sizes of selections, menus)
// come with the grid's part of the window.
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

void SpreadsheetApp::create_grid() {
  for (QWidget* child : sheet_container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    child->deleteLater();
  }
  sheet = new SheetGrid(max_rows, max_cols, sheet_container);
  sheet_container->layout()->addWidget(sheet);
  std::vector<int> widths;
  for (int c = 1; c <= max_cols; ++c) {
    const auto it = column_widths.find(c);
    widths.push_back(it != column_widths.end() ? it->second : default_column_width);
  }
  sheet->set_column_widths(widths);
  std::vector<int> heights;
  for (int r = 1; r <= max_rows; ++r) {
    const auto it = row_heights.find(r);
    heights.push_back(it != row_heights.end() ? it->second : default_row_height);
  }
  sheet->set_row_heights(heights);
  sheet->set_note_row(QStringLiteral("비고"), QColor(QStringLiteral("#FEF7E0")), QColor(QStringLiteral("#202124")));

  // The header follows the grid's column widths and its horizontal scrolling; a
  // burst of scroll updates moves the header strip once.
  connect(sheet, &SheetGrid::column_resized, this, [this](int, int) { _sync_header_from_grid(); });
  connect(sheet, &SheetGrid::column_resize_finished, this, [this](int) { _sync_header_from_grid(); });
  connect(sheet, &SheetGrid::horizontally_scrolled, this, [this](int) { _queue_header_scroll_sync(); });
  connect(sheet, &SheetGrid::shape_changed, this, [this](int rows, int columns) {
    max_rows = rows;
    if (columns != max_cols) {
      // Columns added by a paste get their header cells.
      _sync_column_settings_from_widgets(false);
      max_cols = columns;
      _setup_config_headers();
    }
  });
  _setup_config_headers();
}

void SpreadsheetApp::_queue_header_scroll_sync() {
  if (_header_scroll_queued) return;
  _header_scroll_queued = true;
  QTimer::singleShot(0, this, [this] {
    _header_scroll_queued = false;
    if (sheet != nullptr) _place_header_strip(sheet->horizontal_scroll_offset());
  });
}

void SpreadsheetApp::_sync_header_from_grid() {
  if (sheet == nullptr || column_containers.empty()) return;
  std::vector<int> widths = sheet->column_widths();
  widths.resize(static_cast<size_t>(max_cols), default_column_width);
  for (size_t i = 0; i < widths.size(); ++i) column_widths[static_cast<int>(i) + 1] = widths[i];
  _fit_header_cells(widths, sheet->row_index_width());
  _place_header_strip(sheet->horizontal_scroll_offset());
  QTimer::singleShot(5, this, [this] {
    if (sheet != nullptr) _place_header_strip(sheet->horizontal_scroll_offset());
  });
}

std::vector<std::vector<std::string>> SpreadsheetApp::_copy_grid_rows() const {
  if (sheet == nullptr) return {};
  return sheet->get_sheet_data();
}

}  // namespace zendri::ui
