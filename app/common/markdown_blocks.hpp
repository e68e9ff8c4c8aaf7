// The document viewer's reading of Markdown: a document becomes a list of styled
// display lines, so that readers who do not know Markdown see clean text.
//
// Headings become large bold lines, list items get a bullet, tables unfold into a
// title line per row and one "header: value" line per further cell, code fences
// keep their lines as they are, and link, bold and code marks inside a line are
// removed. Nothing else is interpreted.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zendri::common {

// One display line and the name of its style: "h1", "h2", "h3", "note", "bullet",
// "rule", "body", "code", "tbl-title" or "tbl-field".
struct TextBlock {
  std::string style;
  std::string text;
  bool operator==(const TextBlock&) const = default;
};

// Removes the marks inside one line, in this order over the whole line:
//   [label](target) -> "label" when label and target are the same text, else
//                      "label (target)"
//   **text**        -> "text"
//   `text`          -> "text"
// Single asterisks, underscores, image marks and escapes stay.
std::string _strip_inline(std::string_view line);

// The whole document, line by line (CRLF or LF). Runs of empty lines become one.
std::vector<TextBlock> _markdown_to_blocks(std::string_view text);

// Reads a whole file as UTF-8 text (a leading byte order mark is dropped).
// Throws std::runtime_error with a Korean message when the file cannot be read or
// is not valid UTF-8.
std::string read_utf8_text_file(const std::filesystem::path& path);

}  // namespace zendri::common
