#include "app/profiles/window_bindings.hpp"

#include <string>

#include "app/common/utils.hpp"

namespace zendri::profiles {

namespace {

std::string cat(std::string_view a, std::string_view b) {
  std::string out(a);
  out += b;
  return out;
}

std::string text_member(const Json& object, const char* key, std::string_view where, bool required) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    if (required) throw ProfileError(cat(where, std::string(" 정보에 ") + key + " 항목이 없습니다."));
    return {};
  }
  if (!it->is_string()) throw ProfileError(cat(where, std::string(" 정보의 ") + key + " 항목은 텍스트여야 합니다."));
  const std::string& text = it->get_ref<const std::string&>();
  if (text.size() > common::MAX_WINDOW_TEXT_BYTES) {
    throw ProfileError(cat(where, std::string(" 정보의 ") + key + " 항목이 너무 깁니다 (최대 " +
                                      std::to_string(common::MAX_WINDOW_TEXT_BYTES) + "바이트)."));
  }
  return text;
}

int32_t offset_member(const Json& object, const char* key, std::string_view where) {
  const auto it = object.find(key);
  if (it == object.end()) throw ProfileError(cat(where, std::string(" 정보에 ") + key + " 항목이 없습니다."));
  const CoercedInt n = _coerce_int(*it, cat(where, std::string(" ") + key));
  if (n.value < -common::MAX_WINDOW_OFFSET || n.value > common::MAX_WINDOW_OFFSET) {
    throw ProfileError(cat(where, std::string(" ") + key + "(" + n.text + ")는 -" +
                                      std::to_string(common::MAX_WINDOW_OFFSET) + "에서 " +
                                      std::to_string(common::MAX_WINDOW_OFFSET) + " 사이여야 합니다."));
  }
  return static_cast<int32_t>(n.value);
}

}  // namespace

Json window_binding_to_json(const common::WindowBinding& binding) {
  Json out = Json::object();
  out["program"] = binding.program;
  out["class"] = binding.window_class;
  out["title"] = binding.title;
  out["offset_x"] = binding.offset_x;
  out["offset_y"] = binding.offset_y;
  return out;
}

std::optional<common::WindowBinding> window_binding_from_json(const Json& value, std::string_view where) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) throw ProfileError(cat(where, " 정보는 객체 형식이어야 합니다."));
  common::WindowBinding binding;
  binding.program = text_member(value, "program", where, false);
  binding.window_class = text_member(value, "class", where, true);
  if (binding.window_class.empty()) throw ProfileError(cat(where, " 정보의 class 항목이 비어 있습니다."));
  binding.title = text_member(value, "title", where, false);
  binding.offset_x = offset_member(value, "offset_x", where);
  binding.offset_y = offset_member(value, "offset_y", where);
  return binding;
}

double window_wait_from_json(const Json& value) {
  const double seconds = _coerce_real(value, "대상 창 대기시간");
  if (!(seconds >= 0.0 && seconds <= common::MAX_WINDOW_WAIT_SECONDS)) {
    throw ProfileError("대상 창 대기시간(" + common::json_text_form(value) + "초)은 0초에서 " +
                       std::to_string(static_cast<int>(common::MAX_WINDOW_WAIT_SECONDS)) + "초 사이여야 합니다.");
  }
  return seconds;
}

void validate_window_members(const Json& record, int64_t max_cols) {
  if (!record.is_object()) return;
  if (const auto it = record.find("window_bindings"); it != record.end()) {
    if (const Json* map = _validate_mapping(*it, "window_bindings")) {
      for (auto entry = map->begin(); entry != map->end(); ++entry) {
        const int64_t col = _validate_one_based_index(entry.key(), max_cols, "window_bindings 열 번호");
        window_binding_from_json(entry.value(), std::to_string(col) + "열 창");
      }
    }
  }
  if (const auto it = record.find("start_window"); it != record.end()) window_binding_from_json(*it, "첫 시작 좌표 창");
  if (const auto it = record.find("window_wait_seconds"); it != record.end() && !it->is_null()) {
    window_wait_from_json(*it);
  }
}

}  // namespace zendri::profiles
