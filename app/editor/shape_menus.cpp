#include "app/editor/shape_menus.hpp"

#include "app/editor/document.hpp"
#include "app/profiles/column_settings.hpp"

namespace zendri::editor {

namespace {

void add_running_notice(std::vector<MenuEntry>& entries, bool running, const char* notice) {
  if (!running) return;
  for (MenuEntry& e : entries) e.enabled = false;
  entries.push_back({notice, ShapeCommand::none, false, true});
}

}  // namespace

std::vector<MenuEntry> column_menu_entries(int column, int selected_columns, bool running) {
  std::vector<MenuEntry> entries;
  if (selected_columns >= 2) {
    entries.push_back({"선택한 " + std::to_string(selected_columns) + "개 열 삭제", ShapeCommand::delete_column});
  } else {
    const std::string label = profiles::column_letters(column);
    entries.push_back({label + "열 앞에 열 추가", ShapeCommand::insert_column_before});
    entries.push_back({label + "열 뒤에 열 추가", ShapeCommand::insert_column_after});
    entries.push_back({label + "열 삭제", ShapeCommand::delete_column});
  }
  add_running_notice(entries, running, "실행 중에는 열을 추가/삭제할 수 없습니다");
  return entries;
}

std::vector<MenuEntry> row_menu_entries(int row, int selected_rows, bool note_row_selected, bool running) {
  std::vector<MenuEntry> entries;
  if (selected_rows >= 2) {
    if (note_row_selected) {
      entries.push_back({"선택한 행 삭제 (비고 제외 " + std::to_string(selected_rows - 1) + "개)",
                         ShapeCommand::delete_row});
    } else {
      entries.push_back({"선택한 " + std::to_string(selected_rows) + "개 행 삭제", ShapeCommand::delete_row});
    }
  } else if (row == 1) {
    entries.push_back({"비고행 앞에 행 추가 (불가능)", ShapeCommand::none, false});
    entries.push_back({"비고행 뒤에 행 추가", ShapeCommand::insert_row_after});
    entries.push_back({"비고행 삭제 (불가능)", ShapeCommand::none, false});
  } else {
    const std::string label = row_label(row);
    entries.push_back({label + "행 앞에 행 추가", ShapeCommand::insert_row_before});
    entries.push_back({label + "행 뒤에 행 추가", ShapeCommand::insert_row_after});
    entries.push_back({label + "행 삭제", ShapeCommand::delete_row});
  }
  add_running_notice(entries, running, "실행 중에는 행을 추가/삭제할 수 없습니다");
  return entries;
}

}  // namespace zendri::editor
