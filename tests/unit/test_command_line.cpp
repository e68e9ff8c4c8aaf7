#include <gtest/gtest.h>

#include "app/common/command_line.hpp"
#include "app/common/paths.hpp"
#include "app/platform/input_desktop.hpp"

using namespace zendri::common;

TEST(CommandLine, ReadsARunAndRefusesWhatItCannotFollow) {
  const CommandLine run = parse_command_line(
      {"--run", "고객 입력", "--data", "명단.xlsx", "--header", "--report", "out.csv", "--from", "12", "-platform", "xcb"});
  EXPECT_TRUE(run.error.empty()) << run.error;
  EXPECT_EQ(run.run_profile, "고객 입력");
  EXPECT_EQ(run.data, path_from_utf8("명단.xlsx"));
  EXPECT_TRUE(run.data_has_header);
  EXPECT_EQ(run.report, path_from_utf8("out.csv"));
  EXPECT_EQ(run.from_row, 12);
  EXPECT_TRUE(parse_command_line({}).error.empty());
  EXPECT_TRUE(parse_command_line({"--help"}).help);

  const std::vector<std::vector<std::string>> bad = {
      {"--run"}, {"--run", "x", "--from", "0"}, {"--run", "x", "--from", "3줄"}, {"--data", "a.csv"}, {"--report", "r.csv"},
  };
  for (const auto& args : bad) EXPECT_FALSE(parse_command_line(args).error.empty()) << args[0];
  EXPECT_NE(command_line_help().find("종료 코드"), std::string::npos);
}

TEST(CommandLine, ReportIsUtf8CsvWithAMark) {
  const std::string text = run_report_csv({{1, "완료", ""}, {2, "실패", "대상 창을 찾을 수 없습니다: \"폼\", 2번"}});
  EXPECT_EQ(text,
            "\xEF\xBB\xBF행,결과,오류\r\n1,완료,\r\n2,실패,\"대상 창을 찾을 수 없습니다: \"\"폼\"\", 2번\"\r\n");
}

// The tests run on an unlocked desktop (or, under Wine, its stand-in): a run
// started there is not refused as if the screen were locked.
TEST(CommandLine, AnUnlockedDesktopTakesInput) { EXPECT_TRUE(zendri::platform::input_desktop_available()); }
