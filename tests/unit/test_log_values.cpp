// Cell texts in the log file: masked by default (first letter and length, never a
// digit), in full when the settings say so; the settings file applied at start.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>

#include "app/common/app_settings.hpp"
#include "app/common/log_values.hpp"
#include "app/profiles/repository.hpp"
#include "support/automation_harness.hpp"
#include "support/temp_folder.hpp"

namespace zendri::common {
namespace {

using zendri::testing::TempFolder;

// Puts the process-wide setting back as it was.
struct InFullGuard {
  bool before = log_values_in_full();
  ~InFullGuard() { set_log_values_in_full(before); }
};

// The masked form without its length: what stands for the characters.
std::string stand_in(const std::string& masked) { return masked.substr(0, masked.rfind('(')); }

std::shared_ptr<spdlog::logger> string_logger(std::ostringstream& out) {
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
  sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, "\n"));
  return std::make_shared<spdlog::logger>("values", sink);
}

TEST(MaskedValue, FirstLetterAndLengthNeverADigit) {
  struct Case {
    const char* what;
    std::string value;
    std::string masked;
  };
  const std::vector<Case> cases = {
      {"a Korean name", "김철수", "김** (3자)"},
      {"a four-syllable name", "남궁민수", "남*** (4자)"},
      {"one character", "김", "김 (1자)"},
      {"one digit", "7", "* (1자)"},
      {"empty", "", "(0자)"},
      {"a mobile number", "010-1234-5678", "*********** (13자)"},
      {"a resident registration number", "900101-1234567", "*********** (14자)"},
      {"the number without its hyphen", "9001011234567", "*********** (13자)"},
      {"fullwidth digits", "０１０１２３４", "******* (7자)"},
      {"a circled number first", "①번 고객", "***** (5자)"},
      {"a Latin name then a number", "Kim 010-1234-5678", "K********** (17자)"},
      {"an address", "서울시 강남구 테헤란로 123", "서********** (16자)"},
      {"an emoji (four bytes) first", "😀좋음", "😀** (3자)"},
      {"a family emoji (joined code points)", "👨‍👩‍👧", "👨**** (5자)"},
      {"a space first", " 김철수", "**** (4자)"},
      {"a line break first", "\n0101", "***** (5자)"},
      {"an encoded surrogate (not UTF-8)", "\xED\xA0\xBD\xED\xB8\x80", "****** (6자)"},
      {"a cut sequence", "\xEA\xB9", "** (2자)"},
  };
  for (const auto& c : cases) {
    const std::string masked = masked_value(c.value);
    EXPECT_EQ(masked, c.masked) << c.what;
    EXPECT_FALSE(std::regex_search(stand_in(masked), std::regex("[0-9]"))) << c.what << ": " << masked;
  }
}

TEST(MaskedValue, LongValuesStayShort) {
  const std::string digits(5000, '4');
  EXPECT_EQ(masked_value(digits), "*********** (5000자)");
  EXPECT_EQ(masked_value("가" + std::string(30, 'x')), "가********** (31자)");
}

TEST(ValueForLog, FollowsTheSetting) {
  InFullGuard guard;
  set_log_values_in_full(false);
  EXPECT_EQ(value_for_log("홍길동"), "홍** (3자)");
  EXPECT_EQ(value_for_log("010-1234-5678"), "*********** (13자)");
  set_log_values_in_full(true);
  EXPECT_TRUE(log_values_in_full());
  EXPECT_EQ(value_for_log("010-1234-5678"), "010-1234-5678");
  // One record stays one line.
  EXPECT_EQ(value_for_log("서울\r\n강남\t1층"), "서울\\r\\n강남\\t1층");
  set_log_values_in_full(false);
  EXPECT_EQ(value_for_log("서울\n강남"), "서**** (5자)");
}

// What the run log shows and what the file gets of the same paste.
TEST(ValueForLog, APasteIsShownButMaskedInTheFile) {
  InFullGuard guard;
  const std::vector<std::vector<std::string>> rows = {{"김철수", "010-2345-6789"}, {"이영희", "900101-1234567"}};
  for (const bool in_full : {false, true}) {
    set_log_values_in_full(in_full);
    std::ostringstream file;
    test_support::VirtualRun run;
    run.engine.logger = string_logger(file);
    automation::AutomationSettings settings;
    settings.delays = {{1, 0.0}, {2, 0.0}};
    run.engine.run_automation({{2, rows[0]}, {3, rows[1]}},
                              {test_support::coord_entry(1, "A", "(셀)복사/붙여넣기", 5, 5),
                               test_support::coord_entry(2, "B", "(셀)복사/붙여넣기", 9, 9)},
                              true, settings, "", "");
    const auto messages = test_support::drain_messages(run.queue);
    for (const char* shown : {"debug: A1: 붙여넣기 '김철수'", "debug: B1: 붙여넣기 '010-2345-6789'",
                              "debug: B2: 붙여넣기 '900101-1234567'"}) {
      EXPECT_NE(std::find(messages.begin(), messages.end(), shown), messages.end()) << shown;
    }
    const std::string text = file.str();
    if (in_full) {
      EXPECT_NE(text.find("B1: 붙여넣기 '010-2345-6789'\n"), std::string::npos) << text;
      EXPECT_NE(text.find("A2: 붙여넣기 '이영희'\n"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("A1: 붙여넣기 '김** (3자)'\n"), std::string::npos) << text;
      EXPECT_NE(text.find("B2: 붙여넣기 '*********** (14자)'\n"), std::string::npos) << text;
      for (const char* secret : {"2345", "6789", "900101", "1234567", "철수", "영희"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
      }
    }
  }
}

TEST(MaskLoggedText, PasteLinesOfOlderVersionsAreMasked) {
  const std::string before =
      "[2026-11-02 09:15:01] [INFO] 자동화 시작\n"
      "[2026-11-02 09:15:04] [INFO] A1: 붙여넣기 '김철수'\n"
      "[2026-11-02 09:15:05] [INFO] B1: 붙여넣기 '900101-1234567'\r\n"
      "[2026-11-02 09:15:05] [INFO] C1: 붙여넣기 '서울시 강남구 테헤란로 123 4층 ...'\n"
      "[2026-11-02 09:15:06] [INFO] D1: 클릭 (1451,735)\n"
      "[2026-11-02 09:15:06] [INFO] AB12: 붙여넣기 '메모\n"
      "010-9876-5432'\n"
      "[2026-11-02 09:15:07] [INFO] A2: 붙여넣기 'O'Brien 7777'\n"
      "[2026-11-02 09:15:07] [INFO] A3: 붙여넣기 '이** (3자)'\n"
      "[2026-11-02 09:15:07] [INFO] A4: 붙여넣기 데이터 없음\n"
      "[2026-11-02 09:15:08] [INFO] 상태: 오류 발생 (행 4): 붙여넣기가 대상에 전달되지 않았습니다: B4\n"
      "[2026-11-02 09:15:09] [INFO] 완료: 성공 2024, 오류 0";
  const std::string after =
      "[2026-11-02 09:15:01] [INFO] 자동화 시작\n"
      "[2026-11-02 09:15:04] [INFO] A1: 붙여넣기 '김** (3자)'\n"
      "[2026-11-02 09:15:05] [INFO] B1: 붙여넣기 '*********** (14자)'\r\n"
      "[2026-11-02 09:15:05] [INFO] C1: 붙여넣기 '서********** (23자)'\n"
      "[2026-11-02 09:15:06] [INFO] D1: 클릭 (1451,735)\n"
      "[2026-11-02 09:15:06] [INFO] AB12: 붙여넣기 '메********** (16자)'\n"
      "[2026-11-02 09:15:07] [INFO] A2: 붙여넣기 'O********** (12자)'\n"
      "[2026-11-02 09:15:07] [INFO] A3: 붙여넣기 '이** (3자)'\n"
      "[2026-11-02 09:15:07] [INFO] A4: 붙여넣기 데이터 없음\n"
      "[2026-11-02 09:15:08] [INFO] 상태: 오류 발생 (행 4): 붙여넣기가 대상에 전달되지 않았습니다: B4\n"
      "[2026-11-02 09:15:09] [INFO] 완료: 성공 2024, 오류 0";
  std::size_t masked = 0;
  EXPECT_EQ(mask_logged_text(before, &masked), after);
  EXPECT_EQ(masked, 5u);
  masked = 0;
  EXPECT_EQ(mask_logged_text(after, &masked), after);  // masking twice changes nothing
  EXPECT_EQ(masked, 0u);
  EXPECT_EQ(mask_logged_text(""), "");
  EXPECT_EQ(mask_logged_text("not a record: A1: 붙여넣기 '1234'\n"), "not a record: A1: 붙여넣기 '1234'\n");
}

// A damaged profile file: its parser's message quotes the cell it stopped in.
TEST(MaskedParseError, TheQuotedInputIsMasked) {
  InFullGuard guard;
  set_log_values_in_full(false);
  TempFolder folder;
  const auto store = folder.path() / "event_profiles.json";
  zendri::testing::write_file_text(store, "{\"p\": {\"sheet_data\": {\"2\": {\"1\": \"900101-1234567\\q\"}}}}");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(profiles::load_profiles(store).empty());
  const std::string console = ::testing::internal::GetCapturedStdout();
#if !defined(_WIN32)
  // (The Windows console gets its own code page, not UTF-8.)
  EXPECT_NE(console.find("프로파일 파일 로드 실패: "), std::string::npos) << console;
#endif
  EXPECT_NE(console.find("last read: '"), std::string::npos) << console;
  EXPECT_EQ(console.find("1234567"), std::string::npos) << console;
  EXPECT_EQ(console.find("900101"), std::string::npos) << console;

  EXPECT_EQ(masked_parse_error("syntax error; last read: '\"010-1234'"), "syntax error; last read: '********* (9자)'");
  EXPECT_EQ(masked_parse_error("unexpected end of input"), "unexpected end of input");
  EXPECT_EQ(masked_parse_error("last read: '"), "last read: '");
}

TEST(SettingsAtStart, TheFileDecidesDamageIsSaidAndOldLogsAreMasked) {
  InFullGuard guard;
  TempFolder folder;
  const auto file = folder.path() / "settings.json";
  const auto logs = folder.path() / "logs";
  const std::string old_line = "[2026-11-02 09:15:04] [INFO] B3: 붙여넣기 '010-2345-6789'\n";
  const auto write_old_logs = [&] {
    zendri::testing::write_file_text(logs / "app.log", old_line);
    zendri::testing::write_file_text(logs / "app.log.5", old_line + old_line);
    zendri::testing::write_file_text(logs / "notes.txt", old_line);  // not a log file of ours
  };
  const std::string masked_line = "[2026-11-02 09:15:04] [INFO] B3: 붙여넣기 '*********** (13자)'\n";

  write_old_logs();
  set_log_values_in_full(true);
  StartSettings start = apply_settings_at_start(file, logs);  // missing: the defaults
  EXPECT_EQ(start.settings, AppSettings{});
  EXPECT_FALSE(log_values_in_full());
  EXPECT_EQ(start.log_lines, std::vector<std::string>{"이전 로그에 남아 있던 셀 값 3개를 가렸습니다."});
  EXPECT_EQ(zendri::testing::read_file_text(logs / "app.log"), masked_line);
  EXPECT_EQ(zendri::testing::read_file_text(logs / "app.log.5"), masked_line + masked_line);
  EXPECT_EQ(zendri::testing::read_file_text(logs / "notes.txt"), old_line);
  EXPECT_TRUE(apply_settings_at_start(file, logs).log_lines.empty());  // nothing left to mask

  // In full: the settings say so and the logs keep what they hold.
  write_old_logs();
  AppSettings chosen;
  chosen.log_values_in_full = true;
  save_app_settings(file, chosen);
  start = apply_settings_at_start(file, logs);
  EXPECT_EQ(start.settings, chosen);
  EXPECT_TRUE(log_values_in_full());
  EXPECT_TRUE(start.log_lines.empty());
  EXPECT_EQ(zendri::testing::read_file_text(logs / "app.log"), old_line);

  // Damaged: the defaults, said with the file's name; masked again.
  zendri::testing::write_file_text(file, "{\"log_values_in_full\": tru");
  start = apply_settings_at_start(file, logs);
  EXPECT_EQ(start.settings, AppSettings{});
  EXPECT_FALSE(log_values_in_full());
  ASSERT_EQ(start.log_lines.size(), 2u);
  EXPECT_NE(start.log_lines[0].find("설정 파일이 손상되어 기본 설정을 씁니다."), std::string::npos);
  EXPECT_NE(start.log_lines[0].find("settings.json"), std::string::npos);
  EXPECT_EQ(zendri::testing::read_file_text(logs / "app.log"), masked_line);
}

}  // namespace
}  // namespace zendri::common
