#include "app/profiles/models.hpp"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>

#include "app/common/constants.hpp"
#include "app/common/utils.hpp"

namespace zendri::profiles {

using nlohmann::ordered_json;

ColumnKeyError::ColumnKeyError(int column)
    : std::out_of_range("column " + std::to_string(column) + " not found"), column_(column) {}

// ---------------------------------------------------------------------------
// ColumnConfigMap

ColumnConfig& ColumnConfigMap::operator[](int column) {
  auto found = index_.find(column);
  if (found != index_.end()) return found->second->second;
  records_.emplace_back(column, ColumnConfig{});
  auto it = std::prev(records_.end());
  index_.emplace(column, it);
  return it->second;
}

ColumnConfig* ColumnConfigMap::find(int column) {
  auto found = index_.find(column);
  return found == index_.end() ? nullptr : &found->second->second;
}

const ColumnConfig* ColumnConfigMap::find(int column) const {
  auto found = index_.find(column);
  return found == index_.end() ? nullptr : &found->second->second;
}

ColumnConfig& ColumnConfigMap::insert_or_assign(int column, const ColumnConfig& config) {
  ColumnConfig& record = (*this)[column];
  record = config;
  return record;
}

bool ColumnConfigMap::erase(int column) {
  auto found = index_.find(column);
  if (found == index_.end()) return false;
  records_.erase(found->second);
  index_.erase(found);
  return true;
}

void ColumnConfigMap::clear() {
  records_.clear();
  index_.clear();
}

// ---------------------------------------------------------------------------
// Conversions of profile values

std::string column_text_from_json(const ordered_json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  return common::json_text_form(value);
}

std::string column_event_from_json(const ordered_json& value) { return common::normalize_event_value(value); }

namespace {

// Parses the whole (trimmed) text with from_chars; nullopt unless every character is used.
template <typename T>
std::optional<T> parse_whole(std::string_view text) {
  text = common::trim_whitespace(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  T result{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return result;
}

[[noreturn]] void refuse(const char* what, const ordered_json& value) {
  throw std::invalid_argument(std::string(what) + ": " + common::json_text_form(value));
}

}  // namespace

double column_delay_from_json(const ordered_json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    // A decimal number; words such as "nan" or "inf" are not delays.
    const std::string text = value.get<std::string>();
    const std::string_view trimmed = common::trim_whitespace(text);
    bool numeric = !trimmed.empty();
    for (char ch : trimmed) {
      if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '+' || ch == 'e' ||
            ch == 'E')) {
        numeric = false;
      }
    }
    if (numeric) {
      if (auto parsed = parse_whole<double>(text)) return *parsed;
    }
  }
  refuse("not a real number", value);
}

bool column_flag_from_json(const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::null:
      return false;
    case ordered_json::value_t::boolean:
      return value.get<bool>();
    case ordered_json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case ordered_json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case ordered_json::value_t::number_float:
      return value.get<double>() != 0.0;
    case ordered_json::value_t::string:
      return !value.get_ref<const std::string&>().empty();
    case ordered_json::value_t::array:
    case ordered_json::value_t::object:
    case ordered_json::value_t::binary:
      return !value.empty();
    case ordered_json::value_t::discarded:
      return false;
  }
  return false;
}

int column_count_from_json(const ordered_json& value) {
  constexpr auto low = static_cast<double>(std::numeric_limits<int>::min());
  constexpr auto high = static_cast<double>(std::numeric_limits<int>::max());
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      auto n = value.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(n);
    } else {
      auto n = value.get<std::int64_t>();
      if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return static_cast<int>(n);
    }
  } else if (value.is_number_float()) {
    double truncated = std::trunc(value.get<double>());
    if (std::isfinite(truncated) && truncated >= low && truncated <= high) return static_cast<int>(truncated);
  } else if (value.is_string()) {
    if (auto parsed = parse_whole<int>(value.get_ref<const std::string&>())) return *parsed;
  }
  refuse("not an integer", value);
}

// ---------------------------------------------------------------------------
// Printable forms

std::string column_value_repr(const std::string& value) {
  return ordered_json(value).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}
std::string column_value_repr(double value) { return common::format_real(value); }
std::string column_value_repr(bool value) { return value ? "true" : "false"; }
std::string column_value_repr(int value) { return std::to_string(value); }

}  // namespace zendri::profiles
