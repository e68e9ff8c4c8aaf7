#include "app/sheets/number_format.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>

namespace zendri::sheets {

namespace {

// 15 significant decimal digits of |value| and the exponent of the first one.
struct Decimal {
  std::string digits;  // 15 digits, the first non-zero (all zeros for 0)
  int exponent = 0;    // value = d.ddd... x 10^exponent
};

Decimal decimal_of(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  Decimal d;
  const char* p = buf;
  for (; *p != 'e' && *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
  }
  if (*p == 'e') d.exponent = std::atoi(p + 1);
  return d;
}

// |value| rounded half up (on its 15-digit decimal form) to `decimals` places:
// the integer digits without leading zeros ("" for none) and exactly `decimals`
// fraction digits.
std::pair<std::string, std::string> fixed_parts(double value, int decimals) {
  if (value == 0 || !std::isfinite(value)) return {"", std::string(static_cast<size_t>(decimals), '0')};
  Decimal d = decimal_of(value);
  std::string digits = d.digits;
  int point = d.exponent + 1;  // digits before the decimal point
  const int keep = point + decimals;
  if (keep < 0) return {"", std::string(static_cast<size_t>(decimals), '0')};
  if (keep < static_cast<int>(digits.size())) {
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++digits[static_cast<size_t>(i)];
      } else {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }
  std::string int_part;
  std::string frac;
  if (point > 0) {
    int_part = digits.substr(0, std::min<size_t>(digits.size(), static_cast<size_t>(point)));
    if (static_cast<int>(int_part.size()) < point) int_part.append(static_cast<size_t>(point) - int_part.size(), '0');
    if (static_cast<int>(digits.size()) > point) frac = digits.substr(static_cast<size_t>(point));
  } else {
    frac = std::string(static_cast<size_t>(-point), '0') + digits;
  }
  frac.resize(static_cast<size_t>(decimals), '0');
  const size_t nz = int_part.find_first_not_of('0');
  int_part = nz == std::string::npos ? std::string() : int_part.substr(nz);
  return {int_part, frac};
}

std::string strip_zeros(std::string frac) {
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  return frac;
}

std::string group_thousands(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[i]);
    if ((n - i - 1) % 3 == 0 && i + 1 < n) out.push_back(',');
  }
  return out;
}

// --- Format codes ------------------------------------------------------------------

enum class Kind { literal, digit, point, comma, percent, exponent, at, date, elapsed, general, korean };

struct Token {
  Kind kind;
  std::string text;  // literal text, digit char, date letters, exponent sign
};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_ci(std::string_view s, size_t at, std::string_view word) {
  if (at + word.size() > s.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (lower(s[at + i]) != lower(word[i])) return false;
  }
  return true;
}

// The sections of a code, split at semicolons outside quotes and brackets.
std::vector<std::string_view> split_sections(std::string_view code) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  bool quoted = false;
  bool bracket = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quoted) {
      if (c == '"') quoted = false;
    } else if (bracket) {
      if (c == ']') bracket = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '[') {
      bracket = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == ';') {
      sections.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(code.substr(start));
  return sections;
}

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  auto literal = [&](std::string_view text) {
    if (!tokens.empty() && tokens.back().kind == Kind::literal) {
      tokens.back().text.append(text);
    } else {
      tokens.push_back({Kind::literal, std::string(text)});
    }
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char lc = lower(c);
    if (c == '"') {
      const size_t end = s.find('"', i + 1);
      literal(s.substr(i + 1, (end == std::string_view::npos ? s.size() : end) - i - 1));
      i = end == std::string_view::npos ? s.size() : end;
    } else if (c == '\\') {
      if (i + 1 < s.size()) {
        // One whole UTF-8 character.
        size_t len = 1;
        const auto b = static_cast<unsigned char>(s[i + 1]);
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        literal(s.substr(i + 1, len));
        i += len;
      }
    } else if (c == '_') {
      literal(" ");
      ++i;
    } else if (c == '*') {
      ++i;
    } else if (c == '[') {
      const size_t end = s.find(']', i);
      const std::string_view inner = s.substr(i + 1, (end == std::string_view::npos ? s.size() : end) - i - 1);
      i = end == std::string_view::npos ? s.size() : end;
      if (!inner.empty() && (lower(inner[0]) == 'h' || lower(inner[0]) == 'm' || lower(inner[0]) == 's') &&
          std::all_of(inner.begin(), inner.end(), [&](char x) { return lower(x) == lower(inner[0]); })) {
        std::string letters;
        for (char x : inner) letters.push_back(lower(x));
        tokens.push_back({Kind::elapsed, letters});
      } else if (!inner.empty() && inner[0] == '$') {
        const size_t dash = inner.find('-');
        literal(inner.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1));
        // The Korean locale (LCID 0x412): weekdays and AM/PM in Korean.
        if (dash != std::string_view::npos) {
          std::string_view locale = inner.substr(dash + 1);
          while (locale.size() > 3 && locale[0] == '0') locale.remove_prefix(1);
          if (locale == "412" || locale.rfind("ko", 0) == 0) tokens.push_back({Kind::korean, ""});
        }
      }
      // Colours and conditions change nothing in the text.
    } else if (lc == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      tokens.push_back({Kind::exponent, std::string(1, s[i + 1])});
      ++i;
    } else if (c == '0' || c == '#' || c == '?') {
      tokens.push_back({Kind::digit, std::string(1, c)});
    } else if (c == '.') {
      tokens.push_back({Kind::point, "."});
    } else if (c == ',') {
      tokens.push_back({Kind::comma, ","});
    } else if (c == '%') {
      tokens.push_back({Kind::percent, "%"});
    } else if (c == '@') {
      tokens.push_back({Kind::at, "@"});
    } else if (starts_with_ci(s, i, "general")) {
      tokens.push_back({Kind::general, ""});
      i += 6;
    } else if (starts_with_ci(s, i, "am/pm")) {
      tokens.push_back({Kind::date, "am/pm"});
      i += 4;
    } else if (starts_with_ci(s, i, "a/p")) {
      tokens.push_back({Kind::date, "a/p"});
      i += 2;
    } else if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 's' || lc == 'a') {
      size_t j = i;
      while (j < s.size() && lower(s[j]) == lc) ++j;
      if (lc == 'a' && j - i < 3) {
        literal(s.substr(i, j - i));
      } else {
        tokens.push_back({Kind::date, std::string(j - i, lc)});
      }
      i = j - 1;
    } else if (lc == 'b' && i + 1 < s.size() && (s[i + 1] == '1' || s[i + 1] == '2')) {
      ++i;  // calendar choice
    } else {
      literal(s.substr(i, 1));
    }
  }
  return tokens;
}

bool has_date_tokens(const std::vector<Token>& tokens) {
  return std::any_of(tokens.begin(), tokens.end(),
                     [](const Token& t) { return t.kind == Kind::date || t.kind == Kind::elapsed; });
}

// --- Dates ---------------------------------------------------------------------

struct DateParts {
  int64_t year = 1900, month = 1, day = 0, weekday = 0;
  int64_t hour = 0, minute = 0, second = 0, millis = 0;
  int64_t total_millis = 0;  // of the whole serial, for elapsed times
};

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void civil_from_days(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  if (m <= 2) ++y;
}

std::optional<DateParts> date_parts(double serial, bool date1904, int fraction_digits) {
  if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999) return std::nullopt;  // past 9999-12-31
  // Rounded to what the format shows of a second.
  const double unit = fraction_digits >= 3 ? 1.0 : fraction_digits == 2 ? 10.0 : fraction_digits == 1 ? 100.0 : 1000.0;
  const auto total = static_cast<int64_t>(std::llround(serial * 86400000.0 / unit)) * static_cast<int64_t>(unit);
  DateParts p;
  p.total_millis = total;
  int64_t days = total / 86400000;
  int64_t ms = total % 86400000;
  p.hour = ms / 3600000;
  p.minute = ms / 60000 % 60;
  p.second = ms / 1000 % 60;
  p.millis = ms % 1000;
  if (date1904) {
    civil_from_days(days - 24107, p.year, p.month, p.day);  // 1904-01-01 is day -24107
    p.weekday = ((days - 24107) % 7 + 7 + 4) % 7;             // 1970-01-01 was a Thursday
    return p;
  }
  // The 1900 system counts a 29 February 1900 that never was (serial 60), as
  // Lotus 1-2-3 did; day 0 is shown as 1900-01-00.
  if (days == 0) {
    p.year = 1900, p.month = 1, p.day = 0, p.weekday = 6;
    return p;
  }
  if (days == 60) {
    p.year = 1900, p.month = 2, p.day = 29, p.weekday = 3;
    return p;
  }
  if (days > 60) --days;
  const int64_t unix_days = days - 25568;  // serial 1 is 1900-01-01
  civil_from_days(unix_days, p.year, p.month, p.day);
  p.weekday = ((unix_days % 7) + 7 + 4) % 7;  // 0 = Sunday
  return p;
}

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kKoreanDays[] = {"일", "월", "화", "수", "목", "금", "토"};

std::string two(int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
  return buf;
}

std::optional<std::string> format_date(double value, const std::vector<Token>& tokens, bool date1904) {
  // Which "m" are minutes: right after an hour, or right before a second.
  std::vector<bool> minute(tokens.size(), false);
  int fraction_digits = 0;
  bool twelve_hours = false;
  const bool korean = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Kind::korean; });
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == Kind::date && (t.text == "am/pm" || t.text == "a/p")) twelve_hours = true;
    if (t.kind == Kind::point && i > 0 && tokens[i - 1].kind == Kind::date && tokens[i - 1].text[0] == 's') {
      for (size_t j = i + 1; j < tokens.size() && tokens[j].kind == Kind::digit; ++j) ++fraction_digits;
    }
    if (t.kind != Kind::date || t.text[0] != 'm' || t.text.size() > 2) continue;
    for (size_t j = i; j-- > 0;) {
      if (tokens[j].kind == Kind::date || tokens[j].kind == Kind::elapsed) {
        minute[i] = tokens[j].text[0] == 'h';
        break;
      }
    }
    for (size_t j = i + 1; j < tokens.size(); ++j) {
      if (tokens[j].kind == Kind::date || tokens[j].kind == Kind::elapsed) {
        if (tokens[j].text[0] == 's') minute[i] = true;
        break;
      }
    }
  }
  const auto parts = date_parts(value, date1904, fraction_digits);
  if (!parts) return std::nullopt;
  const DateParts& p = *parts;
  std::string out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    const size_t n = t.text.size();
    switch (t.kind) {
      case Kind::literal: out += t.text; break;
      case Kind::elapsed: {
        const int64_t seconds = p.total_millis / 1000;
        const int64_t v = t.text[0] == 'h' ? seconds / 3600 : t.text[0] == 'm' ? seconds / 60 : seconds;
        std::string digits = std::to_string(v);
        if (digits.size() < n) digits.insert(0, n - digits.size(), '0');
        out += digits;
        break;
      }
      case Kind::date: {
        const char c = t.text[0];
        if (t.text == "am/pm") {
          out += korean ? (p.hour < 12 ? "오전" : "오후") : (p.hour < 12 ? "AM" : "PM");
        } else if (t.text == "a/p") {
          out += p.hour < 12 ? "A" : "P";
        } else if (c == 'y') {
          out += n <= 2 ? two(p.year % 100) : std::to_string(p.year);
        } else if (c == 'm' && minute[i]) {
          out += n == 1 ? std::to_string(p.minute) : two(p.minute);
        } else if (c == 'm') {
          const char* name = kMonths[(p.month - 1) % 12];
          if (n == 1) out += std::to_string(p.month);
          else if (n == 2) out += two(p.month);
          else if (n == 3) out += std::string(name, 3);
          else if (n == 5) out += std::string(name, 1);
          else out += name;
        } else if (c == 'd') {
          if (n == 1) out += std::to_string(p.day);
          else if (n == 2) out += two(p.day);
          else if (korean) out += std::string(kKoreanDays[p.weekday]) + (n >= 4 ? "요일" : "");
          else if (n == 3) out += std::string(kDays[p.weekday], 3);
          else out += kDays[p.weekday];
        } else if (c == 'a') {
          out += kKoreanDays[p.weekday];
          if (n >= 4) out += "요일";
        } else if (c == 'h') {
          int64_t h = p.hour;
          if (twelve_hours) h = h % 12 == 0 ? 12 : h % 12;
          out += n == 1 ? std::to_string(h) : two(h);
        } else if (c == 's') {
          out += n == 1 ? std::to_string(p.second) : two(p.second);
        }
        break;
      }
      case Kind::point:
        if (fraction_digits > 0 && i > 0 && tokens[i - 1].kind == Kind::date && tokens[i - 1].text[0] == 's') {
          char buf[8];
          std::snprintf(buf, sizeof buf, "%03lld", static_cast<long long>(p.millis));
          out += '.';
          out.append(buf, static_cast<size_t>(std::min(fraction_digits, 3)));
          while (i + 1 < tokens.size() && tokens[i + 1].kind == Kind::digit) ++i;
        } else {
          out += '.';
        }
        break;
      case Kind::digit: out += t.text == "#" ? "" : "0"; break;
      case Kind::comma: out += ','; break;
      case Kind::percent: out += '%'; break;
      default: break;
    }
  }
  return out;
}

// --- Numbers -------------------------------------------------------------------

std::string format_scientific(double value, const std::vector<Token>& tokens) {
  int int_places = 0;
  int decimals = 0;
  int exp_zeros = 0;
  bool after_point = false;
  bool after_exp = false;
  std::string sign = "+";
  std::string prefix;
  std::string suffix;
  for (const Token& t : tokens) {
    if (t.kind == Kind::exponent) {
      after_exp = true;
      sign = t.text;
    } else if (t.kind == Kind::point && !after_exp) {
      after_point = true;
    } else if (t.kind == Kind::digit) {
      if (after_exp) ++exp_zeros;
      else if (after_point) ++decimals;
      else ++int_places;
    } else if (t.kind == Kind::literal) {
      (after_exp ? suffix : (int_places == 0 ? prefix : suffix)) += t.text;
    }
  }
  const double a = std::fabs(value);
  int exponent = a == 0 ? 0 : static_cast<int>(std::floor(std::log10(a)));
  // Engineering steps when the integer part has several places ("##0.0E+0").
  const int step = int_places > 1 ? int_places : 1;
  if (step > 1) exponent = static_cast<int>(std::floor(static_cast<double>(exponent) / step)) * step;
  double mantissa = a == 0 ? 0 : a / std::pow(10.0, exponent);
  auto [ip, fp] = fixed_parts(mantissa, decimals);
  if (step == 1 && ip.size() > 1) {  // 9.99 rounded up to 10.0
    ++exponent;
    mantissa = a / std::pow(10.0, exponent);
    std::tie(ip, fp) = fixed_parts(mantissa, decimals);
  }
  std::string out = prefix + (value < 0 ? "-" : "") + (ip.empty() ? "0" : ip);
  if (decimals > 0) out += "." + fp;
  std::string e = std::to_string(std::abs(exponent));
  if (static_cast<int>(e.size()) < exp_zeros) e.insert(0, static_cast<size_t>(exp_zeros) - e.size(), '0');
  out += "E";
  if (exponent < 0) out += "-";
  else if (sign == "+") out += "+";
  return out + e + suffix;
}

std::string format_plain_number(double value, const std::vector<Token>& tokens, bool with_minus) {
  // Where the number's placeholders stand.
  size_t first_digit = tokens.size();
  size_t last_digit = 0;
  size_t point_at = tokens.size();
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Kind::digit) {
      first_digit = std::min(first_digit, i);
      last_digit = i;
    }
    if (tokens[i].kind == Kind::point && point_at == tokens.size()) point_at = i;
  }
  double v = std::fabs(value);
  for (const Token& t : tokens) {
    if (t.kind == Kind::percent) v *= 100;
  }
  if (first_digit == tokens.size()) {
    // No placeholders: the literals alone ("-" of a zero section, a word).
    std::string out;
    for (const Token& t : tokens) {
      if (t.kind == Kind::literal || t.kind == Kind::percent) out += t.text;
      else if (t.kind == Kind::general) out += format_general(value);
    }
    return out;
  }
  // Thousands: a comma between integer placeholders; commas right after the last
  // integer placeholder divide by a thousand each.
  bool thousands = false;
  const size_t int_end = std::min(point_at, last_digit + 1);
  for (size_t i = first_digit; i < int_end; ++i) {
    if (tokens[i].kind == Kind::comma && i + 1 < int_end) {
      for (size_t j = i + 1; j < int_end; ++j) {
        if (tokens[j].kind == Kind::digit) thousands = true;
      }
    }
  }
  size_t last_int_digit = first_digit;
  for (size_t i = first_digit; i < std::min(point_at, tokens.size()); ++i) {
    if (tokens[i].kind == Kind::digit) last_int_digit = i;
  }
  for (size_t i = last_int_digit + 1; i < tokens.size() && tokens[i].kind == Kind::comma; ++i) v /= 1000;
  std::string frac_pattern;
  std::vector<size_t> int_slots;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != Kind::digit) continue;
    if (i > point_at) frac_pattern += tokens[i].text;
    else int_slots.push_back(i);
  }
  const int decimals = static_cast<int>(frac_pattern.size());
  auto [ip, fp] = fixed_parts(v, decimals);
  // Optional fraction places drop their zeros, "?" turns them into spaces.
  size_t frac_len = fp.size();
  while (frac_len > 0 && fp[frac_len - 1] == '0' && frac_pattern[frac_len - 1] != '0') --frac_len;
  std::string frac = fp.substr(0, frac_len);
  for (size_t k = frac_len; k < fp.size(); ++k) {
    if (frac_pattern[k] == '?') frac += ' ';
  }
  const bool negative = with_minus && value < 0 && (!ip.empty() || fp.find_first_not_of('0') != std::string::npos);

  // Integer digits into their placeholders from the right; the first placeholder
  // takes whatever digits are left over.
  std::vector<std::string> slot_text(int_slots.size());
  std::string digits = ip;
  for (size_t k = int_slots.size(); k-- > 0;) {
    const char kind = tokens[int_slots[k]].text[0];
    if (!digits.empty()) {
      if (k == 0) {
        slot_text[k] = digits;
        digits.clear();
      } else {
        slot_text[k] = digits.substr(digits.size() - 1);
        digits.pop_back();
      }
    } else if (kind == '0') {
      slot_text[k].assign(1, '0');
    } else if (kind == '?') {
      slot_text[k].assign(1, ' ');
    }
  }
  if (thousands) {
    // Grouping: the integer part as one run of digits, grouped, in the first slot.
    std::string run;
    for (auto& s : slot_text) {
      run += s;
      s.clear();
    }
    const size_t spaces = run.find_first_not_of(' ');
    const std::string lead = spaces == std::string::npos ? run : run.substr(0, spaces);
    const std::string body = spaces == std::string::npos ? std::string() : run.substr(spaces);
    if (!slot_text.empty()) slot_text[0] = lead + group_thousands(body);
  }

  std::string out = negative ? "-" : "";
  size_t slot = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    switch (t.kind) {
      case Kind::literal: out += t.text; break;
      case Kind::percent: out += '%'; break;
      case Kind::general: out += format_general(v); break;
      case Kind::digit:
        if (i > point_at) break;
        out += slot_text[slot++];
        break;
      case Kind::point:
        if (i == point_at) out += '.' + frac;
        break;
      case Kind::comma:
        if (i < first_digit) out += ',';
        break;
      default: break;
    }
  }
  return out;
}

std::string format_section(double value, std::string_view section, bool with_minus, bool date1904) {
  const std::vector<Token> tokens = tokenize(section);
  if (tokens.empty()) return std::string();
  if (has_date_tokens(tokens)) {
    if (auto text = format_date(value, tokens, date1904)) return *text;
    return format_general(value);
  }
  const bool general_only =
      std::all_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Kind::general; });
  if (general_only) return format_general(with_minus ? value : std::fabs(value));
  const bool scientific = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Kind::exponent; });
  const bool fraction = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
    return t.kind == Kind::literal && t.text.find('/') != std::string::npos;
  }) && std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Kind::digit && t.text == "?"; });
  if (fraction) return format_general(value);
  if (scientific) return format_scientific(with_minus ? value : std::fabs(value), tokens);
  return format_plain_number(value, tokens, with_minus);
}

}  // namespace

std::string format_general(double value) {
  if (!std::isfinite(value)) return "#NUM!";
  if (value == 0) return "0";
  const Decimal d = decimal_of(value);
  const std::string sign = value < 0 ? "-" : "";
  if (d.exponent >= 15 || d.exponent < -9) {
    std::string mantissa = d.digits.substr(0, 1);
    const std::string rest = strip_zeros(d.digits.substr(1));
    if (!rest.empty()) mantissa += "." + rest;
    std::string e = std::to_string(std::abs(d.exponent));
    if (e.size() < 2) e.insert(0, "0");
    return sign + mantissa + "E" + (d.exponent < 0 ? "-" : "+") + e;
  }
  auto [ip, fp] = fixed_parts(value, std::max(0, 14 - d.exponent));
  fp = strip_zeros(fp);
  std::string out = sign + (ip.empty() ? "0" : ip);
  if (!fp.empty()) out += "." + fp;
  if (out == "-0") out = "0";
  return out;
}

std::string_view builtin_format_code(int id) {
  switch (id) {
    case 0: return "General";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 5: return "\"₩\"#,##0;\\-\"₩\"#,##0";
    case 6: return "\"₩\"#,##0;[Red]\\-\"₩\"#,##0";
    case 7: return "\"₩\"#,##0.00;\\-\"₩\"#,##0.00";
    case 8: return "\"₩\"#,##0.00;[Red]\\-\"₩\"#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?" "?/?" "?";
    case 14: return "yyyy-mm-dd";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "yyyy-mm-dd h:mm";
    case 27: return "yyyy\"年\" mm\"月\" dd\"日\"";
    case 28: return "mm-dd";
    case 29: return "mm-dd";
    case 30: return "mm-dd-yy";
    case 31: return "yyyy\"년\" mm\"월\" dd\"일\"";
    case 32: return "h\"시\" mm\"분\"";
    case 33: return "h\"시\" mm\"분\" ss\"초\"";
    case 34: return "yyyy-mm-dd";
    case 35: return "yyyy-mm-dd";
    case 36: return "yyyy\"年\" mm\"月\" dd\"日\"";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mm:ss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    case 50: return "yyyy\"年\" mm\"月\" dd\"日\"";
    case 51: return "mm-dd";
    case 52: return "yyyy-mm-dd";
    case 53: return "yyyy-mm-dd";
    case 54: return "mm-dd";
    case 55: return "yyyy-mm-dd";
    case 56: return "yyyy-mm-dd";
    case 57: return "yyyy\"年\" mm\"月\" dd\"日\"";
    case 58: return "mm-dd";
    default: return "";
  }
}

bool is_date_format(std::string_view code) {
  for (std::string_view section : split_sections(code)) {
    if (has_date_tokens(tokenize(section))) return true;
  }
  return false;
}

std::string format_number(double value, std::string_view code, bool date1904) {
  if (code.empty()) return format_general(value);
  const std::vector<std::string_view> sections = split_sections(code);
  // Sections: positive (and all, when alone); negative; zero; text.
  if (sections.size() == 1 || (value > 0) || (value == 0 && sections.size() < 3)) {
    if (sections[0].find('@') != std::string_view::npos && !has_date_tokens(tokenize(sections[0]))) {
      return format_general(value);  // a text format shows the number as General
    }
    return format_section(value, sections[0], true, date1904);
  }
  if (value == 0) return format_section(value, sections[2], false, date1904);
  return format_section(value, sections[1], false, date1904);
}

std::string format_text(std::string_view text, std::string_view code) {
  const std::vector<std::string_view> sections = split_sections(code);
  std::string_view section;
  if (sections.size() >= 4) {
    section = sections[3];
  } else if (sections.size() == 1 && sections[0].find('@') != std::string_view::npos) {
    section = sections[0];
  } else {
    return std::string(text);
  }
  std::string out;
  for (const Token& t : tokenize(section)) {
    if (t.kind == Kind::at) out += text;
    else if (t.kind == Kind::literal) out += t.text;
  }
  return out;
}

}  // namespace zendri::sheets
