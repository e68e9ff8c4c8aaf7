/*
 * Checks an editor document by giving each column and row a recognisable mark, changing the grid's
 * shape once or more, and reading the marks back from where they should now stand. Inserts,
 * deletes, moves, resizes and restores go through the document, while column records are mostly
 * written through the map-like views it hands out. Columns and rows of settings and sizes count
 * from 1, but alignment keys, move orders and run indexes count from 0, so the same column C is 3
 * in one and 2 in the other. Snapshots compare whole states, which catches changes no single
 * expectation names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/document.hpp"

using namespace zendri::editor;
using zendri::profiles::ColumnConfig;

namespace {

// Column c is told apart by its event "e{c}", coordinates "{c},{c}", delay c / 2,
// width 100 + c and, for every column, a column alignment; each row r has height
// 20 + r.
struct MarkedDocument : ::testing::Test {
  // Rows come first, then columns. Row 1 is the note row, which operations must keep at the top.
  EditorDocument doc{11, 10};

  void SetUp() override {
    for (int c = 1; c <= 10; ++c) {
      auto& views = doc.views();
      views.column_events[c] = "e" + std::to_string(c);
      views.column_coordinates[c] = std::to_string(c) + "," + std::to_string(c);
      views.column_delays[c] = c / 2.0;
      doc.set_column_width(c, 100 + c);
      // Alignment keys are one less than the column number: column 1 is stored under key 0 as
      // "left", column 2 under key 1 as "right".
      doc.set_column_alignment(c - 1, c % 2 ? "left" : "right");
    }
    for (int r = 1; r <= 11; ++r) doc.set_row_height(r, 20 + r);
  }

  // The mark of the column now standing at `column`: its event name, "" for a
  // default record.
  std::string event_at(int column) const { return doc.column(column).event; }
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (int c = 1; c <= doc.max_cols(); ++c) out.push_back(event_at(c));
    return out;
  }
  // Shows which records exist at all, which event_at cannot tell, since a default record also
  // reads as "".
  std::vector<int> keys() const { return doc.column_configs().keys().to_vector(); }
};

}  // namespace

TEST_F(MarkedDocument, InsertingBeforeCMovesEverythingFromCOn) {
  const ShapeSpan span = doc.insert_columns(3, 1);
  ASSERT_TRUE(span.ok());
  EXPECT_EQ(span.first, 3);
  EXPECT_EQ(doc.max_cols(), 11);
  EXPECT_EQ(events(), (std::vector<std::string>{"e1", "e2", "", "e3", "e4", "e5", "e6", "e7", "e8", "e9", "e10"}));
  EXPECT_EQ(doc.column(3), ColumnConfig{}) << "the new C has default settings";
  EXPECT_EQ(doc.column(4).coordinates, "3,3");
  // The last column had delay 10 / 2 = 5.0 and moved from 10 to 11, so the shift reaches the end
  // of the grid.
  EXPECT_DOUBLE_EQ(doc.column(11).delay, 5.0);
  // The 120 in third place is the default width given to the new column.
  EXPECT_EQ(doc.column_width_list(), (std::vector<int>{101, 102, 120, 103, 104, 105, 106, 107, 108, 109, 110}));
  // Column alignments: A, B stay; the new C has none; the former C..J are at D..K.
  EXPECT_EQ(doc.column_alignments().at(1), "right");
  // Key 2 is the new C. It gets a record and a width but no alignment entry, so the alignment map
  // stays at 10 entries while the records grow to 11.
  EXPECT_FALSE(doc.column_alignments().contains(2));
  EXPECT_EQ(doc.column_alignments().at(3), "left");
  EXPECT_EQ(doc.column_alignments().at(10), "right");
  EXPECT_EQ(doc.column_alignments().size(), 10u);
  EXPECT_EQ(keys().size(), 11u);
  // Rows are not touched by a column operation.
  EXPECT_EQ(doc.row_height(5), 25);
}

TEST_F(MarkedDocument, InsertionsClampTheirPosition) {
  // Insert positions run from 1 to one past the last column, here 11. So 0 and -5 become 1, and 99
  // becomes 11, which appends and leaves the first three events alone.
  const struct {
    int position;
    int count;
    int first;
    std::vector<std::string> head;  // the first three events afterwards
  } cases[] = {
      {0, 2, 1, {"", "", "e1"}},
      {-5, 1, 1, {"", "e1", "e2"}},
      {11, 1, 11, {"e1", "e2", "e3"}},
      {99, 3, 11, {"e1", "e2", "e3"}},
  };
  for (const auto& c : cases) {
    // A new document for each case, because an insertion raises the column count and with it the
    // upper limit of the next clamp.
    EditorDocument fresh{11, 10};
    for (int k = 1; k <= 10; ++k) fresh.views().column_events[k] = "e" + std::to_string(k);
    const ShapeSpan span = fresh.insert_columns(c.position, c.count);
    EXPECT_EQ(span.first, c.first) << c.position;
    EXPECT_EQ(fresh.max_cols(), 10 + c.count);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(fresh.column(k + 1).event, c.head[static_cast<size_t>(k)]) << c.position;
  }
  // A count of zero is refused rather than treated as a successful insertion of nothing, and the
  // grid keeps its size.
  EXPECT_EQ(doc.insert_columns(2, 0).refusal, ShapeRefusal::empty_count);
  EXPECT_EQ(doc.max_cols(), 10);
}

TEST_F(MarkedDocument, DeletingRunsRightToLeftLikeTheColumnCommand) {
  // Whole columns B, C and E: E first, then B..C as one run.
  const auto runs = consecutive_runs({4, 1, 2});
  // The indexes come unsorted; the result is sorted, with neighbours joined into inclusive first
  // and last pairs.
  ASSERT_EQ(runs, (std::vector<std::pair<int, int>>{{1, 2}, {4, 4}}));
  // Going from the right keeps the indexes of the remaining runs valid. If B..C went first, E
  // would slide to position 3 and deleting position 5 would hit the former G.
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    // Turns a 0-based inclusive pair into a 1-based start and a count: {1, 2} becomes start 2,
    // count 2, and {4, 4} becomes start 5, count 1.
    ASSERT_TRUE(doc.delete_columns(it->first + 1, it->second - it->first + 1).ok());
  }
  EXPECT_EQ(doc.max_cols(), 7);
  EXPECT_EQ(events(), (std::vector<std::string>{"e1", "e4", "e6", "e7", "e8", "e9", "e10"}));
  EXPECT_EQ(doc.column(2).coordinates, "4,4") << "the former D is B and keeps its settings";
  EXPECT_EQ(doc.column_width_list(), (std::vector<int>{101, 104, 106, 107, 108, 109, 110}));
  EXPECT_EQ(doc.column_widths().size(), 7u);
  EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << "records refilled in ascending order";
  EXPECT_EQ(doc.column_alignments().size(), 7u);
  EXPECT_EQ(doc.column_alignments().at(1), "right") << "D's alignment moved to B";
  EXPECT_EQ(doc.column_alignments().at(2), "right") << "F's alignment moved to C";
}

TEST_F(MarkedDocument, DeletionRefusalsAndClamps) {
  struct Case {
    int first;
    int count;
    ShapeRefusal refusal;
    int max_cols_after;
  };
  // The start is clamped and the count cut before the refusal is decided. That is why {0, 99}
  // turns into all ten columns and is refused, while {10, 5} shrinks to one column and succeeds.
  const Case cases[] = {
      {1, 10, ShapeRefusal::keep_one_column, 10},  // every column
      {0, 99, ShapeRefusal::keep_one_column, 10},  // clamped to 1, cut to 10
      {10, 5, ShapeRefusal::none, 9},              // cut to the last column
      {42, 1, ShapeRefusal::none, 9},              // clamped to J
      {3, 0, ShapeRefusal::empty_count, 10},
  };
  for (const auto& c : cases) {
    EditorDocument fresh{11, 10};
    EXPECT_EQ(fresh.delete_columns(c.first, c.count).refusal, c.refusal) << c.first << "+" << c.count;
    EXPECT_EQ(fresh.max_cols(), c.max_cols_after) << c.first << "+" << c.count;
  }
  EditorDocument single{5, 1};
  // Without a count one column is meant, and the last remaining column cannot go.
  EXPECT_EQ(single.delete_columns(1).refusal, ShapeRefusal::keep_one_column);
  EXPECT_EQ(refusal_message(ShapeRefusal::keep_one_column), "최소 1개의 열은 유지해야 합니다.");
  EXPECT_EQ(refusal_message(ShapeRefusal::note_row), "첫 번째 행(비고)은 삭제할 수 없습니다.");
  EXPECT_EQ(refusal_message(ShapeRefusal::keep_one_row), "최소 1개의 행은 유지해야 합니다.");
}

TEST_F(MarkedDocument, ColumnDeletionDropsRecordsBeyondTheGrid) {
  doc.views().column_delays[15];  // a read through a view adds a record for 15
  ASSERT_EQ(doc.column_configs().size(), 11u);
  // The map is rebuilt for the columns that remain: ten records less the deleted one gives 1 to 9,
  // and the record at 15 is not carried over.
  ASSERT_TRUE(doc.delete_columns(1).ok());
  EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(doc.views().column_events.size(), 9u) << "every view sees the refilled map";
}

TEST_F(MarkedDocument, RowsShiftHeightsAndAlignmentsButNoColumnSetting) {
  doc.set_row_alignment(4, "right");
  doc.set_cell_alignment(5, 2, "left");
  // Taken after the two alignments above are set, so the last check can show that an insertion and
  // its matching deletion cancel out.
  const EditorState columns_before = doc.snapshot();

  // After the note row: a new first data row; the former "1" becomes "2".
  ShapeSpan span = doc.insert_rows(1, 2);
  ASSERT_TRUE(span.ok());
  EXPECT_EQ(span.first, 2) << "nothing goes before the note row";
  EXPECT_EQ(doc.max_rows(), 13);
  // The note row keeps 21, the two new rows get the default 28, and the former rows 2 to 11 follow
  // with their heights unchanged.
  EXPECT_EQ(doc.row_height_list(), (std::vector<int>{21, 28, 28, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}));
  // Index 4 moves down by the two inserted rows. In the cell entry only the row part shifts, from
  // (5, 2) to (7, 2).
  EXPECT_EQ(doc.row_alignments().at(6), "right");
  EXPECT_EQ(doc.cell_alignments().at({7, 2}), "left");
  // Column settings and widths are as before.
  const EditorState after = doc.snapshot();
  EXPECT_EQ(after.columns, columns_before.columns);
  EXPECT_EQ(after.column_widths, columns_before.column_widths);
  EXPECT_EQ(after.alignments.column_alignments, columns_before.alignments.column_alignments);

  // Removes exactly the two rows just inserted, so heights and alignments must return to their
  // starting state.
  span = doc.delete_rows(2, 2);
  ASSERT_TRUE(span.ok());
  EXPECT_EQ(doc.max_rows(), 11);
  EXPECT_EQ(doc.row_height_list(), (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}));
  EXPECT_EQ(doc.row_heights().size(), 11u);
  EXPECT_EQ(doc.alignments(), columns_before.alignments);
}

TEST_F(MarkedDocument, RowDeletionRefusalsAndCellAlignments) {
  EXPECT_EQ(doc.delete_rows(1).refusal, ShapeRefusal::note_row);
  EditorDocument one_row{1, 3};
  // With only the note row present, asking for row 2 is answered with keep_one_row, not note_row.
  EXPECT_EQ(one_row.delete_rows(2).refusal, ShapeRefusal::keep_one_row);
  // Planning reports the span without deleting: the second call still finds 11 as the last row.
  EXPECT_EQ(doc.plan_row_delete(11, 5).count, 1) << "cut to what exists";
  EXPECT_EQ(doc.plan_row_delete(50).first, 11) << "clamped to the last row";

  // A cell entry (5, 2): deleting the row labelled "3" (grid row number 4) moves it to
  // (4, 2); deleting the row labelled "5" instead removes it.
  doc.set_cell_alignment(5, 2, "left");
  EditorDocument other{11, 10};
  other.set_cell_alignment(5, 2, "left");
  ASSERT_TRUE(doc.delete_rows(4).ok());
  EXPECT_EQ(doc.cell_alignments(), (std::map<CellKey, std::string>{{{4, 2}, "left"}}));
  ASSERT_TRUE(other.delete_rows(6).ok());
  EXPECT_TRUE(other.cell_alignments().empty());
  // Labels run one behind the grid row, because row 1 is the note row.
  EXPECT_EQ(row_label(1), "비고");
  EXPECT_EQ(row_label(4), "3번");
}

TEST(EditorDocumentRows, ASetOfRowsEqualsDeletingThemOneByOneFromTheTop) {
  // Scattered rows, some heights missing from the cache, alignments everywhere.
  auto build = [](EditorDocument& d) {
    // Leaves gaps in the height cache at every third row, and the next step adds one at row 7, so
    // the comparison also covers rows without a stored height.
    for (int r = 1; r <= 40; ++r)
      if (r % 3 != 0) d.set_row_height(r, 10 + r);
    d.row_height_cache().erase(7);
    for (int r = 0; r < 40; r += 2) d.set_row_alignment(r, "left");
    // r % 4 spreads the entries over the four columns: index 5 lands in column 1, 10 in 2, 15 in 3
    // and 20 in 0.
    for (int r = 0; r < 40; r += 5) d.set_cell_alignment(r, r % 4, "right");
  };
  const std::vector<int> rows = {1, 37, 5, 6, 12, 40, 13, 14, 22, 5};
  EditorDocument one_by_one{40, 4};
  EditorDocument at_once{40, 4};
  build(one_by_one);
  build(at_once);

  std::vector<int> sorted = {5, 6, 12, 13, 14, 22, 37, 40};
  // Removes the highest number first, so the smaller row numbers still name the rows they were
  // chosen for.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) ASSERT_TRUE(one_by_one.delete_rows(*it).ok());
  // Ten numbers go in; row 1 and the second 5 drop out, leaving eight, and 40 - 8 = 32 rows
  // remain.
  EXPECT_EQ(at_once.delete_row_set(rows), 8) << "the note row and duplicates are skipped";
  EXPECT_EQ(at_once.snapshot(), one_by_one.snapshot());
  EXPECT_EQ(at_once.max_rows(), 32);
}

TEST_F(MarkedDocument, MovingAColumnCarriesItsSettingsWidthAndAlignments) {
  doc.set_cell_alignment(3, 2, "center");
  doc.set_row_alignment(3, "left");
  // Column C dragged to A: C, A, B, D, ...
  const std::vector<int> order = {2, 0, 1, 3, 4, 5, 6, 7, 8, 9};
  // order[i] is the former index of the column that now stands at i, so the leading 2 brings C to
  // the front and A and B each move one to the right.
  ASSERT_TRUE(doc.move_columns(order));
  EXPECT_EQ(events(), (std::vector<std::string>{"e3", "e1", "e2", "e4", "e5", "e6", "e7", "e8", "e9", "e10"}));
  EXPECT_EQ(doc.column(1).coordinates, "3,3");
  EXPECT_EQ(doc.column_width_list()[0], 103);
  EXPECT_EQ(doc.column_width_list()[1], 101);
  EXPECT_EQ(doc.column_alignments().at(0), "left") << "C's alignment went with it";
  EXPECT_EQ(doc.column_alignments().at(1), "left") << "A's alignment went with A";
  EXPECT_EQ(doc.column_alignments().at(2), "right") << "B's alignment went with B";
  EXPECT_EQ(doc.cell_alignments().at({3, 0}), "center");
  EXPECT_EQ(doc.row_alignments().at(3), "left") << "rows are untouched";

  // The first list is too short, the second names 0 twice and leaves out 2. A refused move changes
  // nothing, so e3 is still in front afterwards.
  EXPECT_FALSE(doc.move_columns({0, 1, 2})) << "not a permutation of every column";
  EXPECT_FALSE(doc.move_columns({0, 0, 1, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(event_at(1), "e3");
}

TEST_F(MarkedDocument, MovingRowsCarriesHeightsAndRowAlignments) {
  doc.set_row_alignment(5, "right");
  doc.set_cell_alignment(5, 1, "left");
  // Row at index 5 dragged to index 1.
  std::vector<int> order = {0, 5, 1, 2, 3, 4, 6, 7, 8, 9, 10};
  const auto columns_before = doc.snapshot().columns;
  ASSERT_TRUE(doc.move_rows(order));
  // Grid row 2 now holds former row 6 with height 26, and the former row 2 with height 22 has
  // moved down to row 3.
  EXPECT_EQ(doc.row_height(2), 26);
  EXPECT_EQ(doc.row_height(3), 22);
  EXPECT_EQ(doc.row_alignments(), (std::map<int, std::string>{{1, "right"}}));
  EXPECT_EQ(doc.cell_alignments(), (std::map<CellKey, std::string>{{{1, 1}, "left"}}));
  EXPECT_EQ(doc.snapshot().columns, columns_before);
}

TEST_F(MarkedDocument, RestoreBringsBackEverythingAndKeepsTheViewsLive) {
  doc.set_start_coordinate("5,6");
  doc.set_start_event("클릭");
  const EditorState before = doc.snapshot();
  doc.insert_columns(1, 3);
  doc.delete_rows(3, 4);
  doc.set_start_event("");
  // Proves the edits really changed the state; otherwise the equality after the restore would show
  // nothing.
  ASSERT_NE(doc.snapshot(), before);
  doc.restore(before);
  EXPECT_EQ(doc.snapshot(), before);
  // The views still see the one record map.
  doc.views().column_delays[2] = 9.5;
  // A write through a view must still reach the document after its content was replaced. Record 2
  // already exists, so the count stays at 10.
  EXPECT_DOUBLE_EQ(doc.column(2).delay, 9.5);
  EXPECT_EQ(doc.views().column_events.size(), 10u);
}

TEST_F(MarkedDocument, FitShapeFollowsTheGridsOwnGrowthAndItsUndo) {
  // This is the last cell of the 11 by 10 grid, so it survives growth but falls outside once the
  // grid shrinks to 10 by 9.
  doc.set_cell_alignment(10, 9, "left");
  doc.fit_shape(14, 12);
  EXPECT_EQ(doc.max_rows(), 14);
  EXPECT_EQ(doc.max_cols(), 12);
  EXPECT_EQ(doc.column(12), ColumnConfig{});
  EXPECT_EQ(doc.row_height(14), DEFAULT_ROW_HEIGHT);
  doc.fit_shape(10, 9);
  EXPECT_EQ(keys().size(), 9u);
  EXPECT_EQ(doc.column_widths().size(), 9u);
  EXPECT_EQ(doc.row_heights().size(), 10u);
  EXPECT_FALSE(doc.column_alignments().contains(9));
  EXPECT_TRUE(doc.cell_alignments().empty());
}

TEST(EditorDocumentReset, ResetsAndClears) {
  EditorDocument doc{5, 3};
  doc.views().column_events[2] = "클릭";
  doc.views().column_coordinates[2] = "1,2";
  doc.views().column_delays[2] = 3.0;
  // The only mark on column 3, so its later return to the default shows that the full reset covers
  // modes too.
  doc.views().column_modes[3] = "input";
  doc.clear_coordinates_and_events();
  EXPECT_EQ(doc.column(2).event, "");
  EXPECT_EQ(doc.column(2).coordinates, "");
  EXPECT_DOUBLE_EQ(doc.column(2).delay, 3.0) << "only coordinates and events are cleared";
  doc.reset_column_settings();
  EXPECT_EQ(doc.column(2), ColumnConfig{});
  EXPECT_EQ(doc.column(3), ColumnConfig{});

  doc.set_column_width(2, 300);
  doc.set_row_height(9, 50);  // beyond the grid
  // Sizes are rebuilt for the grid as it is: three widths, five heights, and the stray entry for
  // row 9 is gone.
  doc.reset_sizes();
  EXPECT_EQ(doc.column_widths(), (std::map<int, int>{{1, 120}, {2, 120}, {3, 120}}));
  EXPECT_EQ(doc.row_heights().size(), 5u);

  // Fewer widths than columns are accepted; the third column stays at 120.
  doc.take_column_widths({80, 90});
  EXPECT_EQ(doc.column_width_list(), (std::vector<int>{80, 90, 120}));
  doc.append_rows(3);
  EXPECT_EQ(doc.max_rows(), 8);
  EXPECT_EQ(doc.row_height(8), 28);
}
