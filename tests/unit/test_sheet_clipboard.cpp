#include <gtest/gtest.h>

#include "app/common/sheet_clipboard.hpp"

using zendri::common::format_clipboard_text;
using zendri::common::parse_clipboard_text;
using zendri::common::TextRows;

namespace {

struct ParseCase {
  const char* name;
  std::string text;
  TextRows rows;
};

TEST(SheetClipboard, ReadsSpreadsheetText) {
  const std::vector<ParseCase> cases = {
      {"empty", "", {}},
      {"one cell, no line break", "abc", {{"abc"}}},
      {"CRLF rows, last break closes the row", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF rows", "a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},
      {"lone CR rows", "a\rb", {{"a"}, {"b"}}},
      {"empty cells and empty row", "\tx\t\r\n\r\ny", {{"", "x", ""}, {""}, {"y"}}},
      {"quoted line break, tab and quote",
       "\"two\nlines\"\t\"tab\there\"\t\"say \"\"hi\"\"\"\r\n",
       {{"two\nlines", "tab\there", "say \"hi\""}}},
      {"quoted CRLF inside a cell", "\"a\r\nb\"\tc\r\n", {{"a\r\nb", "c"}}},
      {"quote inside an unquoted cell is literal", "5\" pipe\tx", {{"5\" pipe", "x"}}},
      {"text after a closing quote is kept", "\"ab\"cd\te", {{"abcd", "e"}}},
      {"unclosed quote reads as plain text", "\"abc\tdef\nghi", {{"\"abc", "def"}, {"ghi"}}},
      {"ragged rows keep their lengths", "a\nb\tc\td\n", {{"a"}, {"b", "c", "d"}}},
      {"Korean text", "비고\t가나다\r\n", {{"비고", "가나다"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_clipboard_text(c.text), c.rows) << c.name;
  }
}

TEST(SheetClipboard, WritesQuotedCellsOnlyWhereNeeded) {
  const TextRows rows = {{"plain", "two\nlines", ""}, {"tab\there", "say \"hi\"", "x\ry"}};
  EXPECT_EQ(format_clipboard_text(rows),
            "plain\t\"two\nlines\"\t\r\n\"tab\there\"\t\"say \"\"hi\"\"\"\t\"x\ry\"\r\n");
}

TEST(SheetClipboard, RoundTripKeepsEveryText) {
  const TextRows rows = {
      {"a", "", "\"", "\"\""},
      {"line1\nline2\nline3", "\t", "\r\n", " spaced "},
      {"", "", "", ""},
      {"\"quoted start", "end quote\"", "mid\"dle", "비고"},
  };
  EXPECT_EQ(parse_clipboard_text(format_clipboard_text(rows)), rows);
}

TEST(SheetClipboard, QuotedCellSpansTheSeparatorsUpToItsClosingQuote) {
  // As spreadsheet programs read it: an opening quote runs to the next lone quote.
  EXPECT_EQ(parse_clipboard_text("\"x\t\"y\tz"), (TextRows{{"x\ty", "z"}}));
}

}  // namespace
