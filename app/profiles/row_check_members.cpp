#include "app/profiles/row_check_members.hpp"

#include <string>

#include "app/common/pixel_image.hpp"
#include "app/common/utils.hpp"
#include "app/profiles/window_bindings.hpp"

namespace zendri::profiles {

namespace {

const Json* member_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::string patch_member(const Json& spot, const char* key, const char* what, bool required) {
  const Json* value = member_of(spot, key);
  if (value == nullptr) {
    if (required) throw ProfileError(std::string("행 확인 위치에 ") + what + "가 없습니다.");
    return {};
  }
  if (!value->is_string()) throw ProfileError(std::string("행 확인 ") + what + "는 텍스트여야 합니다.");
  const std::string& text = value->get_ref<const std::string&>();
  if (text.size() > common::MAX_PATCH_TEXT_BYTES) {
    throw ProfileError(std::string("행 확인 ") + what + "가 너무 큽니다(" + std::to_string(text.size()) +
                       "바이트, 최대 " + std::to_string(common::MAX_PATCH_TEXT_BYTES) + "바이트).");
  }
  return text;
}

common::RowCheckSpot spot_from_json(const Json& value) {
  if (!value.is_object()) throw ProfileError("행 확인 위치는 객체 형식이어야 합니다.");
  common::RowCheckSpot spot;
  const Json* coordinates = member_of(value, "coordinates");
  if (coordinates == nullptr || !coordinates->is_string() ||
      !common::parse_coordinate_pair(coordinates->get_ref<const std::string&>())) {
    throw ProfileError("행 확인 위치의 좌표가 올바르지 않습니다: " +
                       (coordinates != nullptr ? common::json_text_form(*coordinates) : std::string("없음")));
  }
  spot.coordinates = coordinates->get_ref<const std::string&>();
  spot.patch = patch_member(value, "patch", "이미지", true);
  std::string why;
  auto image = common::decode_patch_text(spot.patch, &why);
  if (!image) throw ProfileError("행 확인 이미지를 읽을 수 없습니다: " + why + ".");
  spot.mask = patch_member(value, "mask", "제외 영역", false);
  if (!spot.mask.empty() && !common::apply_mask_text(*image, spot.mask, &why)) {
    throw ProfileError("행 확인 제외 영역을 읽을 수 없습니다: " + why + ".");
  }
  if (const Json* window = member_of(value, "window")) spot.window = window_binding_from_json(*window, "행 확인 위치 창");
  return spot;
}

}  // namespace

common::RowCheckSetting row_check_from_record(const Json& record) {
  common::RowCheckSetting setting;
  if (!record.is_object()) return setting;
  const Json* check = member_of(record, "row_check");
  if (check == nullptr) return setting;
  if (!check->is_object()) throw ProfileError("행 확인 설정은 객체 형식이어야 합니다.");
  if (const Json* enabled = member_of(*check, "enabled")) {
    if (!enabled->is_boolean()) {
      throw ProfileError("행 확인 사용 여부는 true 또는 false여야 합니다: " + common::json_text_form(*enabled));
    }
    setting.enabled = enabled->get<bool>();
  }
  if (const Json* seconds = member_of(*check, "seconds")) {
    const double value = _coerce_real(*seconds, "행 확인 시간");
    if (!(value >= common::MIN_ROW_CHECK_SECONDS && value <= common::MAX_ROW_CHECK_SECONDS)) {
      throw ProfileError("행 확인 시간(" + common::json_text_form(*seconds) + "초)은 " +
                         common::format_real(common::MIN_ROW_CHECK_SECONDS) + "초에서 " +
                         std::to_string(static_cast<int>(common::MAX_ROW_CHECK_SECONDS)) + "초 사이여야 합니다.");
    }
    setting.seconds = value;
  }
  if (const Json* spot = member_of(*check, "spot")) setting.spot = spot_from_json(*spot);
  return setting;
}

void append_row_check(Json& record, const common::RowCheckSetting& setting) {
  if (setting.is_default()) return;
  Json check = Json::object();
  check["enabled"] = setting.enabled;
  if (setting.seconds != common::DEFAULT_ROW_CHECK_SECONDS) check["seconds"] = setting.seconds;
  if (setting.spot) {
    Json spot = Json::object();
    spot["coordinates"] = setting.spot->coordinates;
    spot["patch"] = setting.spot->patch;
    if (!setting.spot->mask.empty()) spot["mask"] = setting.spot->mask;
    if (setting.spot->window) spot["window"] = window_binding_to_json(*setting.spot->window);
    check["spot"] = std::move(spot);
  }
  record["row_check"] = std::move(check);
}

}  // namespace zendri::profiles
