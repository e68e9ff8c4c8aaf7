// Profile records built from the editor document and the sheet, and put back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/editor/document.hpp"
#include "app/editor/profile_record.hpp"
#include "app/profiles/repository.hpp"
#include "app/profiles/validator.hpp"
#include "support/temp_folder.hpp"

namespace fs = std::filesystem;
using namespace zendri::editor;
using zendri::profiles::ColumnConfig;
using zendri::profiles::Json;

namespace {

// Every row padded to `columns` cells, so that sheets compare cell by cell.
SheetTexts padded(SheetTexts sheet, size_t columns) {
  // The resize also cuts rows longer than the given width, so callers pass the full grid width.
  // The sheet is a copy and the caller's rows keep their length.
  for (auto& row : sheet) row.resize(columns);
  return sheet;
}

// The 3-column, 4-row example of the fixture file.
void fill_example(EditorDocument& doc, SheetTexts& sheet) {
  // Columns in these views, and rows and columns in the size setters, count from 1. The alignment
  // setters further down count from 0, row before column, so cell 3, 1 is the second cell of the
  // last of four rows.
  auto& v = doc.views();
  v.column_coordinates[1] = "100,200";
  v.column_events[1] = " 복사/붙여넣기 ";  // legacy name with blanks: normalised when saved
  v.column_events[2] = "Tab";
  v.column_modes[2] = "input";
  v.column_delays[2] = 0.5;
  v.column_repeat_mode[2] = true;
  v.column_repeat_count[2] = 3;
  v.column_coordinates[3] = "-5,7";
  v.column_events[3] = "클릭";
  v.column_delays[3] = 2.25;
  v.column_increment_mode[3] = true;
  doc.set_column_width(2, 150);
  doc.set_column_width(3, 80);
  doc.set_row_height(2, 40);
  doc.set_row_alignment(0, "center");
  doc.set_column_alignment(2, "right");
  doc.set_cell_alignment(3, 1, "right");
  doc.set_cell_alignment(1, 0, "left");
  doc.set_start_coordinate("10,20");
  doc.set_start_event(" 클릭");
  // The uneven rows are deliberate input: a missing cell and an empty one must give the same
  // record, whereas the cell holding two blanks counts as filled.
  sheet = {{"이름", "", "메모"}, {"홍길동", "", "  "}, {}, {"", "x"}};
}

TEST(ProfileRecordSave, ExampleRecordMatchesTheFixtureByteForByte) {
  EditorDocument doc(4, 3);
  SheetTexts sheet;
  fill_example(doc, sheet);
  // The document is changed by this call as well as read: normalised column events are written
  // back into it, which is checked below.
  const ProfileRecordBuild built = build_profile_record(doc, sheet);
  EXPECT_TRUE(built.has_content);
  // Built from the source folder, so the test finds the file whatever the working directory is.
  const fs::path fixture = fs::path(ZENDRI_SOURCE_DIR) / "tests" / "unit" / "data" / "profile_record_3x4.json";
  // Comparing the dumped text makes member order, number format and white space part of the check,
  // which comparing parsed values would miss.
  EXPECT_EQ(zendri::profiles::_dump_json_text(built.record), zendri::testing::read_file_text(fixture));
  // The normalised event went back into the column's record.
  EXPECT_EQ(doc.column(1).event, "(셀)복사/붙여넣기");
  EXPECT_TRUE(zendri::profiles::_validate_profile_data(built.record).first);
}

TEST(ProfileRecordSave, ContentRule) {
  struct Case {
    const char* what;
    // Applied to a new document and an empty sheet, so each case differs from the defaults in one
    // thing.
    std::function<void(EditorDocument&, SheetTexts&)> change;
    bool has_content;
  };
  // The limits lie right beside the defaults: columns are 120 wide and rows 28 high, so 121 and 29
  // already count as content. Setting a delay of 1.0 writes the default value and therefore does
  // not.
  const std::vector<Case> cases = {
      {"nothing changed", [](EditorDocument&, SheetTexts&) {}, false},
      {"a default-valued record everywhere", [](EditorDocument& d, SheetTexts&) { d.views().column_delays[4] = 1.0; },
       false},
      {"note row cell", [](EditorDocument&, SheetTexts& s) { s[0][2] = "메모"; }, true},
      {"data cell of blanks only", [](EditorDocument&, SheetTexts& s) { s[7][0] = " "; }, true},
      {"start coordinate", [](EditorDocument& d, SheetTexts&) { d.set_start_coordinate("1,2"); }, true},
      {"start event", [](EditorDocument& d, SheetTexts&) { d.set_start_event("Enter"); }, true},
      {"cell alignment", [](EditorDocument& d, SheetTexts&) { d.set_cell_alignment(2, 2, "left"); }, true},
      {"row alignment", [](EditorDocument& d, SheetTexts&) { d.set_row_alignment(5, "right"); }, true},
      {"column width 121", [](EditorDocument& d, SheetTexts&) { d.set_column_width(10, 121); }, true},
      {"row height 29", [](EditorDocument& d, SheetTexts&) { d.set_row_height(101, 29); }, true},
      {"coordinates", [](EditorDocument& d, SheetTexts&) { d.views().column_coordinates[3] = "5,5"; }, true},
      {"event", [](EditorDocument& d, SheetTexts&) { d.views().column_events[3] = "ESC"; }, true},
      {"mode input", [](EditorDocument& d, SheetTexts&) { d.views().column_modes[3] = "input"; }, true},
      {"repeat mode", [](EditorDocument& d, SheetTexts&) { d.views().column_repeat_mode[3] = true; }, true},
      {"increment mode", [](EditorDocument& d, SheetTexts&) { d.views().column_increment_mode[3] = true; }, true},
      {"delay 0.5", [](EditorDocument& d, SheetTexts&) { d.views().column_delays[3] = 0.5; }, true},
      {"repeat count 2", [](EditorDocument& d, SheetTexts&) { d.views().column_repeat_count[3] = 2; }, true},
  };
  for (const auto& c : cases) {
    EditorDocument doc;
    // Sized to the default grid of 101 rows and 10 columns, because the cases index cells
    // directly.
    SheetTexts sheet(101, std::vector<std::string>(10));
    c.change(doc, sheet);
    EXPECT_EQ(build_profile_record(doc, sheet).has_content, c.has_content) << c.what;
  }
}

TEST(ProfileRecordSave, EveryColumnAndRowIsWrittenButOnlyNonEmptyCells) {
  EditorDocument doc;
  SheetTexts sheet(101);
  sheet[100] = {"", "", "", "", "", "", "", "", "", "끝"};
  const Json record = build_profile_record(doc, sheet).record;
  // These maps hold an entry for every column even when its value is the default, in contrast to
  // the cells, which are written only when filled.
  for (const char* map : {"coordinates", "events", "delays", "repeat_modes", "repeat_counts", "increment_modes",
                          "modes", "column_widths"}) {
    EXPECT_EQ(record[map].size(), 10u) << map;
  }
  EXPECT_EQ(record["row_heights"].size(), 101u);
  EXPECT_TRUE(record["headers"].empty());
  ASSERT_EQ(record["sheet_data"].size(), 1u);
  // Keys are texts counting from 1, so sheet[100][9] is stored under row 101 and column 10. The
  // first sheet row goes into the headers instead, which are empty here.
  EXPECT_EQ(record["sheet_data"]["101"], Json({{"10", "끝"}}));
  // The text comparison also fixes the order of the three members.
  EXPECT_EQ(record["alignments"].dump(), R"({"rows":{},"columns":{},"cells":{}})");
}

// ---------------------------------------------------------------------------
// Loading

TEST(ProfileRecordLoad, GrowthOnlyEverAppends) {
  struct Case {
    Json record;
    int rows, cols;
    ProfileGrowth expected;
  };
  // Growth is the recorded size less the current one, with 0 in place of a negative result: 150
  // rows into 101 give 49, and 5 columns into 10 give 0 rather than -5.
  const std::vector<Case> cases = {
      {{{"max_rows", 101}, {"max_cols", 5}}, 101, 10, {0, 0}},   // 5 columns into 10: nothing removed
      {{{"max_rows", 150}, {"max_cols", 10}}, 101, 10, {49, 0}},  // 150 rows into 101
      {{{"max_rows", "30"}, {"max_cols", 12}}, 20, 10, {10, 2}},  // texts convert like validation does
      {Json::object(), 101, 10, {0, 0}},                          // absent: the current shape
  };
  for (const auto& c : cases) {
    const ProfileGrowth g = profile_growth(c.record, c.rows, c.cols);
    EXPECT_EQ(g.rows, c.expected.rows) << c.record.dump();
    EXPECT_EQ(g.columns, c.expected.columns) << c.record.dump();
  }
}

TEST(ProfileRecordLoad, RoundTripThroughARecordGivesTheSameDocumentAndSheet) {
  EditorDocument source(4, 3);
  SheetTexts sheet;
  fill_example(source, sheet);
  const Json record = build_profile_record(source, sheet).record;
  // Column events need no such step, because building the record already wrote their normalised
  // form back into source.
  source.set_start_event("클릭");  // the record holds the start event normalised

  // The target starts with a delay and an alignment that the record does not contain, so anything
  // left over from before the restore would make the snapshots differ.
  EditorDocument target(4, 3);
  target.views().column_delays[1] = 9.0;  // overwritten by the reset and the record
  target.set_cell_alignment(0, 0, "right");
  ProfileRestore out;
  restore_profile_record(target, record, out);
  EXPECT_TRUE(out.log_lines.empty());
  ASSERT_TRUE(out.sheet_ready);
  // Empty cells are not recorded, so restored rows may differ in length from the originals;
  // padding both sides removes that difference.
  EXPECT_EQ(padded(out.sheet, 3), padded(sheet, 3));
  EXPECT_EQ(target.snapshot(), source.snapshot());
}

TEST(ProfileRecordLoad, SmallerProfileLeavesTheRestEmptyWithDefaults) {
  EditorDocument doc;  // 101 x 10
  // Every column gets values that differ from the defaults, so a setting that survives the restore
  // cannot go unnoticed.
  auto& v = doc.views();
  for (int c = 1; c <= 10; ++c) {
    v.column_coordinates[c] = "1,1";
    v.column_delays[c] = 3.0;
    doc.set_column_width(c, 200);
  }
  doc.set_row_height(50, 60);
  doc.set_column_alignment(8, "left");
  // The grid of the document decides what is kept, not the sizes given here: columns 6 and 9 lie
  // beyond the recorded 5 but inside the 10 and are taken, while column 11 and row 150 are
  // dropped. Numbers written as text are converted, as with the delay and the height of row 3.
  const Json record = Json::parse(R"({
    "max_rows": 3, "max_cols": 5,
    "coordinates": {"2": "7,8"}, "delays": {"2": "0.5"}, "events": {"2": "복사/붙여넣기"},
    "repeat_counts": {"2": 4}, "modes": {"3": "input"},
    "headers": {"1": "머리", "6": "격자 밖"},
    "sheet_data": {"2": {"5": "e", "9": "격자 안", "11": "밖"}, "150": {"1": "밖"}},
    "column_widths": {"1": 150.9, "12": 300},
    "row_heights": {"3": "40"}
  })");
  ProfileRestore out;
  restore_profile_record(doc, record, out);
  EXPECT_TRUE(out.log_lines.empty());
  ASSERT_EQ(out.sheet.size(), 101u);
  const SheetTexts sheet = padded(out.sheet, 10);
  EXPECT_EQ(sheet[0][0], "머리");
  EXPECT_EQ(sheet[0][5], "격자 밖");  // column 6 lies inside the 10-column grid
  EXPECT_EQ(sheet[1][4], "e");
  EXPECT_EQ(sheet[1][8], "격자 안");
  for (size_t r = 2; r < sheet.size(); ++r) EXPECT_EQ(sheet[r], std::vector<std::string>(10)) << r;

  EXPECT_EQ(doc.column_width(1), 150);  // 150.9 truncated
  for (int c = 2; c <= 10; ++c) EXPECT_EQ(doc.column_width(c), 120) << c;
  // A width for a column outside the grid leaves no entry behind that could take effect if columns
  // were added later.
  EXPECT_EQ(doc.column_widths().count(12), 0u);
  EXPECT_EQ(doc.row_height(3), 40);
  EXPECT_EQ(doc.row_height(50), 28);

  EXPECT_EQ(doc.column(2).coordinates, "7,8");
  EXPECT_EQ(doc.column(2).delay, 0.5);
  EXPECT_EQ(doc.column(2).event, "(셀)복사/붙여넣기");
  EXPECT_EQ(doc.column(2).repeat_count, 4);
  EXPECT_EQ(doc.column(3).mode, "input");
  // Columns 2 and 3 are missing from this list because the record gives them settings.
  for (int c : {1, 4, 5, 6, 7, 8, 9, 10}) {
    EXPECT_EQ(doc.column(c), ColumnConfig{}) << c;
  }
  EXPECT_TRUE(doc.alignments().empty());
  // The reset leaves one record for each grid column, including those the profile does not
  // mention.
  EXPECT_EQ(doc.column_configs().size(), 10u);
}

TEST(ProfileRecordLoad, NullMembersCountAsEmpty) {
  EditorDocument doc(5, 3);
  const Json record = Json::parse(R"({
    "max_rows": 5, "max_cols": 3, "headers": null, "sheet_data": {"2": null, "3": {"1": null, "2": 5}},
    "coordinates": null, "events": null, "delays": null, "repeat_modes": null, "repeat_counts": null,
    "increment_modes": null, "modes": null, "column_widths": null, "row_heights": null,
    "alignments": {"rows": null, "columns": {"1": "E"}, "cells": null},
    "start_coordinate": null, "start_event": null
  })");
  // Validation accepts null members, so the restore has to cope with them too.
  ASSERT_TRUE(zendri::profiles::_validate_profile_data(record).first);
  ProfileRestore out;
  restore_profile_record(doc, record, out);
  EXPECT_TRUE(out.log_lines.empty());
  // The null cell stays empty and the number 5 arrives as text, in the third row because row keys
  // count from 1.
  EXPECT_EQ(padded(out.sheet, 3), padded({{}, {}, {"", "5"}, {}, {}}, 3));
  // The letter E stands for right. The key is 1 both here and in the record, since alignment keys
  // count from 0 on either side.
  EXPECT_EQ(doc.column_alignments().at(1), "right");
  EXPECT_EQ(doc.start_coordinate(), "");
  EXPECT_EQ(doc.start_event(), "");
}

// A bad size costs just its own entry, and the loop goes on with the next one. The lines appear in
// the order of the work, columns before rows, and tell a bad key from a bad value.
TEST(ProfileRecordLoad, SizesThatDoNotConvertAreSkippedWithALogLine) {
  EditorDocument doc(4, 3);
  const Json record = Json::parse(R"({
    "column_widths": {"x": 100, "2": "넓게", "3": 90},
    "row_heights": {"2": [1], "4": 35}
  })");
  ProfileRestore out;
  restore_profile_record(doc, record, out);
  ASSERT_EQ(out.log_lines.size(), 3u);
  EXPECT_EQ(out.log_lines[0], "열 너비 복원 건너뜀: 열 번호 값이 올바른 정수가 아닙니다: x");
  EXPECT_EQ(out.log_lines[1], "열 너비 복원 건너뜀: 2열 너비 값이 올바른 숫자가 아닙니다: 넓게");
  EXPECT_EQ(out.log_lines[2], "행 높이 복원 건너뜀: 2행 높이 값이 올바른 숫자가 아닙니다: [1]");
  EXPECT_EQ(doc.column_width(3), 90);  // later entries still taken
  EXPECT_EQ(doc.row_height(4), 35);
}

// Rows, columns and cells are restored in that order, and the first bad entry ends the whole
// restore with one log line. With column key x the alignment of row 1 is already set and stays,
// but column 0 and cell 0,0 are not reached.
TEST(ProfileRecordLoad, AlignmentRestore) {
  struct Case {
    const char* what;
    const char* alignments;
    // The initialisers list cells first, then rows, then columns, which differs from the order in
    // the JSON text.
    Alignments expected;
    const char* log_line;  // "" for none
  };
  // Names are matched without regard to case or surrounding blanks. An index outside the grid is
  // ignored silently, whereas an unreadable key or value is logged.
  const std::vector<Case> cases = {
      {"names, letters and case", R"({"rows": {"0": "W"}, "columns": {"2": " e "}, "cells": {"3,1": "Center"}})",
       {{{{3, 1}, "center"}}, {{0, "left"}}, {{2, "right"}}}, ""},
      {"outside the grid ignored", R"({"rows": {"4": "left"}, "columns": {"3": "left"}, "cells": {"1,3": "left"}})",
       {}, ""},
      {"empty value sets nothing", R"({"rows": {"1": ""}, "columns": {}, "cells": {}})", {}, ""},
      {"bad key ends the restore, earlier entries stay",
       R"({"rows": {"1": "left"}, "columns": {"x": "left", "0": "right"}, "cells": {"0,0": "left"}})",
       {{}, {{1, "left"}}, {}}, "정렬 복원 건너뜀: 정렬 열 번호 값이 올바른 정수가 아닙니다: x"},
      {"cell key without a comma", R"({"cells": {"3": "left"}})", {},
       "정렬 복원 건너뜀: 셀 정렬 키 형식이 올바르지 않습니다: 3"},
      {"value naming no alignment", R"({"rows": {"0": "middle"}})", {},
       "정렬 복원 건너뜀: 0행 정렬 값이 올바르지 않습니다: middle"},
  };
  for (const auto& c : cases) {
    EditorDocument doc(4, 3);
    doc.set_cell_alignment(2, 2, "right");  // replaced, never merged
    std::vector<std::string> log;
    const Json alignments = Json::parse(c.alignments);
    // A failure is reported through the log and does not throw, unlike the bad cell key in the
    // next test.
    _restore_alignments(doc, &alignments, log);
    EXPECT_EQ(doc.alignments(), c.expected) << c.what;
    if (std::string(c.log_line).empty()) {
      EXPECT_TRUE(log.empty()) << c.what;
    } else {
      EXPECT_EQ(log, std::vector<std::string>{c.log_line}) << c.what;
    }
  }
}

// The row key x cannot be converted and makes the restore throw. The result is passed in by
// reference, so what had been filled in before the exception can still be read.
TEST(ProfileRecordLoad, AFailureKeepsWhatWasDoneBeforeIt) {
  EditorDocument doc(4, 3);
  doc.views().column_delays[1] = 5.0;
  const Json record = Json::parse(R"({"column_widths": {"1": 99}, "sheet_data": {"x": {"1": "a"}}})");
  ProfileRestore out;
  EXPECT_THROW(restore_profile_record(doc, record, out), zendri::profiles::ProfileError);
  // The flag stays false because the cells failed, which tells the caller not to use the sheet.
  EXPECT_FALSE(out.sheet_ready);
  EXPECT_EQ(doc.column_width(1), 99);     // sizes were restored before the cells
  EXPECT_EQ(doc.column(1).delay, 1.0);    // and the settings reset
}

}  // namespace
