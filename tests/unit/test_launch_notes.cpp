// What the launch tells beside its boxes: the columns left out for want of a
// position, and plain pastes that no copy in the row feeds.
#include <gtest/gtest.h>

#include "app/automation/launch_notes.hpp"
#include "app/profiles/column_settings.hpp"

using namespace zendri;
using automation::PlanEntry;
using automation::RowData;

namespace {

PlanEntry entry(int col, const std::string& event, const std::string& mode = "coord") {
  PlanEntry e;
  e.col = col;
  e.event = event;
  e.mode = mode;
  e.col_label = profiles::column_letters(col);
  if (mode == "coord") {
    e.x = 10;
    e.y = 20;
  }
  return e;
}

}  // namespace

TEST(LaunchNotes, ColumnsWithAnEventButNoPositionAreNamed) {
  profiles::ColumnConfigMap configs;
  configs[1] = {"", "(셀)복사/붙여넣기", 1.0, false, false, 1, "coord"};
  configs[2] = {"", "Enter", 1.0, false, false, 1, "coord"};  // a key in coordinate mode: left out too
  configs[3] = {"5,5", "클릭", 1.0, false, false, 1, "coord"};
  configs[4] = {"", "Tab", 1.0, false, false, 1, "input"};  // input mode needs none
  configs[5] = {"", "", 1.0, false, false, 1, "coord"};     // no event
  configs[6] = {"", " 복사/붙여넣기 ", 1.0, false, false, 1, ""};  // older name, any other mode is coordinate
  const automation::ColumnLookup lookup = [&](int c) { return configs.find(c); };
  EXPECT_EQ(automation::columns_without_position(10, lookup), (std::vector<int>{1, 2, 6}));
  // The plan leaves exactly those out, silently: the note is what names them.
  const auto plan = automation::build_run_plan(10, lookup, [](int c) { return profiles::column_letters(c); });
  for (const auto& e : plan.entries) EXPECT_TRUE(e.col == 3 || e.col == 4) << e.col;

  const std::string text = automation::missing_position_text({"A", "B", "F"});
  EXPECT_EQ(text.rfind("위치가 없어 실행에서 빠진 열: A열, B열, F열 - ", 0), 0u) << text;
  EXPECT_NE(text.find("'입력' 모드"), std::string::npos);
  EXPECT_EQ(automation::missing_position_text({}), "");
  // Many columns stay one line long.
  std::vector<std::string> many;
  for (int c = 1; c <= 20; ++c) many.push_back(profiles::column_letters(c));
  EXPECT_NE(automation::missing_position_text(many).find("H열 외 12열"), std::string::npos);
}

TEST(LaunchNotes, APlainPasteWithoutACopyBeforeItInTheRowIsWarned) {
  const RowData rows = {{2, {"김민준", "010-1234-5678", ""}}, {3, {"이서연", "", ""}}};
  struct Case {
    const char* name;
    std::vector<PlanEntry> plan;
    std::vector<std::string> warned;  // column labels
  };
  const Case cases[] = {
      {"cell paste then a plain paste: the issue's mistake",
       {entry(1, "(셀)복사/붙여넣기"), entry(2, "붙여넣기")},
       {"B"}},
      {"a copy before it feeds it", {entry(1, "복사", "input"), entry(2, "붙여넣기")}, {}},
      {"a copy only after it does not", {entry(2, "붙여넣기"), entry(3, "복사", "input")}, {"B"}},
      {"every unfed paste", {entry(1, "붙여넣기", "input"), entry(3, "붙여넣기")}, {"A", "C"}},
      {"no plain paste", {entry(1, "(셀)복사/붙여넣기"), entry(2, "Tab", "input")}, {}},
  };
  for (const Case& c : cases) {
    const auto warnings = automation::unfed_paste_warnings(c.plan, rows);
    ASSERT_EQ(warnings.size(), c.warned.size()) << c.name;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_EQ(warnings[i].rfind(c.warned[i] + "열 '붙여넣기'는 Ctrl+V만 누릅니다.", 0), 0u) << c.name << ": " << warnings[i];
      EXPECT_NE(warnings[i].find("'(셀)복사/붙여넣기'를 고르세요"), std::string::npos) << c.name;
    }
  }
  // A column holding data is told its cells go unused; an empty one is not.
  const auto with_data = automation::unfed_paste_warnings({entry(2, "붙여넣기")}, rows);
  EXPECT_NE(with_data[0].find("B열에 있는 셀 데이터는 쓰이지 않습니다"), std::string::npos);
  const auto without = automation::unfed_paste_warnings({entry(3, "붙여넣기")}, rows);
  EXPECT_EQ(without[0].find("셀 데이터는 쓰이지 않습니다"), std::string::npos);

  // The question keeps its own text and gains the notes after it.
  const std::string question = "2행의 데이터를 처리하시겠습니까?\n설정된 열: A(클릭)";
  EXPECT_EQ(automation::with_launch_notes(question, {}), question);
  EXPECT_EQ(automation::with_launch_notes(question, {"하나", "둘"}), question + "\n\n주의: 하나\n\n주의: 둘");
}
