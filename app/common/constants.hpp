// The event catalogue: every event a column or the start coordinate can carry.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zendri::common {

struct EventSpec {
  std::string_view name;
  bool requires_data;
  bool requires_coord;
};

inline constexpr std::string_view CELL_COPY_EVENT_NAME = "(셀)복사/붙여넣기";
// Older profiles stored the cell copy-paste event under this name.
inline constexpr std::string_view LEGACY_CELL_COPY_EVENT_NAME = "복사/붙여넣기";

// The 24 events, in catalogue order.
inline constexpr std::array<EventSpec, 24> EVENT_SPECS = {{
    {"(셀)복사/붙여넣기", true, true},
    {"복사", false, false},
    {"붙여넣기", false, false},
    {"클릭", false, true},
    {"더블클릭", false, true},
    {"우클릭", false, false},
    {"Tab", false, false},
    {"Enter", false, false},
    {"Space bar", false, false},
    {"Backspace", false, false},
    {"Delete", false, false},
    {"ESC", false, false},
    {"(+)Shift", false, false},
    {"(-)Shift", false, false},
    {"(+)Ctrl", false, false},
    {"(-)Ctrl", false, false},
    {"↑", false, false},
    {"↓", false, false},
    {"←", false, false},
    {"→", false, false},
    {"Home", false, false},
    {"End", false, false},
    {"Page Up", false, false},
    {"Page Down", false, false},
}};

// The choices of every event combo box: the empty entry, then the catalogue.
extern const std::array<std::string_view, 25> EVENT_OPTIONS;

// The catalogue entry of a name, or nullptr for a name outside the catalogue.
const EventSpec* find_event_spec(std::string_view name);
bool is_catalogue_event(std::string_view name);

// Trims surrounding white space and maps the legacy cell copy-paste name to the
// current one. Catalogue membership is not tested.
std::string normalize_event_name(std::string_view name);
// The same for any JSON value: null and "" give "", a text is trimmed, any other
// value is taken in its text form first.
std::string normalize_event_value(const nlohmann::json& value);
std::string normalize_event_value(const nlohmann::ordered_json& value);

bool is_cell_copy_paste_event(std::string_view name);

// A cell has a value when it is present and not the empty text; nothing is
// trimmed, so a cell of spaces counts.
inline bool has_cell_value(std::string_view cell) { return !cell.empty(); }
inline bool has_cell_value(const std::string* cell) { return cell != nullptr && !cell->empty(); }

}  // namespace zendri::common
