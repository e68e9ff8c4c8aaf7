#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/profiles/column_settings.hpp"

using namespace zendri::profiles;

TEST(ColumnLetters, BijectiveBase26) {
  const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},    {27, "AA"}, {30, "AD"}, {52, "AZ"},
                                               {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {0, ""},  {-3, ""}};
  for (const auto& [n, letters] : cases) EXPECT_EQ(column_letters(n), letters) << n;
}

TEST(CoordinateEntryText, NormaliseAndDisplayForms) {
  const std::pair<const char*, const char*> normalised[] = {
      {"X:120, Y:-45", "120,-45"}, {"  X:1, Y:2  ", "1,2"}, {"x:1, y:2", "x:1, y:2"},
      {"300,400", "300,400"},      {"  ", ""},             {"abc", "abc"},
      {"X:1, 2", "X:1, 2"},        {"X: 1 , Y: 2", "1,2"}};
  for (const auto& [in, out] : normalised) EXPECT_EQ(normalize_coordinate_entry_text(in), out) << in;
  EXPECT_EQ(normalize_coordinate_entry_text(std::nullopt), "");

  EXPECT_EQ(stored_to_display_text("100,200"), "X:100, Y:200");
  EXPECT_EQ(stored_to_display_text(" 1, 2"), "X: 1, Y: 2") << "parts as they are stored";
  EXPECT_EQ(stored_to_display_text("1,2,3"), std::nullopt);
  EXPECT_EQ(stored_to_display_text("X:1, Y:2"), std::nullopt);
  EXPECT_EQ(stored_to_display_text("12"), std::nullopt);

  EXPECT_EQ(format_coordinate_display_text("X:5 , Y: 7"), "X:5, Y:7");
  EXPECT_EQ(format_coordinate_display_text("-1200,300"), "X:-1200, Y:300");
  EXPECT_EQ(format_coordinate_display_text("abc"), "abc");
  EXPECT_EQ(format_coordinate_display_text(std::nullopt), "");
}

TEST(SpinBoxCommit, RepeatCount) {
  struct Case {
    const char* text;
    int value;
    bool accepted;
  };
  const Case cases[] = {{"5", 5, true},      {" +7 ", 7, true},   {"9999", 9999, true}, {"1", 1, true},
                        {"0", 1, false},     {"10000", 1, false}, {"2.5", 1, false},   {"-3", 1, false},
                        {"abc", 1, false},   {"", 1, false},      {"+-2", 1, false},   {"99999999999", 1, false},
                        {"0003", 3, true}};
  for (const auto& c : cases) {
    const auto r = commit_repeat_count_text(c.text);
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.accepted, c.accepted) << c.text;
  }
  EXPECT_EQ(repeat_count_status("A", 3), "A열 반복 횟수: 3회");
}

TEST(SpinBoxCommit, Delay) {
  struct Case {
    const char* text;
    double value;
    bool accepted;
  };
  const Case cases[] = {{"60", 60.0, true},    {"0", 0.0, true},      {" 2.25 ", 2.25, true}, {"5e-1", 0.5, true},
                        {"+1.5", 1.5, true},   {".5", 0.5, true},     {"60.01", 1.0, false},  {"abc", 1.0, false},
                        {"-0.1", 1.0, false},  {"nan", 1.0, false},   {"inf", 1.0, false},    {"1e400", 1.0, false},
                        {"", 1.0, false},      {"1,5", 1.0, false},   {"--1", 1.0, false}};
  for (const auto& c : cases) {
    const auto r = commit_delay_text(c.text);
    EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.accepted, c.accepted) << c.text;
  }
  EXPECT_EQ(delay_status("A", 60.0), "A열 대기시간: 60.0초");
  EXPECT_EQ(delay_status("B", 0.5), "B열 대기시간: 0.5초");
  EXPECT_EQ(delay_status("C", 2.25), "C열 대기시간: 2.25초");
  EXPECT_EQ(event_status("A", ""), "A열 이벤트: (없음)");
  EXPECT_EQ(event_status("A", "Enter"), "A열 이벤트: Enter");
}

namespace {
struct SyncFixture : ::testing::Test {
  ColumnConfigMap configs;
  LabelFn label = [](int c) { return column_letters(c); };
  std::map<int, ColumnWidgetTexts> texts;
  void SetUp() override {
    for (int c = 1; c <= 4; ++c) {
      configs[c].delay = 0.5;
      configs[c].repeat_count = 2;
      texts[c] = {"X:1" + std::to_string(c) + ", Y:2", " 복사/붙여넣기 ", "3", "0.25"};
    }
  }
};
}  // namespace

// The strict sync stops at the first bad text; what was taken over before stays,
// later columns are untouched. The lenient sync keeps the previous value instead.
TEST_F(SyncFixture, StrictStopsAtFirstFailureLenientKeeps) {
  texts[3].delay = "abc";
  try {
    sync_column_settings(configs, 4, texts, true, label);
    FAIL() << "no error";
  } catch (const ColumnSettingsError& e) {
    EXPECT_STREQ(e.what(), "C열 대기시간은 0~60초 사이여야 합니다: abc");
  }
  EXPECT_EQ(configs[1].coordinates, "11,2");
  EXPECT_EQ(configs[1].event, "(셀)복사/붙여넣기");
  EXPECT_EQ(configs[2].delay, 0.25);
  EXPECT_EQ(configs[3].coordinates, "13,2");
  EXPECT_EQ(configs[3].repeat_count, 3) << "taken before the delay failed";
  EXPECT_EQ(configs[3].delay, 0.5);
  EXPECT_EQ(configs[4].coordinates, "") << "not read";
  EXPECT_EQ(configs[4].repeat_count, 2);

  texts[2].repeat_count = " 10000 ";
  try {
    sync_column_settings(configs, 4, texts, true, label);
    FAIL() << "no error";
  } catch (const ColumnSettingsError& e) {
    EXPECT_STREQ(e.what(), "B열 반복 횟수는 1~9999 사이의 정수여야 합니다: 10000");
  }

  configs[2].repeat_count = 2;
  sync_column_settings(configs, 4, texts, false, label);
  EXPECT_EQ(configs[2].repeat_count, 2);
  EXPECT_EQ(configs[3].delay, 0.5);
  EXPECT_EQ(configs[4].delay, 0.25);
  EXPECT_EQ(configs[4].coordinates, "14,2");
}

TEST_F(SyncFixture, ColumnsBeyondMaxAndWithoutWidgetsUntouched) {
  texts.erase(2);
  texts[7] = {"9,9", "Enter", "1", "1"};
  sync_column_settings(configs, 4, texts, true, label);
  EXPECT_EQ(configs.find(2)->coordinates, "");
  EXPECT_EQ(configs.find(7), nullptr);
}

TEST(ColumnSettingsSnapshot, RestoresIntoMovedGridWithoutSharing) {
  ColumnConfigMap configs;
  std::map<int, int> widths{{1, 80}, {2, 120}, {3, 200}};
  configs[1] = {"1,1", "클릭", 0.3, false, true, 4, "coord"};
  configs[2] = {"", "Enter", 2.0, true, false, 1, "input"};
  auto snap = snapshot_column_settings(configs, widths);
  EXPECT_EQ(snap.events.size(), 2u);
  EXPECT_EQ(snap.widths.size(), 3u);

  configs[1].event = "Tab";  // the snapshot is a copy
  widths[1] = 10;
  configs[3].event = "ESC";
  restore_column_settings(&snap, configs, widths, 2);
  EXPECT_EQ(configs[1].event, "클릭");
  EXPECT_EQ(configs[1].repeat_count, 4);
  EXPECT_EQ(configs[2].mode, "input");
  EXPECT_EQ(widths[1], 80);
  EXPECT_EQ(configs[3].event, "ESC") << "not in the snapshot";

  ColumnSettingsSnapshot empty;
  configs[1].event = "Tab";
  restore_column_settings(&empty, configs, widths, 2);
  restore_column_settings(nullptr, configs, widths, 2);
  EXPECT_EQ(configs[1].event, "Tab");
}
