// Small text helpers shared by every subsystem: coordinate text, trimming and the
// text form of JSON values used in messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zendri::common {

using CoordinatePair = std::pair<int32_t, int32_t>;

// Reads "{x},{y}" or "X:{x}, Y:{y}" (labels optional each, either case, ASCII white
// space allowed around every part, an optional minus sign directly before the
// digits). Anything else, and values beyond a signed 32-bit integer, give nullopt.
std::optional<CoordinatePair> parse_coordinate_pair(std::string_view text);
std::optional<CoordinatePair> parse_coordinate_value(const nlohmann::ordered_json& value);

// The stored form "x,y" and the display form "X:x, Y:y".
std::string format_coordinate_stored(int32_t x, int32_t y);
std::string format_coordinate_display(int32_t x, int32_t y);

// Strips leading and trailing white space the way the rest of the system sees it:
// ASCII white space, the information separators U+001C..U+001F and the Unicode
// space characters (no-break space, ideographic space and the like).
std::string_view trim_whitespace(std::string_view text);

// A real number in its shortest form that reads back the same, always with a
// fraction or an exponent: 1.0, 0.25, 60.5, 1e-05, 1e+16.
std::string format_real(double value);

// How a value shows inside a message: a text as itself, an integer in decimal (a
// big integer exactly as written), a real number by format_real, anything else
// (true, null, a list...) as its JSON text.
std::string json_text_form(const nlohmann::json& value);
std::string json_text_form(const nlohmann::ordered_json& value);

// Integers beyond 64 bits read from JSON text are carried exactly: as a binary
// value of this subtype holding their decimal text as written (an optional minus
// sign and digits). JSON text never yields binary values, so nothing else can be
// taken for one; the profile writer writes the text back unchanged.
inline constexpr std::uint8_t BIG_INTEGER_SUBTYPE = 0x7A;
// True for the decimal text of a JSON integer: an optional minus sign, then "0"
// or digits without a leading zero.
bool is_json_integer_text(std::string_view text);
nlohmann::ordered_json make_big_integer(std::string_view literal);
// The decimal text of a big integer value; nullopt for every other value.
std::optional<std::string_view> big_integer_text(const nlohmann::ordered_json& value);
std::optional<std::string_view> big_integer_text(const nlohmann::json& value);

// Number of Unicode code points in UTF-8 text (invalid bytes count one each).
size_t utf8_length(std::string_view text);
// The first n code points of UTF-8 text.
std::string utf8_prefix(std::string_view text, size_t n);
// Length in bytes of the valid UTF-8 sequence starting at text[i] (i < size), or 0
// when it is not one (overlong forms, surrogates and code points above U+10FFFF are
// invalid, as in strict decoders). ASCII is 1.
size_t utf8_sequence_length(std::string_view text, size_t i);

// Names of rows or columns for a message that must stay a few lines tall: the
// first `max_names` joined by ", ", then " 외 {n}{unit}" for the rest, e.g.
// "A, B, C 외 12열" with unit "열".
inline constexpr size_t MESSAGE_NAME_LIMIT = 8;
std::string capped_name_list(const std::vector<std::string>& names, std::string_view unit,
                             size_t max_names = MESSAGE_NAME_LIMIT);

}  // namespace zendri::common
