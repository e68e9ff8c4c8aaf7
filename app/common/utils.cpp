#include "app/common/utils.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace zendri::common {

namespace {

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct Cursor {
  std::string_view s;
  size_t i = 0;
  void skip_spaces() {
    while (i < s.size() && is_ascii_space(s[i])) ++i;
  }
  bool eat(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool eat_letter(char upper) {
    return eat(upper) || eat(static_cast<char>(upper - 'A' + 'a'));
  }
  // Optional "L spaces :" label. Consumes nothing when absent.
  bool optional_label(char upper) {
    const size_t start = i;
    if (!eat_letter(upper)) return true;
    skip_spaces();
    if (eat(':')) return true;
    i = start;  // the letter without a colon is no label: the value must follow
    return true;
  }
  std::optional<int32_t> value() {
    const size_t start = i;
    bool negative = eat('-');
    const size_t digits_start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == digits_start) {
      i = start;
      return std::nullopt;
    }
    int64_t v = 0;
    for (size_t k = digits_start; k < i; ++k) {
      v = v * 10 + (s[k] - '0');
      if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<int32_t>(v);
  }
};

// Decodes one UTF-8 code point at s[i]; returns its length (1 for invalid bytes).
size_t decode(std::string_view s, size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len = 1;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) {
    len = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    cp = b & 0x07;
  } else {
    cp = 0xFFFD;
    return 1;
  }
  if (i + len > s.size()) {
    cp = 0xFFFD;
    return 1;
  }
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      cp = 0xFFFD;
      return 1;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  return len;
}

bool is_unicode_space(char32_t cp) {
  if (cp < 0x80) return is_ascii_space(static_cast<char>(cp)) || (cp >= 0x1C && cp <= 0x1F);
  switch (cp) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

template <typename Json>
std::optional<std::string_view> big_integer_of(const Json& value) {
  if (!value.is_binary()) return std::nullopt;
  const auto& bytes = value.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != BIG_INTEGER_SUBTYPE) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

template <typename Json>
std::string text_form(const Json& value) {
  if (value.is_string()) return value.template get<std::string>();
  if (const auto big = big_integer_of(value)) return std::string(*big);
  if (value.is_number_float()) return format_real(value.template get<double>());
  if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::optional<CoordinatePair> parse_coordinate_pair(std::string_view text) {
  Cursor c{text};
  c.skip_spaces();
  c.optional_label('X');
  c.skip_spaces();
  auto x = c.value();
  if (!x) return std::nullopt;
  c.skip_spaces();
  if (!c.eat(',')) return std::nullopt;
  c.skip_spaces();
  c.optional_label('Y');
  c.skip_spaces();
  auto y = c.value();
  if (!y) return std::nullopt;
  c.skip_spaces();
  if (c.i != text.size()) return std::nullopt;
  return CoordinatePair{*x, *y};
}

std::optional<CoordinatePair> parse_coordinate_value(const nlohmann::ordered_json& value) {
  if (value.is_null()) return std::nullopt;
  return parse_coordinate_pair(std::string_view(json_text_form(value)));
}

std::string format_coordinate_stored(int32_t x, int32_t y) {
  return std::to_string(x) + "," + std::to_string(y);
}

std::string format_coordinate_display(int32_t x, int32_t y) {
  return "X:" + std::to_string(x) + ", Y:" + std::to_string(y);
}

std::string_view trim_whitespace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    char32_t cp;
    const size_t len = decode(text, begin, cp);
    if (!is_unicode_space(cp)) break;
    begin += len;
  }
  size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    char32_t cp;
    const size_t len = decode(text, start, cp);
    if (start + len != end || !is_unicode_space(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string format_real(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Shortest round-trip digits in scientific form, then laid out as the usual
  // repr does: positional for exponents -4..15, scientific otherwise.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  const size_t epos = sci.find('e');
  std::string mantissa = sci.substr(0, epos);
  const int exp = std::stoi(sci.substr(epos + 1));
  bool negative = false;
  if (!mantissa.empty() && mantissa[0] == '-') {
    negative = true;
    mantissa.erase(0, 1);
  }
  std::string digits;
  for (char ch : mantissa) {
    if (ch != '.') digits += ch;
  }
  std::string out;
  if (exp >= -4 && exp < 16) {
    if (exp < 0) {
      out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    } else if (static_cast<size_t>(exp) + 1 >= digits.size()) {
      out = digits + std::string(static_cast<size_t>(exp) + 1 - digits.size(), '0') + ".0";
    } else {
      out = digits.substr(0, static_cast<size_t>(exp) + 1) + "." + digits.substr(static_cast<size_t>(exp) + 1);
    }
  } else {
    out = digits.substr(0, 1);
    if (digits.size() > 1) {
      out += '.';  // not "." + digits.substr(1): a false -Wrestrict alarm of GCC 12 at -O3
      out.append(digits, 1, std::string::npos);
    }
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    out += ebuf;
  }
  return negative ? "-" + out : out;
}

bool is_json_integer_text(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty() || (text.front() == '0' && text.size() > 1)) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

nlohmann::ordered_json make_big_integer(std::string_view literal) {
  return nlohmann::ordered_json::binary(std::vector<std::uint8_t>(literal.begin(), literal.end()), BIG_INTEGER_SUBTYPE);
}

std::optional<std::string_view> big_integer_text(const nlohmann::ordered_json& value) { return big_integer_of(value); }
std::optional<std::string_view> big_integer_text(const nlohmann::json& value) { return big_integer_of(value); }

std::string json_text_form(const nlohmann::json& value) { return text_form(value); }
std::string json_text_form(const nlohmann::ordered_json& value) { return text_form(value); }

size_t utf8_length(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    i += decode(text, i, cp);
    ++n;
  }
  return n;
}

std::string utf8_prefix(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < text.size(); ++k) {
    char32_t cp;
    i += decode(text, i, cp);
  }
  return std::string(text.substr(0, i));
}

size_t utf8_sequence_length(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  const auto second = static_cast<unsigned char>(text[i + 1]);
  if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
  if (lead == 0xED && second > 0x9F) return 0;  // surrogates
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second > 0x8F) return 0;  // beyond U+10FFFF
  return length;
}

std::string capped_name_list(const std::vector<std::string>& names, std::string_view unit, size_t max_names) {
  std::string text;
  const size_t shown = std::min(names.size(), max_names);
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) text.append(", ");
    text.append(names[i]);
  }
  if (names.size() > shown) {
    text.append(" 외 ");
    text.append(std::to_string(names.size() - shown));
    text.append(unit);
  }
  return text;
}

}  // namespace zendri::common
