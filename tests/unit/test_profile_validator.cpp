/*
 * Checks the verdict and the exact Korean message that `_validate_profile_data` returns for a
 * profile record. The tables pair JSON text with the expected message, and `expect_cases` parses
 * each record and compares both halves of the result. Where a value is very long or one message
 * fits the whole table, the test builds the record in memory and calls the validator directly. The
 * wording and the order of the checks are thus fixed here: changing either in the validator means
 * changing these tables. Records without `max_rows` or `max_cols` are held to 100 rows and 20
 * columns, as the ranges in the messages show.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/profiles/repository.hpp"
#include "app/profiles/validator.hpp"

using zendri::profiles::_validate_profile_data;
using zendri::profiles::Json;

namespace {

struct Case {
  const char* record;    // JSON text of the record
  const char* message;   // "" when admissible
};

// Takes a half-open pointer range, so tables of different lengths share one loop. The records must
// be well-formed JSON: a parse error is thrown out of the loop and ends the test, whereas a failed
// EXPECT lets the later rows run.
void expect_cases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    // The program's own reader: it keeps integers beyond 64 bits exact.
    const auto [ok, message] = _validate_profile_data(zendri::profiles::_parse_json_text(c->record));
    // The expected verdict is derived from the message: an empty one demands acceptance, any other
    // demands refusal.
    EXPECT_EQ(ok, std::string(c->message).empty()) << c->record;
    EXPECT_EQ(message, c->message) << c->record;
  }
}

}  // namespace

// Messages are a label followed by a fixed ending, so a word may appear twice in a row, as in "좌표
// 좌표" or "정렬 정렬". Alignment indices start at 0, hence 101 rows admit 0 to 100 and refuse 101.
TEST(ProfileValidator, ComposedMessages) {
  // One character past the limit of 20000.
  const std::string long_header(20001, 'a');
  const Case cases[] = {
      {R"({"max_cols": 10, "coordinates": {"12": "1,2"}})", "coordinates 열 번호(12)는 1에서 10 사이여야 합니다."},
      {R"({"start_coordinate": "10;20"})", "첫 시작 좌표 좌표 형식이 올바르지 않습니다."},
      {R"({"coordinates": {"2": "abc"}})", "2열 좌표 형식이 올바르지 않습니다."},
      {R"({"delays": {"1": 75}})", "1열 대기시간(75.0초)은 0초에서 60초 사이여야 합니다."},
      {R"({"alignments": {"rows": {"3": "middle"}}})", "3행 정렬 정렬 값이 올바르지 않습니다: middle"},
      {R"({"max_rows": 101, "alignments": {"rows": {"101": "left"}}})", "정렬 행 번호(101)는 0에서 100 사이여야 합니다."},
      {R"({"repeat_counts": {"4": "x"}})", "4열 반복 횟수 값이 올바른 정수가 아닙니다: x"},
  };
  expect_cases(std::begin(cases), std::end(cases));
  Json header = Json::parse(R"({"headers": {}})");
  header["headers"]["3"] = long_header;
  EXPECT_EQ(_validate_profile_data(header).second, "headers 3 문자열이 너무 깁니다.");
}

// Integers may come as text with blanks, a sign and leading zeros: " +0101 " reads as 101, so row
// 102 is refused. A real such as 150.9 passes as a size, but the texts "1e3" and "3.0" do not, nor
// do true and null. Numbers beyond 64 bits must reach the range check and be shown exactly,
// without leading zeros. The keys " 3 " and "+3" name the same column and are both admitted. A
// section that is null counts as absent, while a list is refused.
TEST(ProfileValidator, SizesAndIndices) {
  const Case cases[] = {
      {"{}", ""},
      {"[]", "프로파일 데이터 형식이 올바르지 않습니다."},
      {R"("text")", "프로파일 데이터 형식이 올바르지 않습니다."},
      {R"({"max_rows": 10000})", ""},
      {R"({"max_rows": 10001})", "행 개수(10001)는 1에서 10000 사이여야 합니다."},
      {R"({"max_rows": 0})", "행 개수(0)는 1에서 10000 사이여야 합니다."},
      {R"({"max_rows": "101", "row_heights": {"101": 28}})", ""},
      {R"({"max_rows": " +0101 ", "row_heights": {"102": 28}})", "row_heights 행 번호(102)는 1에서 101 사이여야 합니다."},
      {R"({"max_rows": true})", "max_rows 값이 올바른 정수가 아닙니다: true"},
      {R"({"max_rows": null})", "max_rows 값이 올바른 정수가 아닙니다: null"},
      {R"({"max_rows": 150.9, "row_heights": {"150": 28}})", ""},
      {R"({"max_rows": "1e3"})", "max_rows 값이 올바른 정수가 아닙니다: 1e3"},
      {R"({"max_rows": 99999999999999999999999})", "행 개수(99999999999999999999999)는 1에서 10000 사이여야 합니다."},
      {R"({"max_rows": "-00099999999999999999999"})", "행 개수(-99999999999999999999)는 1에서 10000 사이여야 합니다."},
      {R"({"max_cols": 200})", ""},
      {R"({"max_cols": 201})", "열 개수(201)는 1에서 200 사이여야 합니다."},
      // max_rows is read and checked before max_cols is ranged.
      {R"({"max_cols": 0, "max_rows": "x"})", "max_rows 값이 올바른 정수가 아닙니다: x"},
      {R"({"max_cols": 10, "events": {"11": ""}})", "events 열 번호(11)는 1에서 10 사이여야 합니다."},
      {R"({"max_cols": 10, "events": {" 3 ": "", "+3": ""}})", ""},
      {R"({"events": {"3.0": ""}})", "events 열 번호 값이 올바른 정수가 아닙니다: 3.0"},
      {R"({"events": {"": ""}})", "events 열 번호 값이 올바른 정수가 아닙니다: "},
      {R"({"row_heights": {"0": 28}})", "row_heights 행 번호(0)는 1에서 100 사이여야 합니다."},
      {R"({"headers": []})", "headers 항목은 객체 형식이어야 합니다."},
      {R"({"headers": null, "sheet_data": null, "alignments": null})", ""},
      {R"({"sheet_data": {"2": "abc"}})", "2행 데이터 항목은 객체 형식이어야 합니다."},
      {R"({"sheet_data": {"2": {"21": "x"}}})", "2행 열 번호(21)는 1에서 20 사이여야 합니다."},
      {R"({"sheet_data": {"101": {"1": "x"}}})", "sheet_data 행 번호(101)는 1에서 100 사이여야 합니다."},
      {R"({"sheet_data": {"5": {"2": ["a"]}}, "max_cols": 2})", ""},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// Delays are reals, so true and " 1.5e1 " (15) pass; repeat counts are integers, so true fails and
// 0.5 becomes 0, below the minimum of 1. Modes must match exactly, while event names may carry
// blanks or the older copy/paste name. A refused column event is quoted with its blanks, a refused
// start event without them. Values in `repeat_modes` and `increment_modes` are not checked.
TEST(ProfileValidator, ColumnValues) {
  const Case cases[] = {
      {R"({"delays": {"1": 0, "2": 60, "3": "2", "4": true, "5": " 1.5e1 "}})", ""},
      {R"({"delays": {"1": 60.5}})", "1열 대기시간(60.5초)은 0초에서 60초 사이여야 합니다."},
      {R"({"delays": {"2": -0.25}})", "2열 대기시간(-0.25초)은 0초에서 60초 사이여야 합니다."},
      {R"({"delays": {"2": "abc"}})", "2열 대기시간 값이 올바른 숫자가 아닙니다: abc"},
      {R"({"delays": {"2": "nan"}})", "2열 대기시간 값이 올바른 숫자가 아닙니다: nan"},
      {R"({"delays": {"2": null}})", "2열 대기시간 값이 올바른 숫자가 아닙니다: null"},
      {R"({"repeat_counts": {"1": 9999, "2": 2.7, "3": " 5 "}})", ""},
      {R"({"repeat_counts": {"1": 0}})", "1열 반복 횟수(0회)는 1에서 9999 사이여야 합니다."},
      {R"({"repeat_counts": {"1": 10000}})", "1열 반복 횟수(10000회)는 1에서 9999 사이여야 합니다."},
      {R"({"repeat_counts": {"1": 0.5}})", "1열 반복 횟수(0회)는 1에서 9999 사이여야 합니다."},
      {R"({"repeat_counts": {"1": true}})", "1열 반복 횟수 값이 올바른 정수가 아닙니다: true"},
      {R"({"repeat_counts": {"1": [1]}})", "1열 반복 횟수 값이 올바른 정수가 아닙니다: [1]"},
      {R"({"modes": {"1": "", "2": "coord", "3": "input", "4": null}})", ""},
      {R"({"modes": {"1": "Coord"}})", "1열 모드가 올바르지 않습니다: Coord"},
      {R"({"modes": {"1": " coord"}})", "1열 모드가 올바르지 않습니다:  coord"},
      {R"({"modes": {"1": false}})", "1열 모드가 올바르지 않습니다: false"},
      {R"({"column_widths": {"1": 20, "2": 2000}})", ""},
      {R"({"column_widths": {"1": 19.5}})", "1열 너비(19.5)가 허용 범위를 벗어났습니다."},
      {R"({"column_widths": {"1": 2001}})", "1열 너비(2001.0)가 허용 범위를 벗어났습니다."},
      {R"({"row_heights": {"1": 10, "2": 1000}})", ""},
      {R"({"row_heights": {"2": 9}})", "2행 높이(9.0)가 허용 범위를 벗어났습니다."},
      {R"({"repeat_modes": {"1": "whatever", "2": null}, "increment_modes": {"1": [1, 2]}})", ""},
      {R"({"events": {"1": "복사/붙여넣기", "2": " 클릭 ", "3": null}})", ""},
      {R"({"events": {"1": " 이미지 클릭 "}})", "1열 이벤트가 지원되지 않습니다:  이미지 클릭 "},
      {R"({"events": {"1": 5}})", "1열 이벤트가 지원되지 않습니다: 5"},
      {R"({"start_event": " 복사/붙여넣기 "})", ""},
      {R"({"start_event": " 없는 이벤트 "})", "첫 시작 이벤트가 지원되지 않습니다: 없는 이벤트"},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// Rows and columns count from 0 here, unlike the other maps. Values ignore case and outer blanks,
// and short forms such as "w" and "E" pass, but a refused value is quoted as stored. A cell key is
// split at its first comma: "3,1,2" gives row 3 and the column text "1,2", which is no integer.
// Unknown members are ignored.
TEST(ProfileValidator, Alignments) {
  const Case cases[] = {
      {R"({"alignments": {"rows": {"0": "LEFT", "1": " center "}, "columns": {"19": "w", "0": "E"}}})", ""},
      {R"({"alignments": {"rows": {"100": "left"}}})", "정렬 행 번호(100)는 0에서 99 사이여야 합니다."},
      {R"({"alignments": {"columns": {"0": "middle"}}})", "0열 정렬 정렬 값이 올바르지 않습니다: middle"},
      {R"({"alignments": {"columns": {"20": "left"}}})", "정렬 열 번호(20)는 0에서 19 사이여야 합니다."},
      {R"({"alignments": {"cells": {"3,0": "right", " 4 , 5 ": null}}})", ""},
      {R"({"alignments": {"cells": {"3": "right"}}})", "셀 정렬 키 형식이 올바르지 않습니다: 3"},
      {R"({"alignments": {"cells": {"3,1,2": "right"}}})", "정렬 셀 열 번호 값이 올바른 정수가 아닙니다: 1,2"},
      {R"({"alignments": {"cells": {"100,0": "right"}}})", "정렬 셀 행 번호(100)는 0에서 99 사이여야 합니다."},
      {R"({"alignments": {"cells": {"3,0": " Middle "}}})", "3,0 셀 정렬 정렬 값이 올바르지 않습니다:  Middle "},
      {R"({"alignments": {"rows": []}})", "alignments.rows 항목은 객체 형식이어야 합니다."},
      {R"({"alignments": {"columns": 1}})", "alignments.columns 항목은 객체 형식이어야 합니다."},
      {R"({"alignments": {"cells": "x"}})", "alignments.cells 항목은 객체 형식이어야 합니다."},
      {R"({"alignments": "x"})", "alignments 항목은 객체 형식이어야 합니다."},
      {R"({"alignments": {"other": 5}})", ""},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// The X: and Y: labels are optional and may be in either case, but each needs its colon. Blank
// text means no coordinate and is admitted. A plus sign is refused here, although integer keys
// accept one.
TEST(ProfileValidator, CoordinateTexts) {
  struct Coordinate { const char* text; bool ok; };
  const Coordinate cases[] = {
      {"X: 10 , y:20", true}, {"x:-5,Y:-7", true}, {"10 ,20", true}, {"", true}, {"  ", true},
      {"+5,3", false},        {"- 5,3", false},    {"X 10,20", false}, {"10;20", false}, {"10,", false},
      {"99999999999,1", false},  // beyond a screen coordinate
  };
  for (const auto& c : cases) {
    Json record = Json::object();
    // A braced list of pairs that begin with text becomes an object, here {"1": text}, not an
    // array.
    record["coordinates"] = {{"1", c.text}};
    const auto [ok, message] = _validate_profile_data(record);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(message, "1열 좌표 형식이 올바르지 않습니다.") << c.text;
    }
  }
  EXPECT_TRUE(_validate_profile_data(Json::parse(R"({"coordinates": {"1": null}, "start_coordinate": null})")).first);
}

TEST(ProfileValidator, TextLengthCountsCharacters) {
  // 20000 Korean characters are 60000 bytes and still admissible.
  std::string at_limit;
  // Each pass adds one character of three UTF-8 bytes, so a limit counted in bytes would refuse
  // this text.
  for (int i = 0; i < 20000; ++i) at_limit += "가";
  Json record = Json::object();
  record["sheet_data"] = {{"2", {{"3", at_limit}}}};
  EXPECT_TRUE(_validate_profile_data(record).first);
  // A single extra byte is also one extra character, 20001 in all, which crosses the limit.
  record["sheet_data"]["2"]["3"] = at_limit + "a";
  EXPECT_EQ(_validate_profile_data(record).second, "2행 3열 문자열이 너무 깁니다.");
}

// Only one message comes back for a record with several defects, so the order of checks decides
// what the user sees. The `modes` row also needs `Json` to keep members as stored: with sorted
// keys, column 1 and its "y" would be reported first.
TEST(ProfileValidator, FirstProblemInOrderIsReported) {
  const Case cases[] = {
      // Column maps before row heights, sheet data, start settings and alignments.
      {R"({"alignments": {"rows": {"0": "x"}}, "delays": {"1": 99}})", "1열 대기시간(99.0초)은 0초에서 60초 사이여야 합니다."},
      // Headers come before coordinates whatever the stored order.
      {R"({"coordinates": {"1": "bad"}, "headers": {"0": "a"}})", "headers 열 번호(0)는 1에서 20 사이여야 합니다."},
      // Within a map, stored order.
      {R"({"modes": {"2": "x", "1": "y"}})", "2열 모드가 올바르지 않습니다: x"},
      {R"({"start_event": "없음", "start_coordinate": "a"})", "첫 시작 좌표 좌표 형식이 올바르지 않습니다."},
      {R"({"sheet_data": {"2": {"1": "x"}}, "row_heights": {"1": 5}})", "1행 높이(5.0)가 허용 범위를 벗어났습니다."},
  };
  expect_cases(std::begin(cases), std::end(cases));
}
