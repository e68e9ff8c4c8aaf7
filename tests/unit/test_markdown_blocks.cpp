// The document viewer's Markdown reading: marks inside a line, documents into
// styled lines compared block by block, and reading the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/common/markdown_blocks.hpp"
#include "support/temp_folder.hpp"

using zendri::common::_markdown_to_blocks;
using zendri::common::_strip_inline;
using zendri::common::read_utf8_text_file;
using zendri::common::TextBlock;

namespace {

// The character takes three bytes in UTF-8, so it is appended as a string 44 times, 132 bytes in
// total. The fill constructor of std::string repeats a single char and could not build this line.
const std::string RULE = [] {
  std::string s;
  for (int i = 0; i < 44; ++i) s += "─";
  return s;
}();

}  // namespace

// A link becomes its label followed by the target in parentheses, or the label alone when the two
// are equal: [a](x) gives a (x), while [b](b) gives b. In ***x*** the asterisk pairs next to x are
// removed, which leaves one on each side. Code marks do not shield a link written between them.
TEST(MarkdownBlocks, StripsLinkBoldAndCodeMarks) {
  struct Case {
    const char* line;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"[https://qt.io](https://qt.io)", "https://qt.io"},
      {"see [문서](notes.txt) now", "see 문서 (notes.txt) now"},
      {"[a](x) and [b](b)", "a (x) and b"},
      {"[a [b](c)", "a [b (c)"},              // the label runs to the first "]"
      {"[](x) [a]() [a] (x)", "[](x) [a]() [a] (x)"},  // empty parts or a gap: no link
      {"![logo](logo.png)", "!logo (logo.png)"},     // image marks keep their "!"
      {"**bold** and **more**", "bold and more"},
      {"***x***", "*x*"},
      {"** **", " "},
      {"**a*b**", "**a*b**"},                  // an asterisk inside: no bold
      {"`code` and ``", "code and ``"},
      {"[**label**](t)", "label (t)"},           // links first, then bold
      {"`[a](b)`", "a (b)"},
      {"*it* _it_ \\*", "*it* _it_ \\*"},         // nothing else is removed
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(_strip_inline(c.line), c.shown) << c.line;
}

// In a table the first cell of a row becomes the title and later cells become fields led by their
// header. An empty cell gives no field, so the zlib row goes from its title straight to its site,
// and cells beyond the header are dropped. The empty block that ends a row also absorbs the blank
// line after the table, because runs of empty lines collapse into one.
TEST(MarkdownBlocks, ConvertsDocumentsBlockByBlock) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<TextBlock> blocks;
  };
  const std::vector<Case> cases = {
      {"headings, note, bullets",
       "# Title\r\n## Part **two**\r\n### Small\r\n> quoted\r\n- item\r\n* star\r\n  - nested",
       {{"h1", "Title"},
        {"h2", "Part two"},
        {"h3", "Small"},
        {"note", "quoted"},
        {"bullet", "•  item"},
        {"bullet", "•  star"},
        {"bullet", "•  nested"}}},
      {"rules and things that are no rule",
       "---\n***\n----\n___\n1. first",
       {{"rule", RULE}, {"rule", RULE}, {"body", "----"}, {"body", "___"}, {"body", "1. first"}}},
      {"four number signs and a sign without a blank stay text",
       "#### Deep\n#tag\n#",
       {{"body", "#### Deep"}, {"body", "#tag"}, {"body", "#"}}},
      {"a table: header and separator show nothing; one empty line per row",
       "| Name | Licence | Site |\n|---|:-:|---|\n| Qt | LGPL | [qt.io](https://qt.io) |\n| zlib |  | x |\n\nafter",
       {{"tbl-title", "Qt"},
        {"tbl-field", "Licence: LGPL"},
        {"tbl-field", "Site: qt.io (https://qt.io)"},
        {"body", ""},
        {"tbl-title", "zlib"},
        {"tbl-field", "Site: x"},
        {"body", ""},
        {"body", "after"}}},
      {"more cells than the header; header cells as written",
       "| A | **B** |\n| 1 | 2 | 3 | 4 |",
       {{"tbl-title", "1"}, {"tbl-field", "**B**: 2"}, {"body", ""}}},
      {"a line between two tables starts a new header",
       "| H | I |\n| a | b |\ntext\n| a | b |\n| c | d |",
       {{"tbl-title", "a"}, {"tbl-field", "I: b"}, {"body", ""}, {"body", "text"},
        {"tbl-title", "c"}, {"tbl-field", "b: d"}, {"body", ""}}},
      {"a lone bar is no table", "|", {{"body", "|"}}},
      {"code fence keeps indentation and marks; trailing blanks go",
       "```cpp\n  # not a heading  \n\n**x**\n```\nafter",
       {{"code", "  # not a heading"}, {"code", ""}, {"code", "**x**"}, {"body", "after"}}},
      {"an unclosed fence turns the rest into code",
       "intro\n```\n- a\n| x | y |",
       {{"body", "intro"}, {"code", "- a"}, {"code", "| x | y |"}}},
      {"runs of empty lines become one; an empty first line stays",
       "\n\nA\n\n\n\nB\n",
       {{"body", ""}, {"body", "A"}, {"body", ""}, {"body", "B"}, {"body", ""}}},
      {"marks that do not close stay as they are",
       "A\n\n``\n****\nB",
       {{"body", "A"}, {"body", ""}, {"body", "``"}, {"body", "****"}, {"body", "B"}}},
      {"blank characters around lines", "  \t# Head  \n\u3000text\u3000",
       {{"h1", "Head"}, {"body", "text"}}},
  };
  for (const auto& c : cases) {
    const std::vector<TextBlock> got = _markdown_to_blocks(c.text);
    // A wrong count does not stop the test here, so the common front part is still compared and
    // shows where the two lists diverge. The smaller size as loop bound keeps the index inside
    // both vectors.
    EXPECT_EQ(got.size(), c.blocks.size()) << c.name;
    for (size_t i = 0; i < std::min(got.size(), c.blocks.size()); ++i) {
      EXPECT_EQ(got[i], c.blocks[i]) << c.name << ", block " << i << ": got (" << got[i].style << ", "
                                     << got[i].text << ")";
    }
  }
}

TEST(MarkdownBlocks, ReadsUtf8FilesAndRefusesOthers) {
  zendri::testing::TempFolder dir;
  // Returns the path of the file just written, so a call can stand directly as the reader's
  // argument.
  auto write = [&](const char* name, const std::string& bytes) {
    zendri::testing::write_file_text(dir / name, bytes);
    return dir / name;
  };
  EXPECT_EQ(read_utf8_text_file(write("ok.md", "# 라이선스\r\n")), "# 라이선스\r\n");
  // The three bytes of the byte order mark are dropped, while the carriage return in the case
  // above comes back unchanged.
  EXPECT_EQ(read_utf8_text_file(write("bom.md", "\xEF\xBB\xBF# A")), "# A");

  // A read that succeeds gives a fixed text, so a file accepted by mistake shows up as a mismatch
  // in the checks below.
  auto message_of = [](const std::filesystem::path& p) {
    try {
      read_utf8_text_file(p);
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  // Positions count bytes from 0: c, a and f fill 0 to 2, so the bad byte is at 3. 0xE9 opens a
  // three-byte sequence, and the blank after it cannot continue one.
  EXPECT_EQ(message_of(write("latin1.md", "caf\xE9 ok")),
            "UTF-8 텍스트가 아닙니다: 위치 3의 바이트 0xe9를 읽을 수 없습니다.");
  // These bytes spell the surrogate U+D800 in the UTF-8 pattern, which UTF-8 forbids although the
  // bit layout fits.
  EXPECT_NE(message_of(write("surrogate.md", "\xED\xA0\x80")).find("위치 0"), std::string::npos);
  EXPECT_NE(message_of(dir.path() / "missing.md").find("파일을 열 수 없습니다"), std::string::npos);
  // A folder gets a message of its own, apart from the one for a file that cannot be opened.
  EXPECT_NE(message_of(dir.path()).find("폴더"), std::string::npos);
}
