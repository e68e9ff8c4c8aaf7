// Profile validation: decides whether a profile record may be used and names the
// first problem in one Korean sentence. It never changes or repairs a record.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace zendri::profiles {

using Json = nlohmann::ordered_json;

// An error whose text is a message for the user, in Korean, shown as it is.
class ProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int64_t MAX_PROFILE_ROWS = 10000;
inline constexpr int64_t MAX_PROFILE_COLS = 200;
inline constexpr size_t MAX_PROFILE_TEXT_LENGTH = 20000;
inline constexpr std::array<std::string_view, 5> ALIGNMENT_VALUES = {"e", "w", "left", "right", "center"};
inline constexpr std::array<std::string_view, 2> COLUMN_MODES = {"coord", "input"};

// An integer read from a record: its value (saturated to the 64-bit range) and its
// exact decimal form for messages.
struct CoercedInt {
  int64_t value = 0;
  std::string text;
};

// The checks below raise ProfileError with their message on failure.
CoercedInt _coerce_int(const Json& value, std::string_view field_name);
CoercedInt _coerce_int(std::string_view text, std::string_view field_name);
// Keys of a record are texts; the index is the key read by _coerce_int.
int64_t _validate_one_based_index(std::string_view key, int64_t limit, std::string_view label);
int64_t _validate_zero_based_index(std::string_view key, int64_t limit, std::string_view label);
// Null counts as an empty object; returns the object or nullptr for null.
const Json* _validate_mapping(const Json& value, std::string_view field_name);
void _validate_text(const Json& value, std::string_view field_name);
void _validate_coordinate(const Json& value, std::string_view field_name);
void _validate_alignment(const Json& value, std::string_view field_name);
// A real number from a JSON number, true/false (1.0/0.0) or a text holding a
// decimal number; anything else raises ProfileError naming the field.
double _coerce_real(const Json& value, std::string_view field_name);

// (true, "") when the record is admissible, otherwise (false, first problem).
std::pair<bool, std::string> _validate_profile_data(const Json& profile);

}  // namespace zendri::profiles
