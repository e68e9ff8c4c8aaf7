#include "app/profiles/validator.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/common/constants.hpp"
#include "app/common/pixel_image.hpp"
#include "app/common/utils.hpp"
#include "app/profiles/window_bindings.hpp"
#include "app/profiles/run_pace_members.hpp"
#include "app/profiles/row_check_members.hpp"
#include "app/profiles/evidence_member.hpp"

namespace zendri::profiles {

namespace {

using common::json_text_form;

[[noreturn]] void fail(std::string message) { throw ProfileError(message); }

std::string cat(std::initializer_list<std::string_view> parts) {
  size_t n = 0;
  for (auto p : parts) n += p.size();
  std::string out;
  out.reserve(n);
  for (auto p : parts) out += p;
  return out;
}

// Reads an optional sign and decimal digits with optional surrounding white space.
// The value saturates at the 64-bit range; `exact` receives the canonical decimal
// form (no plus sign, no leading zeros) when asked for.
bool parse_int_text(std::string_view text, int64_t& value, std::string* exact) {
  std::string_view s = common::trim_whitespace(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  uint64_t magnitude = 0;
  bool saturated = false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    if (!saturated) {
      const uint64_t digit = static_cast<uint64_t>(c - '0');
      if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
        saturated = true;
      } else {
        magnitude = magnitude * 10 + digit;
      }
    }
  }
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (negative) {
    value = (saturated || magnitude > kMax) ? std::numeric_limits<int64_t>::min()
                                             : -static_cast<int64_t>(magnitude);
  } else {
    value = (saturated || magnitude > kMax) ? std::numeric_limits<int64_t>::max()
                                             : static_cast<int64_t>(magnitude);
  }
  if (exact) {
    const size_t first = s.find_first_not_of('0');
    std::string digits = first == std::string_view::npos ? "0" : std::string(s.substr(first));
    *exact = (negative && digits != "0") ? "-" + digits : digits;
  }
  return true;
}

// The integer of a JSON value; false when it does not convert.
bool coerce_int_value(const Json& value, int64_t& out, std::string* exact) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      out = value.get<int64_t>();
      if (exact) *exact = std::to_string(out);
      return true;
    case Json::value_t::number_unsigned: {
      const auto u = value.get<uint64_t>();
      out = u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                ? std::numeric_limits<int64_t>::max()
                : static_cast<int64_t>(u);
      if (exact) *exact = std::to_string(u);
      return true;
    }
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      if (!std::isfinite(d)) return false;
      const double t = std::trunc(d);
      if (t >= 9.2e18) {
        out = std::numeric_limits<int64_t>::max();
      } else if (t <= -9.2e18) {
        out = std::numeric_limits<int64_t>::min();
      } else {
        out = static_cast<int64_t>(t);
      }
      if (exact) {
        if (t == 0) {
          exact->assign(1, '0');  // not = "0": a false -Wrestrict alarm of GCC 12 at -O3
        } else {
          char buf[400];
          std::snprintf(buf, sizeof buf, "%.0f", t);
          *exact = buf;
        }
      }
      return true;
    }
    case Json::value_t::string:
      return parse_int_text(value.get_ref<const std::string&>(), out, exact);
    case Json::value_t::binary:  // an integer beyond 64 bits, exact
      if (const auto big = common::big_integer_text(value)) return parse_int_text(*big, out, exact);
      return false;
    default:  // true and false are refused although they would convert
      return false;
  }
}

[[noreturn]] void fail_not_int(std::string_view field_name, std::string_view shown) {
  fail(cat({field_name, " 값이 올바른 정수가 아닙니다: ", shown}));
}

// A decimal number in text: optional sign, digits with an optional fraction (or a
// fraction alone), optional exponent; surrounding white space allowed.
bool parse_real_text(std::string_view text, double& out) {
  std::string_view s = common::trim_whitespace(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  size_t i = 0, int_digits = 0, frac_digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return false;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    const size_t exp_start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (i == exp_start) return false;
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) return false;
  double v = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinity or zero, as a reader would round.
    v = exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
    return false;
  }
  out = negative ? -v : v;
  return true;
}

bool coerce_real_value(const Json& value, double& out) {
  switch (value.type()) {
    case Json::value_t::boolean:
      out = value.get<bool>() ? 1.0 : 0.0;
      return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      out = value.get<double>();
      return true;
    case Json::value_t::string:
      return parse_real_text(value.get_ref<const std::string&>(), out);
    case Json::value_t::binary:  // an integer beyond 64 bits
      if (const auto big = common::big_integer_text(value)) return parse_real_text(*big, out);
      return false;
    default:
      return false;
  }
}

// A real-valued member as a message shows it: shortest form with a fraction
// (75.0, 60.5). An integer, as a number or as text, shows its exact digits with
// ".0", so that a long one is never shown rounded to the nearest double.
std::string real_shown(const Json& value, double converted) {
  std::string digits;
  int64_t ignored = 0;
  if (value.is_number_integer() || common::big_integer_text(value)) {
    coerce_int_value(value, ignored, &digits);
  } else if (value.is_string() && parse_int_text(value.get_ref<const std::string&>(), ignored, &digits)) {
  } else {
    return common::format_real(converted);
  }
  return digits + ".0";
}

// The text form of a value as the checks see it; `storage` keeps a converted form.
std::string_view text_of(const Json& value, std::string& storage) {
  if (value.is_string()) return value.get_ref<const std::string&>();
  if (value.is_null()) return {};
  storage = json_text_form(value);
  return storage;
}

bool text_length_ok(std::string_view text) {
  // Every code point takes at least one byte, so a short text needs no count.
  return text.size() <= MAX_PROFILE_TEXT_LENGTH || common::utf8_length(text) <= MAX_PROFILE_TEXT_LENGTH;
}

// The checks take the field name as a callable so that composed names are built
// only for a message.
template <typename Name>
void check_text(const Json& value, Name&& name) {
  if (value.is_string()) {
    if (!text_length_ok(value.get_ref<const std::string&>())) fail(cat({name(), " 문자열이 너무 깁니다."}));
    return;
  }
  std::string storage;
  if (!text_length_ok(text_of(value, storage))) fail(cat({name(), " 문자열이 너무 깁니다."}));
}

template <typename Name>
void check_coordinate(const Json& value, Name&& name) {
  check_text(value, name);
  std::string storage;
  const std::string_view trimmed = common::trim_whitespace(text_of(value, storage));
  if (trimmed.empty()) return;
  if (!common::parse_coordinate_pair(trimmed)) fail(cat({name(), " 좌표 형식이 올바르지 않습니다."}));
}

template <typename Name>
void check_alignment(const Json& value, Name&& name) {
  check_text(value, name);
  std::string storage;
  const std::string_view trimmed = common::trim_whitespace(text_of(value, storage));
  if (trimmed.empty()) return;
  bool ok = false;
  if (trimmed.size() <= 6) {
    std::string lower(trimmed);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (auto a : ALIGNMENT_VALUES) ok = ok || lower == a;
  }
  if (!ok) fail(cat({name(), " 정렬 값이 올바르지 않습니다: ", json_text_form(value)}));
}

template <typename Label>
int64_t check_index(std::string_view key, int64_t low, int64_t high, Label&& label) {
  int64_t v = 0;
  if (!parse_int_text(key, v, nullptr)) fail_not_int(label(), key);
  if (v < low || v > high) {
    std::string exact;
    parse_int_text(key, v, &exact);
    fail(cat({label(), "(", exact, ")는 ", std::to_string(low), "에서 ", std::to_string(high),
              " 사이여야 합니다."}));
  }
  return v;
}

template <typename Name>
double check_real(const Json& value, Name&& name) {
  double v = 0;
  if (!coerce_real_value(value, v)) fail(cat({name(), " 값이 올바른 숫자가 아닙니다: ", json_text_form(value)}));
  return v;
}

const Json* member(const Json& record, std::string_view key) {
  const auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

// The object of a map member; nullptr for an absent or null member.
const Json* mapping(const Json* value, std::string_view field_name) {
  if (!value) return nullptr;
  return _validate_mapping(*value, field_name);
}

std::string column_label(std::string_view map_name) { return cat({map_name, " 열 번호"}); }

void validate_record(const Json& p) {
  int64_t max_rows = 100;
  int64_t max_cols = 20;
  std::string rows_text = "100", cols_text = "20";
  if (const Json* v = member(p, "max_rows")) {
    auto c = _coerce_int(*v, "max_rows");
    max_rows = c.value;
    rows_text = c.text;
  }
  if (const Json* v = member(p, "max_cols")) {
    auto c = _coerce_int(*v, "max_cols");
    max_cols = c.value;
    cols_text = c.text;
  }
  if (max_rows < 1 || max_rows > MAX_PROFILE_ROWS) {
    fail(cat({"행 개수(", rows_text, ")는 1에서 ", std::to_string(MAX_PROFILE_ROWS), " 사이여야 합니다."}));
  }
  if (max_cols < 1 || max_cols > MAX_PROFILE_COLS) {
    fail(cat({"열 개수(", cols_text, ")는 1에서 ", std::to_string(MAX_PROFILE_COLS), " 사이여야 합니다."}));
  }

  static constexpr std::string_view kColumnMaps[] = {"headers", "coordinates",     "events",
                                                     "delays",  "repeat_modes",    "repeat_counts",
                                                     "increment_modes", "modes",   "column_widths"};
  for (std::string_view map_name : kColumnMaps) {
    const Json* map = mapping(member(p, map_name), map_name);
    if (!map) continue;
    for (auto it_col_str = map->begin(); it_col_str != map->end(); ++it_col_str) {
      const std::string& col_str = it_col_str.key();
      const Json& value = it_col_str.value();
      check_index(col_str, 1, max_cols, [&] { return column_label(map_name); });
      const std::string_view col = col_str;
      if (map_name == "headers") {
        check_text(value, [&] { return cat({map_name, " ", col}); });
      } else if (map_name == "coordinates") {
        check_coordinate(value, [&] { return cat({col, "열"}); });
      } else if (map_name == "events") {
        const std::string name = common::normalize_event_value(value);
        if (!name.empty() && !common::is_catalogue_event(name)) {
          fail(cat({col, "열 이벤트가 지원되지 않습니다: ", json_text_form(value)}));
        }
      } else if (map_name == "delays") {
        const double d = check_real(value, [&] { return cat({col, "열 대기시간"}); });
        if (!(d >= 0.0 && d <= 60.0)) {
          fail(cat({col, "열 대기시간(", real_shown(value, d), "초)은 0초에서 60초 사이여야 합니다."}));
        }
      } else if (map_name == "repeat_counts") {
        const std::string field = cat({col, "열 반복 횟수"});
        const auto n = _coerce_int(value, field);
        if (n.value < 1 || n.value > 9999) {
          fail(cat({field, "(", n.text, "회)는 1에서 9999 사이여야 합니다."}));
        }
      } else if (map_name == "modes") {
        check_text(value, [&] { return cat({col, "열 모드"}); });
        std::string storage;
        const std::string_view mode = text_of(value, storage);
        if (!mode.empty() && mode != COLUMN_MODES[0] && mode != COLUMN_MODES[1]) {
          fail(cat({col, "열 모드가 올바르지 않습니다: ", json_text_form(value)}));
        }
      } else if (map_name == "column_widths") {
        const double w = check_real(value, [&] { return cat({col, "열 너비"}); });
        if (!(w >= 20.0 && w <= 2000.0)) {
          fail(cat({col, "열 너비(", real_shown(value, w), ")가 허용 범위를 벗어났습니다."}));
        }
      }
      // "repeat_modes" and "increment_modes" hold anything.
    }
  }

  if (const Json* heights = mapping(member(p, "row_heights"), "row_heights")) {
    for (auto it_row_str = heights->begin(); it_row_str != heights->end(); ++it_row_str) {
      const std::string& row_str = it_row_str.key();
      const Json& value = it_row_str.value();
      check_index(row_str, 1, max_rows, [] { return std::string("row_heights 행 번호"); });
      const double h = check_real(value, [&] { return cat({row_str, "행 높이"}); });
      if (!(h >= 10.0 && h <= 1000.0)) {
        fail(cat({row_str, "행 높이(", real_shown(value, h), ")가 허용 범위를 벗어났습니다."}));
      }
    }
  }

  if (const Json* sheet = mapping(member(p, "sheet_data"), "sheet_data")) {
    for (auto it_row_str = sheet->begin(); it_row_str != sheet->end(); ++it_row_str) {
      const std::string& row_str = it_row_str.key();
      const Json& row_value = it_row_str.value();
      const std::string_view row = row_str;
      check_index(row, 1, max_rows, [] { return std::string("sheet_data 행 번호"); });
      const Json* cells = _validate_mapping(row_value, cat({row, "행 데이터"}));
      if (!cells) continue;
      for (auto it_col_str = cells->begin(); it_col_str != cells->end(); ++it_col_str) {
        const std::string& col_str = it_col_str.key();
        const Json& cell = it_col_str.value();
        const std::string_view col = col_str;
        check_index(col, 1, max_cols, [&] { return cat({row, "행 열 번호"}); });
        check_text(cell, [&] { return cat({row, "행 ", col, "열"}); });
      }
    }
  }

  if (const Json* start = member(p, "start_coordinate")) _validate_coordinate(*start, "첫 시작 좌표");

  if (const Json* start_event = member(p, "start_event")) {
    const std::string name = common::normalize_event_value(*start_event);
    if (!name.empty() && !common::is_catalogue_event(name)) {
      fail(cat({"첫 시작 이벤트가 지원되지 않습니다: ", name}));
    }
  }

  // Screen checks: a PNG patch per column (base64), and one wait time.
  if (const Json* checks = mapping(member(p, "screen_checks"), "screen_checks")) {
    for (auto it = checks->begin(); it != checks->end(); ++it) {
      const std::string_view col = it.key();
      check_index(col, 1, max_cols, [] { return std::string("screen_checks 열 번호"); });
      if (!it.value().is_string()) fail(cat({col, "열 화면 확인 이미지는 텍스트여야 합니다."}));
      const auto& text = it.value().get_ref<const std::string&>();
      if (text.size() > common::MAX_PATCH_TEXT_BYTES) {
        fail(cat({col, "열 화면 확인 이미지가 너무 큽니다(", std::to_string(text.size()), "바이트, 최대 ",
                  std::to_string(common::MAX_PATCH_TEXT_BYTES), "바이트)."}));
      }
      std::string why;
      if (!common::decode_patch_text(text, &why)) fail(cat({col, "열 화면 확인 이미지를 읽을 수 없습니다: ", why, "."}));
    }
  }
  // The pixels each patch leaves out: an image of the patch's size, beside a patch.
  if (const Json* masks = mapping(member(p, "screen_check_masks"), "screen_check_masks")) {
    const Json* checks = member(p, "screen_checks");
    for (auto it = masks->begin(); it != masks->end(); ++it) {
      const std::string_view col = it.key();
      check_index(col, 1, max_cols, [] { return std::string("screen_check_masks 열 번호"); });
      if (!it.value().is_string()) fail(cat({col, "열 화면 확인 제외 영역은 텍스트여야 합니다."}));
      const Json* patch_text = checks != nullptr && checks->is_object() ? member(*checks, it.key()) : nullptr;
      if (patch_text == nullptr || !patch_text->is_string()) {
        fail(cat({col, "열 화면 확인 제외 영역에 맞는 화면 확인 이미지가 없습니다."}));
      }
      auto patch = common::decode_patch_text(patch_text->get_ref<const std::string&>());
      std::string why;
      if (!patch || !common::apply_mask_text(*patch, it.value().get_ref<const std::string&>(), &why)) {
        fail(cat({col, "열 화면 확인 제외 영역을 읽을 수 없습니다: ", why, "."}));
      }
    }
  }
  if (const Json* timeout = member(p, "screen_check_timeout")) {
    if (!timeout->is_number()) fail(cat({"화면 확인 대기시간은 숫자여야 합니다: ", json_text_form(*timeout)}));
    const double t = timeout->get<double>();
    if (!(t >= 0.1 && t <= 600.0)) {
      fail(cat({"화면 확인 대기시간(", real_shown(*timeout, t), "초)은 0.1초에서 600초 사이여야 합니다."}));
    }
  }

  if (const Json* alignments = mapping(member(p, "alignments"), "alignments")) {
    if (const Json* rows = mapping(member(*alignments, "rows"), "alignments.rows")) {
      for (auto it_key = rows->begin(); it_key != rows->end(); ++it_key) {
        const std::string& key = it_key.key();
        const Json& value = it_key.value();
        const std::string_view row = key;
        check_index(row, 0, max_rows - 1, [] { return std::string("정렬 행 번호"); });
        check_alignment(value, [&] { return cat({row, "행 정렬"}); });
      }
    }
    if (const Json* cols = mapping(member(*alignments, "columns"), "alignments.columns")) {
      for (auto it_key = cols->begin(); it_key != cols->end(); ++it_key) {
        const std::string& key = it_key.key();
        const Json& value = it_key.value();
        const std::string_view col = key;
        check_index(col, 0, max_cols - 1, [] { return std::string("정렬 열 번호"); });
        check_alignment(value, [&] { return cat({col, "열 정렬"}); });
      }
    }
    if (const Json* cells = mapping(member(*alignments, "cells"), "alignments.cells")) {
      for (auto it_key = cells->begin(); it_key != cells->end(); ++it_key) {
        const std::string& key = it_key.key();
        const Json& value = it_key.value();
        const std::string_view cell_key = key;
        const size_t comma = cell_key.find(',');
        if (comma == std::string_view::npos) fail(cat({"셀 정렬 키 형식이 올바르지 않습니다: ", cell_key}));
        check_index(cell_key.substr(0, comma), 0, max_rows - 1, [] { return std::string("정렬 셀 행 번호"); });
        check_index(cell_key.substr(comma + 1), 0, max_cols - 1, [] { return std::string("정렬 셀 열 번호"); });
        check_alignment(value, [&] { return cat({cell_key, " 셀 정렬"}); });
      }
    }
  }

  validate_window_members(p, max_cols);
  run_pace_from_record(p);
  row_check_from_record(p);
  evidence_mode_from_record(p);
}

}  // namespace

CoercedInt _coerce_int(const Json& value, std::string_view field_name) {
  CoercedInt out;
  if (!coerce_int_value(value, out.value, &out.text)) fail_not_int(field_name, json_text_form(value));
  return out;
}

CoercedInt _coerce_int(std::string_view text, std::string_view field_name) {
  CoercedInt out;
  if (!parse_int_text(text, out.value, &out.text)) fail_not_int(field_name, text);
  return out;
}

int64_t _validate_one_based_index(std::string_view key, int64_t limit, std::string_view label) {
  return check_index(key, 1, limit, [&] { return std::string(label); });
}

int64_t _validate_zero_based_index(std::string_view key, int64_t limit, std::string_view label) {
  return check_index(key, 0, limit - 1, [&] { return std::string(label); });
}

const Json* _validate_mapping(const Json& value, std::string_view field_name) {
  if (value.is_null()) return nullptr;
  if (!value.is_object()) fail(cat({field_name, " 항목은 객체 형식이어야 합니다."}));
  return &value;
}

void _validate_text(const Json& value, std::string_view field_name) {
  check_text(value, [&] { return std::string(field_name); });
}

void _validate_coordinate(const Json& value, std::string_view field_name) {
  check_coordinate(value, [&] { return std::string(field_name); });
}

void _validate_alignment(const Json& value, std::string_view field_name) {
  check_alignment(value, [&] { return std::string(field_name); });
}

double _coerce_real(const Json& value, std::string_view field_name) {
  return check_real(value, [&] { return std::string(field_name); });
}

std::pair<bool, std::string> _validate_profile_data(const Json& profile) {
  if (!profile.is_object()) return {false, "프로파일 데이터 형식이 올바르지 않습니다."};
  try {
    validate_record(profile);
  } catch (const ProfileError& e) {
    return {false, e.what()};
  } catch (const std::exception& e) {  // a conversion the checks did not foresee
    return {false, e.what()};
  }
  return {true, ""};
}

}  // namespace zendri::profiles
