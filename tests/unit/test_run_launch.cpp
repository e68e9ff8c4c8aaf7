#include <gtest/gtest.h>

#include "app/automation/run_launch.hpp"
#include "app/common/utils.hpp"
#include "app/profiles/column_settings.hpp"

using namespace zendri;
using automation::PlanEntry;
using automation::RowData;

namespace {
struct LaunchFixture : ::testing::Test {
  profiles::ColumnConfigMap configs;
  automation::ColumnLookup lookup = [this](int c) -> const profiles::ColumnConfig* { return configs.find(c); };
  automation::ColumnLabel label = [](int c) { return profiles::column_letters(c); };

  std::vector<std::string> plan_summary(const automation::RunPlan& plan) {
    std::vector<std::string> out;
    for (const auto& e : plan.entries) {
      std::string s = std::to_string(e.col) + " " + e.col_label + " " + e.event + " " + e.mode;
      if (e.x) {
        s += ' ';
        s += std::to_string(*e.x);
        s += ',';
        s += std::to_string(*e.y);
      }
      out.push_back(s);
    }
    return out;
  }
};
}  // namespace

TEST_F(LaunchFixture, PlanTakesEventColumnsWithUsablePositions) {
  configs[1] = {"X:10, Y:-20", " 복사/붙여넣기 ", 1.0, false, false, 1, "coord"};  // display form parses too
  configs[2] = {"", "클릭", 1.0, false, false, 1, "coord"};                         // no coordinate: silent
  configs[3] = {"abc", "클릭", 1.0, false, false, 1, "coord"};                      // unparsable: logged
  configs[4] = {"", "Enter", 1.0, false, false, 1, "input"};
  configs[5] = {"5,5", "", 1.0, false, false, 1, "coord"};  // no event
  configs[28] = {"1,2", "Tab", 1.0, false, false, 1, ""};   // any other mode counts as coord
  configs[30] = {"1,2", "Tab", 1.0, false, false, 1, "coord"};  // beyond max_cols
  const auto plan = automation::build_run_plan(29, lookup, label);
  EXPECT_EQ(plan_summary(plan), (std::vector<std::string>{"1 A (셀)복사/붙여넣기 coord 10,-20",
                                                          "4 D Enter input", "28 AB Tab coord 1,2"}));
  EXPECT_EQ(plan.log_lines, std::vector<std::string>{"C열 좌표 형식 오류: abc"});
  EXPECT_TRUE(automation::plan_uses_row_data(plan.entries));
  EXPECT_FALSE(automation::plan_uses_row_data({plan.entries[1], plan.entries[2]}));
  EXPECT_TRUE(automation::build_run_plan(3, [](int) { return nullptr; }, label).entries.empty());
}

TEST(RunRows, RowModeAndSingleRow) {
  using Grid = std::vector<std::vector<std::string>>;
  // Values in display rows 1, 2 and 5 (grid rows 2, 3, 6); a cell of spaces counts.
  const Grid grid = {{"note"}, {"a"}, {"", " "}, {}, {"", ""}, {"", "", "z"}, {"", ""}};
  const auto rows = automation::select_run_rows(grid, true);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 5u);
  EXPECT_EQ(rows->front().first, 2);
  EXPECT_EQ(rows->back().first, 6);
  EXPECT_EQ(rows->back().second, (std::vector<std::string>{"", "", "z"}));

  EXPECT_EQ(automation::select_run_rows({{"only the note"}, {"", ""}}, true), std::nullopt);
  EXPECT_EQ(automation::select_run_rows({{"x"}}, true), std::nullopt);

  const auto single = automation::select_run_rows(grid, false);
  ASSERT_EQ(single->size(), 1u);
  EXPECT_EQ((*single)[0], (std::pair<int, std::vector<std::string>>{2, {"a"}}));
  const auto tiny = automation::select_run_rows({{"note"}}, false);
  EXPECT_EQ((*tiny)[0], (std::pair<int, std::vector<std::string>>{2, {}}));
}

TEST(PlanValidation, FirstFailingEntryDecides) {
  const PlanEntry paste_a{1, 1, 1, "(셀)복사/붙여넣기", "coord", "A"};
  const PlanEntry click_b_input{2, std::nullopt, std::nullopt, "클릭", "input", "B"};
  const PlanEntry click_c_nopos{3, std::nullopt, std::nullopt, "클릭", "coord", "C"};
  const PlanEntry custom{4, std::nullopt, std::nullopt, "이미지 클릭", "coord", "D"};
  const RowData only_b = {{2, {"", "b"}}, {3, {}}};
  const RowData a_spaces = {{2, {}}, {3, {"  "}}};
  struct Case {
    std::vector<PlanEntry> plan;
    const RowData* rows;
    bool ok;
    const char* message;
  };
  const Case cases[] = {
      {{paste_a, click_b_input, custom}, &a_spaces, true, ""},
      {{click_c_nopos, paste_a}, &only_b, false, "C열: '클릭' 이벤트이지만 좌표가 올바르게 설정되지 않았습니다."},
      {{click_b_input, paste_a}, &only_b, false,
       "A열: '(셀)복사/붙여넣기' 이벤트이지만 시트에 입력된 데이터가 없습니다. (비고 행 아래 1행부터 입력하세요)"},
  };
  for (const auto& c : cases) {
    const auto [ok, message] = automation::validate_automation_plan(c.plan, *c.rows);
    EXPECT_EQ(ok, c.ok) << c.message;
    EXPECT_EQ(message, c.message);
  }
}

TEST_F(LaunchFixture, SettingsSnapshotDefaultsAndCopies) {
  configs[1] = {"", "", 0.0, true, false, 0, "coord"};
  configs[2] = {"", "", 2.5, false, true, 7, "coord"};
  const auto s = automation::build_automation_settings_snapshot(3, lookup);
  EXPECT_EQ(s.repeat_count, (std::map<int, int>{{1, 1}, {2, 7}, {3, 1}}));
  EXPECT_EQ(s.delays, (std::map<int, double>{{1, 0.0}, {2, 2.5}, {3, 1.0}}));
  EXPECT_EQ(s.increment_mode, (std::map<int, bool>{{1, true}, {2, false}, {3, false}}));
  EXPECT_EQ(s.repeat_mode, (std::map<int, bool>{{1, false}, {2, true}, {3, false}}));
  EXPECT_EQ(configs.find(3), nullptr) << "reading adds no record";
}

// A message naming many rows or columns names the first few and counts the rest.
TEST(Confirmation, NameListsStayShort) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, ""},
      {{"A"}, "A"},
      {{"A", "B", "C", "D", "E", "F", "G", "H"}, "A, B, C, D, E, F, G, H"},
      {{"A", "B", "C", "D", "E", "F", "G", "H", "I"}, "A, B, C, D, E, F, G, H 외 1열"},
  };
  for (const auto& [names, text] : cases) EXPECT_EQ(common::capped_name_list(names, "열"), text);
  EXPECT_EQ(common::capped_name_list(std::vector<std::string>(2000, "x"), "행", 2), "x, x 외 1998행");
}

TEST(Confirmation, ManyColumnsAreNamedAFew) {
  std::vector<PlanEntry> plan;
  for (int col = 1; col <= 40; ++col) {
    plan.push_back({col, std::nullopt, std::nullopt, "Enter", "input", profiles::column_letters(col)});
  }
  EXPECT_EQ(automation::confirmation_text(plan, 3, true),
            "3행의 데이터를 처리하시겠습니까?\n설정된 열: A(Enter), B(Enter), C(Enter), D(Enter), E(Enter), "
            "F(Enter), G(Enter), H(Enter) 외 32열\n\n3초 후 시작됩니다.\n\n"
            "💡 실행 중 ESC 키를 누르면 중단할 수 있습니다.");
}

TEST(Confirmation, Texts) {
  const std::vector<PlanEntry> plan = {{1, 1, 1, "(셀)복사/붙여넣기", "coord", "A"},
                                       {3, std::nullopt, std::nullopt, "Enter", "input", "C"}};
  EXPECT_EQ(automation::confirmation_text(plan, 5, true),
            "5행의 데이터를 처리하시겠습니까?\n설정된 열: A((셀)복사/붙여넣기), C(Enter)\n\n3초 후 시작됩니다.\n\n"
            "💡 실행 중 ESC 키를 누르면 중단할 수 있습니다.");
  EXPECT_EQ(automation::confirmation_text({plan[1]}, 1, false),
            "행 데이터를 사용하는 이벤트가 없어 설정된 이벤트를 1회만 실행합니다.\n설정된 열: C(Enter)\n\n"
            "3초 후 시작됩니다.\n\n💡 실행 중 ESC 키를 누르면 중단할 수 있습니다.");
}
