#include "app/common/constants.hpp"

#include <nlohmann/json.hpp>

#include "app/common/utils.hpp"

namespace zendri::common {

namespace {
constexpr std::array<std::string_view, 25> make_options() {
  std::array<std::string_view, 25> out{};
  out[0] = "";
  for (size_t i = 0; i < EVENT_SPECS.size(); ++i) out[i + 1] = EVENT_SPECS[i].name;
  return out;
}

template <typename Json>
std::string normalize_json(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return normalize_event_name(std::string_view(value.template get_ref<const std::string&>()));
  return normalize_event_name(std::string_view(json_text_form(value)));
}
}  // namespace

const std::array<std::string_view, 25> EVENT_OPTIONS = make_options();

const EventSpec* find_event_spec(std::string_view name) {
  for (const auto& spec : EVENT_SPECS) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

bool is_catalogue_event(std::string_view name) { return find_event_spec(name) != nullptr; }

std::string normalize_event_name(std::string_view name) {
  std::string_view trimmed = trim_whitespace(name);
  if (trimmed == LEGACY_CELL_COPY_EVENT_NAME) return std::string(CELL_COPY_EVENT_NAME);
  return std::string(trimmed);
}

std::string normalize_event_value(const nlohmann::json& value) { return normalize_json(value); }
std::string normalize_event_value(const nlohmann::ordered_json& value) { return normalize_json(value); }

bool is_cell_copy_paste_event(std::string_view name) {
  return normalize_event_name(name) == CELL_COPY_EVENT_NAME;
}

}  // namespace zendri::common
