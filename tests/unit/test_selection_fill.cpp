// Region growth (Ctrl+A), the destination rule (Ctrl+Shift+arrow) and the fill
// plan (Ctrl+D, Ctrl+R) over sheets drawn as text pictures.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/editor/selection_fill.hpp"

using namespace zendri::editor;

namespace {

// A picture: one string per grid row, '#' a filled cell, 's' a cell of spaces,
// anything else an empty cell. Rows keep their own lengths.
SheetTexts sheet(const std::vector<std::string>& picture) {
  SheetTexts out;
  for (const auto& line : picture) {
    std::vector<std::string> row;
    for (char ch : line) row.push_back(ch == '#' ? "x" : ch == 's' ? "  \t\u3000" : "");
    out.push_back(row);
  }
  return out;
}

UsableArea area_of(const SheetTexts& data) {
  size_t longest = 0;
  for (const auto& row : data) longest = std::max(longest, row.size());
  return usable_area(static_cast<int>(data.size()), static_cast<int>(longest), 1000, 1000);
}

// Growth one pass at a time, four tests per pass in the order top, bottom, left,
// right, each seeing the bounds the tests before it left: the behaviour the fast
// growth has to match.
CellRect grow_by_passes(const SheetTexts& data, UsableArea area, GridCell start) {
  CellRect r{start.row, start.column, start.row, start.column};
  auto row_has = [&](int row, int from, int to) {
    for (int c = from; c <= to; ++c)
      if (cell_has_data(data, row, c)) return true;
    return false;
  };
  auto column_has = [&](int column, int from, int to) {
    for (int row = from; row <= to; ++row)
      if (cell_has_data(data, row, column)) return true;
    return false;
  };
  for (bool changed = true; changed;) {
    changed = false;
    if (r.top > 0 && row_has(r.top - 1, r.left, r.right)) --r.top, changed = true;
    if (r.bottom + 1 < area.rows && row_has(r.bottom + 1, r.left, r.right)) ++r.bottom, changed = true;
    if (r.left > 0 && column_has(r.left - 1, r.top, r.bottom)) --r.left, changed = true;
    if (r.right + 1 < area.columns && column_has(r.right + 1, r.top, r.bottom)) ++r.right, changed = true;
  }
  return r;
}

}  // namespace

TEST(SelectionFill, UsableAreaAndData) {
  EXPECT_EQ(usable_area(101, 10, 101, 10).rows, 101);
  EXPECT_EQ(usable_area(101, 10, 101, 10).columns, 10);
  // The window's counts and the data's shape: the smaller of each.
  EXPECT_EQ(usable_area(50, 12, 101, 10).rows, 50);
  EXPECT_EQ(usable_area(50, 12, 101, 10).columns, 10);
  EXPECT_TRUE(usable_area(0, 0, 101, 10).empty());
  EXPECT_EQ(usable_area(0, 5, 101, 10).columns, 0);

  EXPECT_TRUE(text_holds_data("a"));
  EXPECT_TRUE(text_holds_data(" 가 "));
  EXPECT_TRUE(text_holds_data("\u00a0x"));
  EXPECT_FALSE(text_holds_data(""));
  EXPECT_FALSE(text_holds_data(" \t\r\n"));
  EXPECT_FALSE(text_holds_data("\u3000\u00a0"));  // ideographic and no-break spaces

  const SheetTexts data = sheet({"#s", "", "..#"});
  EXPECT_TRUE(cell_has_data(data, 0, 0));
  EXPECT_FALSE(cell_has_data(data, 0, 1));   // spaces
  EXPECT_FALSE(cell_has_data(data, 1, 0));   // past the row's end
  EXPECT_FALSE(cell_has_data(data, 3, 0));   // past the last row
  EXPECT_FALSE(cell_has_data(data, -1, 0));
  EXPECT_TRUE(cell_has_data(data, 2, 2));
}

TEST(SelectionFill, GrowsTheFilledBlockAroundACell) {
  struct Case {
    const char* name;
    std::vector<std::string> picture;
    GridCell start;
    CellRect region;
  };
  const std::vector<Case> cases = {
      {"a lone cell", {"....", ".#..", "...."}, {1, 1}, {1, 1, 1, 1}},
      {"a block in the data rows",
       {"....", "###.", "###.", "###.", "...."}, {2, 1}, {1, 0, 3, 2}},
      // (1,0), (1,1), (2,1): the empty (2,0) is taken in with the rectangle.
      {"an L takes in its empty corner", {"..", "##", ".#", ".."}, {1, 0}, {1, 0, 2, 1}},
      {"a cell touching only at a corner stays out",
       {"....", ".##.", ".##.", "...#"}, {1, 1}, {1, 1, 2, 2}},
      {"text in the note row joins the block", {"..#", "###", "###"}, {2, 0}, {0, 0, 2, 2}},
      {"cells of spaces do not join", {"sss", "s#s", "sss"}, {1, 1}, {1, 1, 1, 1}},
      {"growth reaches a cell only through the widened rectangle",
       // The cell at (0,3) touches the rectangle only once (1,3) has joined.
       {"...#", "####", "...."}, {1, 0}, {0, 0, 1, 3}},
      {"a staircase pulls in the whole box",
       {"#...", "##..", ".##.", "..##"}, {0, 0}, {0, 0, 3, 3}},
      {"ragged rows: short rows read as empty", {"###", "#", "###"}, {1, 0}, {0, 0, 2, 2}},
  };
  for (const auto& c : cases) {
    const SheetTexts data = sheet(c.picture);
    const UsableArea area = area_of(data);
    EXPECT_EQ(grow_data_region(data, area, c.start), c.region) << c.name;
    EXPECT_EQ(grow_by_passes(data, area, c.start), c.region) << c.name << " (pass by pass)";
  }
}

TEST(SelectionFill, GrowthStopsAtTheUsableArea) {
  // Data beyond max_rows / max_cols is not looked at.
  const SheetTexts data = sheet({"####", "####", "####"});
  const UsableArea area = usable_area(3, 4, 2, 3);
  EXPECT_EQ(grow_data_region(data, area, {0, 0}), (CellRect{0, 0, 1, 2}));
}

TEST(SelectionFill, GrowthMatchesPassByPassOnRandomSheets) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 400; ++round) {
    const int rows = 1 + static_cast<int>(rng() % 14);
    const int columns = 1 + static_cast<int>(rng() % 14);
    const int density = 10 + static_cast<int>(rng() % 60);
    std::vector<std::string> picture;
    for (int r = 0; r < rows; ++r) {
      std::string line;
      const int length = static_cast<int>(rng() % static_cast<unsigned>(columns + 1));
      for (int c = 0; c < length; ++c) {
        const int roll = static_cast<int>(rng() % 100);
        line += roll < density ? '#' : roll < density + 5 ? 's' : '.';
      }
      picture.push_back(line);
    }
    const SheetTexts data = sheet(picture);
    const UsableArea area = usable_area(rows, columns, rows - static_cast<int>(rng() % 2), columns);
    if (area.empty()) continue;
    const GridCell start{static_cast<int>(rng() % static_cast<unsigned>(area.rows)),
                         static_cast<int>(rng() % static_cast<unsigned>(area.columns))};
    ASSERT_EQ(grow_data_region(data, area, start), grow_by_passes(data, area, start)) << "round " << round;
  }
}

TEST(SelectionFill, DestinationRule) {
  // One column: data in grid rows 1-5 and 9-12 of 16 rows; row 14 holds spaces.
  std::vector<std::string> picture(16, ".");
  for (int r : {1, 2, 3, 4, 5, 9, 10, 11, 12}) picture[static_cast<size_t>(r)] = "#";
  picture[14] = "s";
  const SheetTexts column = sheet(picture);
  const UsableArea area = usable_area(16, 1, 16, 1);

  struct Case {
    const char* name;
    GridCell from;
    Direction direction;
    GridCell to;
  };
  const std::vector<Case> cases = {
      {"inside a run: to its end", {1, 0}, Direction::down, {5, 0}},
      {"at a run's end: to the next filled cell", {5, 0}, Direction::down, {9, 0}},
      {"second run", {9, 0}, Direction::down, {12, 0}},
      {"no more data: the last usable row (spaces are empty)", {12, 0}, Direction::down, {15, 0}},
      {"at the edge: no move", {15, 0}, Direction::down, {15, 0}},
      {"up from empty: the first filled cell", {8, 0}, Direction::up, {5, 0}},
      {"up inside a run", {12, 0}, Direction::up, {9, 0}},
      {"up from a run's start", {1, 0}, Direction::up, {0, 0}},
      {"up from the note row: no move", {0, 0}, Direction::up, {0, 0}},
      {"sideways in a single column: no move", {3, 0}, Direction::left, {3, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_destination(column, area, c.from, c.direction), c.to) << c.name;
  }

  // Sideways, with the usable area cutting the row short.
  const SheetTexts row = sheet({"##..#.##...#"});
  const UsableArea short_area = usable_area(1, 12, 1, 10);
  EXPECT_EQ(find_destination(row, short_area, {0, 0}, Direction::right), (GridCell{0, 1}));
  EXPECT_EQ(find_destination(row, short_area, {0, 1}, Direction::right), (GridCell{0, 4}));
  EXPECT_EQ(find_destination(row, short_area, {0, 4}, Direction::right), (GridCell{0, 6}));
  EXPECT_EQ(find_destination(row, short_area, {0, 6}, Direction::right), (GridCell{0, 7}));
  EXPECT_EQ(find_destination(row, short_area, {0, 7}, Direction::right), (GridCell{0, 9}));  // (0,11) is outside
  EXPECT_EQ(find_destination(row, short_area, {0, 9}, Direction::left), (GridCell{0, 7}));
}

TEST(SelectionFill, FillPlans) {
  struct Case {
    const char* name;
    FillDirection direction;
    int top, left, bottom, right;  // selection bounds, bottom and right exclusive
    std::optional<FillPlan> plan;
  };
  using D = FillDirection;
  const std::vector<Case> cases = {
      {"one cell in the first data row: from the note row", D::down, 1, 0, 2, 1,
       FillPlan{D::down, 0, 1, 0, 2, 1}},
      {"one row of three cells: from the row above", D::down, 5, 2, 6, 5, FillPlan{D::down, 4, 5, 2, 6, 5}},
      {"rows 3 to 6, columns B to C: row 3 into 4 to 6", D::down, 3, 1, 7, 3,
       FillPlan{D::down, 3, 4, 1, 7, 3}},
      {"a note-row cell: nothing above", D::down, 0, 0, 1, 1, std::nullopt},
      {"a whole note row: nothing above", D::down, 0, 0, 1, 10, std::nullopt},
      {"targets beyond the counts are dropped", D::down, 2, 8, 4, 12, FillPlan{D::down, 2, 3, 8, 4, 10}},
      {"one cell: from the column to the left", D::right, 4, 3, 5, 4, FillPlan{D::right, 2, 4, 3, 5, 4}},
      {"columns B to D: B into C and D", D::right, 1, 1, 3, 4, FillPlan{D::right, 1, 1, 2, 3, 4}},
      {"column A: nothing to the left", D::right, 2, 0, 5, 1, std::nullopt},
      {"columns A and B over four rows: A into B", D::right, 0, 0, 4, 2,
       FillPlan{D::right, 0, 0, 1, 4, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plan_fill(c.direction, c.top, c.left, c.bottom, c.right, 101, 10), c.plan) << c.name;
  }
  EXPECT_EQ(plan_fill(D::down, 3, 1, 7, 3, 101, 10)->cell_count(), 6);
  EXPECT_TRUE(plan_fill(D::down, 100, 0, 101, 1, 50, 10)->empty());  // rows past max_rows
}

TEST(SelectionFill, GridAddresses) {
  EXPECT_EQ(grid_address({0, 0}), "A1");   // the note row is row 1
  EXPECT_EQ(grid_address({1, 0}), "A2");   // the data row labelled "1"
  EXPECT_EQ(grid_address({10, 2}), "C11");
  EXPECT_EQ(grid_address({99, 26}), "AA100");
}

TEST(SelectionFill, LargeBlockAroundAnEmptyColumn) {
  // 2,000 x 200 filled except column 150, which holds only the note row's cell:
  // that one cell joins the two halves; without it they stay apart.
  SheetTexts data(2000, std::vector<std::string>(200, "v"));
  for (auto& row : data) row[150] = "";
  data[0][150] = "note";
  const UsableArea area = usable_area(2000, 200, 2000, 200);
  EXPECT_EQ(grow_data_region(data, area, {1000, 100}), (CellRect{0, 0, 1999, 199}));
  data[0][150] = " ";
  EXPECT_EQ(grow_data_region(data, area, {1000, 100}), (CellRect{0, 0, 1999, 149}));
  EXPECT_EQ(grow_data_region(data, area, {5, 180}), (CellRect{0, 151, 1999, 199}));
}
