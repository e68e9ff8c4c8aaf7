#include "app/common/markdown_blocks.hpp"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/common/paths.hpp"
#include "app/common/utils.hpp"

namespace zendri::common {

namespace {

// [label](target): the label runs to the first "]", which must be followed at once
// by "("; the target runs to the first ")". Both need at least one character.
std::string replace_links(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '[') {
      const size_t close = s.find(']', i + 1);
      if (close != std::string_view::npos && close > i + 1 && close + 1 < s.size() && s[close + 1] == '(') {
        const size_t end = s.find(')', close + 2);
        if (end != std::string_view::npos && end > close + 2) {
          const std::string_view label = s.substr(i + 1, close - i - 1);
          const std::string_view target = s.substr(close + 2, end - close - 2);
          out += label;
          if (label != target) {
            out += " (";
            out += target;
            out += ')';
          }
          i = end + 1;
          continue;
        }
      }
    }
    out += s[i++];
  }
  return out;
}

// `mark` + one or more characters other than the mark's first character + `mark`
// -> the inner characters. Scanning goes on after each replacement, and one
// character further after a place that does not match.
std::string replace_enclosed(std::string_view s, std::string_view mark) {
  const char stop = mark.front();
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s.substr(i, mark.size()) == mark) {
      const size_t inner = i + mark.size();
      const size_t end = s.find(stop, inner);
      if (end != std::string_view::npos && end > inner && s.substr(end, mark.size()) == mark) {
        out += s.substr(inner, end - inner);
        i = end + mark.size();
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

std::string_view trim_end(std::string_view text) {
  const std::string_view trimmed = trim_whitespace(text);
  if (trimmed.empty()) return {};
  return text.substr(0, static_cast<size_t>(trimmed.data() - text.data()) + trimmed.size());
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::vector<std::string> split_cells(std::string_view inner) {
  std::vector<std::string> cells;
  size_t start = 0;
  while (true) {
    const size_t bar = inner.find('|', start);
    cells.emplace_back(trim_whitespace(inner.substr(start, bar == std::string_view::npos ? inner.npos : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return cells;
}

bool is_separator_row(const std::vector<std::string>& cells) {
  for (const auto& cell : cells) {
    if (cell.find_first_not_of("-: ") != std::string::npos) return false;
  }
  return true;
}

const std::string& rule_text() {
  static const std::string rule = [] {
    std::string s;
    for (int i = 0; i < 44; ++i) s += "\u2500";
    return s;
  }();
  return rule;
}

// Offset of the first byte that does not begin a valid UTF-8 sequence (overlong
// forms, surrogates and code points above U+10FFFF are invalid), or nullopt.
std::optional<size_t> invalid_utf8_offset(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  auto cont = [&](size_t k, unsigned char lo, unsigned char hi) { return k < n && p[k] >= lo && p[k] <= hi; };
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    size_t len = 0;
    if (c < 0x80) len = 1;
    else if (c >= 0xC2 && c <= 0xDF) len = cont(i + 1, 0x80, 0xBF) ? 2 : 0;
    else if (c == 0xE0) len = cont(i + 1, 0xA0, 0xBF) && cont(i + 2, 0x80, 0xBF) ? 3 : 0;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
      len = cont(i + 1, 0x80, 0xBF) && cont(i + 2, 0x80, 0xBF) ? 3 : 0;
    else if (c == 0xED) len = cont(i + 1, 0x80, 0x9F) && cont(i + 2, 0x80, 0xBF) ? 3 : 0;
    else if (c == 0xF0) len = cont(i + 1, 0x90, 0xBF) && cont(i + 2, 0x80, 0xBF) && cont(i + 3, 0x80, 0xBF) ? 4 : 0;
    else if (c >= 0xF1 && c <= 0xF3)
      len = cont(i + 1, 0x80, 0xBF) && cont(i + 2, 0x80, 0xBF) && cont(i + 3, 0x80, 0xBF) ? 4 : 0;
    else if (c == 0xF4) len = cont(i + 1, 0x80, 0x8F) && cont(i + 2, 0x80, 0xBF) && cont(i + 3, 0x80, 0xBF) ? 4 : 0;
    if (len == 0) return i;
    i += len;
  }
  return std::nullopt;
}

}  // namespace

std::string _strip_inline(std::string_view line) {
  return replace_enclosed(replace_enclosed(replace_links(line), "**"), "`");
}

std::vector<TextBlock> _markdown_to_blocks(std::string_view text) {
  std::vector<TextBlock> blocks;
  bool in_code = false;
  std::vector<std::string> header;  // empty: no current table

  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // CRLF: the line feed ends the line, the carriage return goes with it.
    if (!line.empty() && line.back() == '\r' && end < text.size()) line.remove_suffix(1);
    pos = end + 1;

    const std::string_view trimmed = trim_whitespace(line);
    if (starts_with(trimmed, "```")) {
      in_code = !in_code;
      continue;
    }
    if (in_code) {
      blocks.push_back({"code", std::string(trim_end(line))});
      continue;
    }
    if (trimmed.size() > 1 && trimmed.front() == '|' && trimmed.back() == '|') {
      std::vector<std::string> cells = split_cells(trimmed.substr(1, trimmed.size() - 2));
      if (header.empty()) {
        header = std::move(cells);
      } else if (!is_separator_row(cells)) {
        blocks.push_back({"tbl-title", _strip_inline(cells.front())});
        for (size_t k = 1; k < cells.size() && k < header.size(); ++k) {
          if (cells[k].empty()) continue;
          blocks.push_back({"tbl-field", header[k] + ": " + _strip_inline(cells[k])});
        }
        blocks.push_back({"body", ""});
      }
      continue;
    }
    header.clear();

    std::string style = "body";
    std::string body;
    if (starts_with(trimmed, "# ")) {
      style = "h1";
      body = trimmed.substr(2);
    } else if (starts_with(trimmed, "## ")) {
      style = "h2";
      body = trimmed.substr(3);
    } else if (starts_with(trimmed, "### ")) {
      style = "h3";
      body = trimmed.substr(4);
    } else if (starts_with(trimmed, "> ")) {
      style = "note";
      body = trimmed.substr(2);
    } else if (starts_with(trimmed, "- ") || starts_with(trimmed, "* ")) {
      style = "bullet";
      body = "\u2022  " + std::string(trimmed.substr(2));
    } else if (trimmed == "---" || trimmed == "***") {
      style = "rule";
      body = rule_text();
    } else {
      body = trimmed;
    }
    std::string shown = _strip_inline(body);
    if (shown.empty() && !blocks.empty() && blocks.back().text.empty()) continue;
    blocks.push_back({std::move(style), std::move(shown)});
  }
  return blocks;
}

std::string read_utf8_text_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw std::runtime_error("파일이 아니라 폴더입니다: " + path_to_utf8(path));
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int err = errno;
    throw std::runtime_error("파일을 열 수 없습니다: " +
                             (err != 0 ? std::generic_category().message(err) : std::string("알 수 없는 오류")));
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("파일을 끝까지 읽지 못했습니다.");
  if (const auto bad = invalid_utf8_offset(data)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "UTF-8 텍스트가 아닙니다: 위치 %zu의 바이트 0x%02x를 읽을 수 없습니다.", *bad,
                  static_cast<unsigned>(static_cast<unsigned char>(data[*bad])));
    throw std::runtime_error(buf);
  }
  if (starts_with(data, "\xEF\xBB\xBF")) data.erase(0, 3);
  return data;
}

}  // namespace zendri::common
