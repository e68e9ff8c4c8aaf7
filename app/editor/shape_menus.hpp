// What the grid's context menus offer: the column menu (on the column header and
// on every widget of a header cell) and the row menu (on the row index). The
// entries depend on the clicked position, the whole-column (whole-row) selection
// and whether a run is active; the window turns them into a pop-up menu.
#pragma once

#include <string>
#include <vector>

namespace zendri::editor {

enum class ShapeCommand {
  none,  // a notice or an entry that is always disabled
  insert_column_before,
  insert_column_after,
  delete_column,
  insert_row_before,
  insert_row_after,
  delete_row,
};

struct MenuEntry {
  std::string label;
  ShapeCommand command = ShapeCommand::none;
  bool enabled = true;
  bool separator_before = false;

  bool operator==(const MenuEntry&) const = default;
};

// Column menu for column number `column`. `selected_columns` is the number of
// whole columns selected with the clicked one among them (after the menu's own
// selection rule: a click outside the selection selects the clicked column alone,
// which makes it 1).
std::vector<MenuEntry> column_menu_entries(int column, int selected_columns, bool running);

// Row menu for grid row number `row` (1 = the note row). `selected_rows` counts the
// whole rows selected with the clicked one among them (1 when it stands alone);
// `note_row_selected` tells whether the note row is among them.
std::vector<MenuEntry> row_menu_entries(int row, int selected_rows, bool note_row_selected, bool running);

}  // namespace zendri::editor
