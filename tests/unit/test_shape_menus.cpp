#include <gtest/gtest.h>

#include "app/editor/shape_menus.hpp"

using namespace zendri::editor;

namespace {
std::vector<std::string> labels(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.label);
  return out;
}
}  // namespace

TEST(ShapeMenus, ColumnMenu) {
  EXPECT_EQ(column_menu_entries(3, 1, false),
            (std::vector<MenuEntry>{{"C열 앞에 열 추가", ShapeCommand::insert_column_before},
                                    {"C열 뒤에 열 추가", ShapeCommand::insert_column_after},
                                    {"C열 삭제", ShapeCommand::delete_column}}));
  EXPECT_EQ(column_menu_entries(2, 2, false),
            (std::vector<MenuEntry>{{"선택한 2개 열 삭제", ShapeCommand::delete_column}}));
  EXPECT_EQ(labels(column_menu_entries(28, 1, false))[0], "AB열 앞에 열 추가");

  const auto running = column_menu_entries(3, 1, true);
  ASSERT_EQ(running.size(), 4u);
  for (const auto& e : running) EXPECT_FALSE(e.enabled) << e.label;
  EXPECT_EQ(running.back(), (MenuEntry{"실행 중에는 열을 추가/삭제할 수 없습니다", ShapeCommand::none, false, true}));
}

TEST(ShapeMenus, RowMenu) {
  struct Case {
    int row;
    int selected;
    bool note;
    std::vector<std::string> labels;
    std::vector<bool> enabled;
  };
  const Case cases[] = {
      {3, 3, true, {"선택한 행 삭제 (비고 제외 2개)"}, {true}},
      {3, 2, false, {"선택한 2개 행 삭제"}, {true}},
      {1, 1, true, {"비고행 앞에 행 추가 (불가능)", "비고행 뒤에 행 추가", "비고행 삭제 (불가능)"}, {false, true, false}},
      {4, 1, false, {"3번행 앞에 행 추가", "3번행 뒤에 행 추가", "3번행 삭제"}, {true, true, true}},
  };
  for (const auto& c : cases) {
    const auto entries = row_menu_entries(c.row, c.selected, c.note, false);
    EXPECT_EQ(labels(entries), c.labels) << c.row;
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].enabled, c.enabled[i]) << entries[i].label;
  }
  const auto note = row_menu_entries(1, 1, true, false);
  EXPECT_EQ(note[1].command, ShapeCommand::insert_row_after);
  EXPECT_EQ(row_menu_entries(4, 1, false, false)[2].command, ShapeCommand::delete_row);

  const auto running = row_menu_entries(4, 1, false, true);
  ASSERT_EQ(running.size(), 4u);
  for (const auto& e : running) EXPECT_FALSE(e.enabled);
  EXPECT_EQ(running.back().label, "실행 중에는 행을 추가/삭제할 수 없습니다");
  EXPECT_TRUE(running.back().separator_before);
}
