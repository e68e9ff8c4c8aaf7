#include "app/profiles/column_settings.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "app/common/constants.hpp"
#include "app/common/utils.hpp"

namespace zendri::profiles {

std::string column_letters(int column) {
  std::string letters;
  long long n = column;
  while (n > 0) {
    --n;
    letters.insert(letters.begin(), static_cast<char>('A' + n % 26));
    n /= 26;
  }
  return letters;
}

std::string normalize_coordinate_entry_text(std::optional<std::string_view> text) {
  if (!text) return {};
  std::string trimmed(common::trim_whitespace(*text));
  if (trimmed.empty()) return trimmed;
  if (trimmed.find("X:") == std::string::npos || trimmed.find("Y:") == std::string::npos) return trimmed;
  std::string out;
  out.reserve(trimmed.size());
  for (size_t i = 0; i < trimmed.size(); ++i) {
    if ((trimmed[i] == 'X' || trimmed[i] == 'Y') && i + 1 < trimmed.size() && trimmed[i + 1] == ':') {
      ++i;
      continue;
    }
    if (trimmed[i] == ' ') continue;
    out += trimmed[i];
  }
  return out;
}

namespace {
std::vector<std::string_view> split_commas(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}
}  // namespace

bool is_stored_coordinate_form(std::string_view text) {
  return text.find(',') != std::string_view::npos && text.find(':') == std::string_view::npos &&
         split_commas(text).size() == 2;
}

std::optional<std::string> stored_to_display_text(std::string_view text) {
  if (!is_stored_coordinate_form(text)) return std::nullopt;
  const auto parts = split_commas(text);
  return "X:" + std::string(parts[0]) + ", Y:" + std::string(parts[1]);
}

std::string format_coordinate_display_text(std::optional<std::string_view> text) {
  if (!text) return {};
  const auto pair = common::parse_coordinate_pair(*text);
  if (!pair) return std::string(*text);
  return common::format_coordinate_display(pair->first, pair->second);
}

std::optional<int> parse_whole_number(std::string_view text) {
  std::string_view s = common::trim_whitespace(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Skip leading zeros so a long run of them still parses.
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  long long value = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<double> parse_real_number(std::string_view text) {
  std::string_view s = common::trim_whitespace(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  double value = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Beyond the double range: infinite or zero, as the usual readers give it.
    bool huge = false;
    const size_t e = s.find_first_of("eE");
    huge = e == std::string_view::npos || s.substr(e + 1).find('-') == std::string_view::npos;
    if (res.ptr != s.data() + s.size()) return std::nullopt;
    value = huge ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

RepeatCountCommit commit_repeat_count_text(std::string_view text) {
  const auto value = parse_whole_number(text);
  if (value && *value >= REPEAT_COUNT_MIN && *value <= REPEAT_COUNT_MAX) return {*value, true};
  return {DEFAULT_REPEAT_COUNT, false};
}

DelayCommit commit_delay_text(std::string_view text) {
  const auto value = parse_real_number(text);
  if (value && std::isfinite(*value) && *value >= DELAY_MIN_SECONDS && *value <= DELAY_MAX_SECONDS) {
    return {*value == 0.0 ? 0.0 : *value, true};  // -0.0 is stored as 0.0
  }
  return {DEFAULT_DELAY_SECONDS, false};
}

std::string repeat_count_status(const std::string& label, int count) {
  return label + "열 반복 횟수: " + std::to_string(count) + "회";
}

std::string delay_status(const std::string& label, double delay) {
  return label + "열 대기시간: " + common::format_real(delay) + "초";
}

std::string event_status(const std::string& label, const std::string& event) {
  return label + "열 이벤트: " + (event.empty() ? std::string("(없음)") : event);
}

void sync_column_settings(ColumnConfigMap& configs, int max_cols, const std::map<int, ColumnWidgetTexts>& texts,
                          bool strict, const LabelFn& label) {
  for (int col = 1; col <= max_cols; ++col) {
    const auto it = texts.find(col);
    if (it == texts.end()) continue;
    const ColumnWidgetTexts& w = it->second;
    if (w.coordinate) configs[col].coordinates = normalize_coordinate_entry_text(*w.coordinate);
    if (w.event) configs[col].event = common::normalize_event_name(*w.event);
    if (w.repeat_count) {
      const std::string raw(common::trim_whitespace(*w.repeat_count));
      const auto value = parse_whole_number(raw);
      if (value && *value >= REPEAT_COUNT_MIN && *value <= REPEAT_COUNT_MAX) {
        configs[col].repeat_count = *value;
      } else if (strict) {
        throw ColumnSettingsError(label(col) + "열 반복 횟수는 1~9999 사이의 정수여야 합니다: " + raw);
      }
    }
    if (w.delay) {
      const std::string raw(common::trim_whitespace(*w.delay));
      const auto value = parse_real_number(raw);
      if (value && std::isfinite(*value) && *value >= DELAY_MIN_SECONDS && *value <= DELAY_MAX_SECONDS) {
        configs[col].delay = *value == 0.0 ? 0.0 : *value;
      } else if (strict) {
        throw ColumnSettingsError(label(col) + "열 대기시간은 0~60초 사이여야 합니다: " + raw);
      }
    }
  }
}

ColumnSettingsSnapshot snapshot_column_settings(const ColumnConfigMap& configs, const std::map<int, int>& column_widths) {
  ColumnSettingsSnapshot s;
  for (const auto& [col, c] : configs) {
    s.coordinates[col] = c.coordinates;
    s.events[col] = c.event;
    s.delays[col] = c.delay;
    s.repeat_mode[col] = c.repeat_mode;
    s.repeat_count[col] = c.repeat_count;
    s.increment_mode[col] = c.increment_mode;
    s.modes[col] = c.mode;
  }
  s.widths = column_widths;
  return s;
}

namespace {
template <typename T, typename Assign>
void restore_field(const std::map<int, T>& saved, int max_cols, Assign assign) {
  for (int col = 1; col <= max_cols; ++col) {
    const auto it = saved.find(col);
    if (it != saved.end()) assign(col, it->second);
  }
}
}  // namespace

void restore_column_settings(const ColumnSettingsSnapshot* snapshot, ColumnConfigMap& configs,
                             std::map<int, int>& column_widths, int max_cols) {
  if (snapshot == nullptr || snapshot->empty()) return;
  restore_field(snapshot->coordinates, max_cols, [&](int c, const std::string& v) { configs[c].coordinates = v; });
  restore_field(snapshot->events, max_cols, [&](int c, const std::string& v) { configs[c].event = v; });
  restore_field(snapshot->delays, max_cols, [&](int c, double v) { configs[c].delay = v; });
  restore_field(snapshot->repeat_mode, max_cols, [&](int c, bool v) { configs[c].repeat_mode = v; });
  restore_field(snapshot->repeat_count, max_cols, [&](int c, int v) { configs[c].repeat_count = v; });
  restore_field(snapshot->increment_mode, max_cols, [&](int c, bool v) { configs[c].increment_mode = v; });
  restore_field(snapshot->modes, max_cols, [&](int c, const std::string& v) { configs[c].mode = v; });
  restore_field(snapshot->widths, max_cols, [&](int c, int v) { column_widths[c] = v; });
}

}  // namespace zendri::profiles
