#include "app/profiles/run_pace_members.hpp"

#include <string>

#include "app/common/utils.hpp"

namespace zendri::profiles {

common::RunPaceSetting run_pace_from_record(const Json& record) {
  common::RunPaceSetting setting;
  if (!record.is_object()) return setting;
  if (const auto it = record.find("pace"); it != record.end() && !it->is_null()) {
    const auto pace = it->is_string() ? common::pace_from_name(it->get_ref<const std::string&>()) : std::nullopt;
    if (!pace) {
      throw ProfileError("속도(" + common::json_text_form(*it) + ")는 \"" + common::PACE_STANDARD_NAME + "\" 또는 \"" +
                         common::PACE_FAST_NAME + "\"이어야 합니다.");
    }
    setting.pace = *pace;
  }
  if (const auto it = record.find("paste_read_seconds"); it != record.end() && !it->is_null()) {
    const double seconds = _coerce_real(*it, "붙여넣기 확인 시간");
    if (!(seconds >= common::MIN_PASTE_READ_SECONDS && seconds <= common::MAX_PASTE_READ_SECONDS)) {
      throw ProfileError("붙여넣기 확인 시간(" + common::json_text_form(*it) + "초)은 " +
                         common::format_real(common::MIN_PASTE_READ_SECONDS) + "초에서 " +
                         std::to_string(static_cast<int>(common::MAX_PASTE_READ_SECONDS)) + "초 사이여야 합니다.");
    }
    setting.paste_read_seconds = seconds;
  }
  return setting;
}

void append_run_pace(Json& record, const common::RunPaceSetting& setting) {
  if (setting.pace != common::RunPace::standard) record["pace"] = common::pace_name(setting.pace);
  if (setting.paste_read_seconds != common::DEFAULT_PASTE_READ_SECONDS) {
    record["paste_read_seconds"] = setting.paste_read_seconds;
  }
}

}  // namespace zendri::profiles
