// Window bindings in profile records. Three optional members, written only when
// they hold something, so that a profile without bound positions is stored exactly
// as before:
//   "window_bindings": {"2": {"program": "notepad.exe", "class": "Notepad",
//                             "title": "제목 없음 - 메모장", "offset_x": 120, "offset_y": 48}}
//   "start_window": {...the same object...}
//   "window_wait_seconds": 5.0
// A null binding is a plain screen position. Reading never guesses: a binding that
// is not an object of these members is refused with a message naming it.
#pragma once

#include <optional>
#include <string_view>

#include "app/common/window_binding.hpp"
#include "app/profiles/validator.hpp"

namespace zendri::profiles {

Json window_binding_to_json(const common::WindowBinding& binding);
// Raises ProfileError naming `where` ("2열 창", "첫 시작 좌표 창") for a bad value;
// null reads as no binding.
std::optional<common::WindowBinding> window_binding_from_json(const Json& value, std::string_view where);
// The wait in seconds: a number (or decimal text) from 0 to MAX_WINDOW_WAIT_SECONDS.
double window_wait_from_json(const Json& value);

// The three members' checks, for the profile validation (ProfileError on failure).
void validate_window_members(const Json& record, int64_t max_cols);

}  // namespace zendri::profiles
