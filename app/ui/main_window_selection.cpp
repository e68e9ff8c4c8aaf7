// The grid's spreadsheet-style keys as the window names them; the work is the
// selection keys' (selection_keys).
#include "app/ui/main_window.hpp"
#include "app/ui/selection_keys.hpp"

namespace zendri::ui {

void SpreadsheetApp::select_contiguous_region() { selection_->select_contiguous_region(); }
void SpreadsheetApp::select_contiguous_direction(editor::Direction direction) {
  selection_->select_contiguous_direction(direction);
}
void SpreadsheetApp::fill_from_adjacent_cells(editor::FillDirection direction) {
  selection_->fill_from_adjacent_cells(direction);
}

}  // namespace zendri::ui
