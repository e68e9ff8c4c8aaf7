/*
 * Pins the event table and the text helpers around it: event names are looked up and normalised,
 * coordinate text is parsed, and numbers and JSON values are turned into text. Larger checks run a
 * table of inputs and expected results through one loop, so a new case is one more row. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/common/constants.hpp"
#include "app/common/utils.hpp"

using namespace zendri::common;

TEST(EventCatalogue, FlagsAndOptions) {
  // The sizes are asserted, not just expected, because the loop below indexes both tables. The
  // options hold one entry more than the specs, the empty choice at 0, which moves spec i to
  // option i + 1: spec 23 is option 24.
  ASSERT_EQ(EVENT_SPECS.size(), 24u);
  ASSERT_EQ(EVENT_OPTIONS.size(), 25u);
  EXPECT_EQ(EVENT_OPTIONS[0], "");
  for (size_t i = 0; i < EVENT_SPECS.size(); ++i) EXPECT_EQ(EVENT_OPTIONS[i + 1], EVENT_SPECS[i].name);
  int with_data = 0, with_coord = 0;
  for (const auto& s : EVENT_SPECS) {
    with_data += s.requires_data;
    with_coord += s.requires_coord;
  }
  EXPECT_EQ(with_data, 1);
  EXPECT_EQ(with_coord, 3);
  EXPECT_TRUE(find_event_spec("(셀)복사/붙여넣기")->requires_data);
  EXPECT_TRUE(find_event_spec("클릭")->requires_coord);
  EXPECT_TRUE(find_event_spec("더블클릭")->requires_coord);
  EXPECT_FALSE(find_event_spec("우클릭")->requires_coord);
  EXPECT_EQ(find_event_spec("이미지 클릭"), nullptr);
}

TEST(EventCatalogue, Normalisation) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"복사/붙여넣기", "(셀)복사/붙여넣기"}, {"  복사/붙여넣기\t", "(셀)복사/붙여넣기"},
      {" Enter ", "Enter"}, {"복사", "복사"}, {"붙여넣기", "붙여넣기"}, {"", ""},
      {"\xe3\x80\x80Tab\xc2\xa0", "Tab"},  // ideographic and no-break spaces
      {"이미지 클릭", "이미지 클릭"},       // outside the catalogue: kept
  };
  // Surrounding white space goes and the short copy/paste name gains its prefix. The whole name
  // has to match, so 복사 alone stays as it is.
  for (const auto& c : cases) EXPECT_EQ(normalize_event_name(std::string_view(c.in)), c.out) << c.in;
  // A JSON null gives empty text here, whereas json_text_form writes it as the word null.
  EXPECT_EQ(normalize_event_value(nlohmann::ordered_json()), "");
  EXPECT_EQ(normalize_event_value(nlohmann::ordered_json(12)), "12");
  EXPECT_TRUE(is_cell_copy_paste_event("복사/붙여넣기"));
  EXPECT_TRUE(is_cell_copy_paste_event("(셀)복사/붙여넣기"));
  EXPECT_FALSE(is_cell_copy_paste_event("복사"));
}

TEST(EventCatalogue, CellValues) {
  EXPECT_TRUE(has_cell_value(" "));
  EXPECT_FALSE(has_cell_value(""));
  EXPECT_FALSE(has_cell_value(static_cast<const std::string*>(nullptr)));
}

TEST(CoordinateText, Grammar) {
  using P = std::optional<CoordinatePair>;
  struct Case { const char* text; P expected; };
  const Case cases[] = {
      {"100,200", CoordinatePair{100, 200}},
      {" 100 , 200 ", CoordinatePair{100, 200}},
      {"X:100, Y:200", CoordinatePair{100, 200}},
      {"x:100,y:200", CoordinatePair{100, 200}},
      {"X : -5 , Y : 7", CoordinatePair{-5, 7}},
      {"X:100,200", CoordinatePair{100, 200}},
      {"100, Y:200", CoordinatePair{100, 200}},
      {"007,-0", CoordinatePair{7, 0}},
      {"\t1,\n2\r", CoordinatePair{1, 2}},
      {"2147483647,-2147483648", CoordinatePair{2147483647, -2147483648}},
      {"2147483648,0", std::nullopt},
      {"0,-2147483649", std::nullopt},
      {"99999999999999999999,1", std::nullopt},
      {"100", std::nullopt},
      {"100;200", std::nullopt},
      {"100 200", std::nullopt},
      {"(100,200)", std::nullopt},
      {"+100,200", std::nullopt},
      {"- 100,200", std::nullopt},
      {"100.5,200", std::nullopt},
      {"Y:100, X:200", std::nullopt},
      {"X=100, Y=200", std::nullopt},
      {"X 10,20", std::nullopt},
      {"", std::nullopt},
      {"X:,Y:", std::nullopt},
      {"１００,２００", std::nullopt},         // full-width digits are not accepted
      {"1,2\xc2\xa0", std::nullopt},          // nor non-ASCII white space
  };
  // Each label is optional on its own, but the X-then-Y order and the comma are fixed and the
  // whole text must match. Values must fit 32 bits: 2147483647 passes, while 2147483648 gives
  // nullopt instead of wrapping.
  for (const auto& c : cases) EXPECT_EQ(parse_coordinate_pair(std::string_view(c.text)), c.expected) << c.text;
  EXPECT_EQ(parse_coordinate_pair(std::string_view(format_coordinate_display(-3, 40))),
            parse_coordinate_pair(std::string_view(format_coordinate_stored(-3, 40))));
}

TEST(TextForms, RealsAndJsonValues) {
  struct Case { double v; const char* text; };
  const Case cases[] = {{1.0, "1.0"}, {0.25, "0.25"}, {60.5, "60.5"}, {75.0, "75.0"}, {1e-05, "1e-05"},
                        {0.0001, "0.0001"}, {1e16, "1e+16"}, {123456789012345.0, "123456789012345.0"},
                        {-2.5, "-2.5"}, {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"}};
  // Whole values keep their .0, which tells a real from an integer; 0.0001 is still written
  // plainly, 1e-05 is not.
  for (const auto& c : cases) EXPECT_EQ(format_real(c.v), c.text);
  using J = nlohmann::ordered_json;
  EXPECT_EQ(json_text_form(J("abc")), "abc");
  EXPECT_EQ(json_text_form(J(7)), "7");
  EXPECT_EQ(json_text_form(J(7.0)), "7.0");
  EXPECT_EQ(json_text_form(J(true)), "true");
  EXPECT_EQ(json_text_form(J()), "null");
  EXPECT_EQ(json_text_form(J::array({1, "a"})), "[1,\"a\"]");
}

TEST(TextForms, Utf8Lengths) {
  // Lengths count characters, not bytes: the three Korean letters take 3 bytes each, so these 12
  // bytes count as 6, and a prefix of 2 ends after byte 6.
  EXPECT_EQ(utf8_length("가나다abc"), 6u);
  EXPECT_EQ(utf8_prefix("가나다abc", 2), "가나");
  EXPECT_EQ(trim_whitespace("  가 나  "), "가 나");
}
