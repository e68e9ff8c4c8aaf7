#include "app/profiles/evidence_member.hpp"

#include <string>

#include "app/common/utils.hpp"

namespace zendri::profiles {

namespace {
constexpr const char* MEMBER = "evidence_pictures";
}

std::optional<common::EvidenceMode> evidence_mode_from_record(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto it = record.find(MEMBER);
  if (it == record.end() || it->is_null()) return std::nullopt;
  const auto mode = it->is_string() ? common::evidence_mode_from_name(it->get_ref<const std::string&>()) : std::nullopt;
  if (!mode) {
    throw ProfileError("기록 사진(" + common::json_text_form(*it) +
                       ")은 \"off\", \"failed_rows\" 또는 \"every_row\"이어야 합니다.");
  }
  return mode;
}

void append_evidence_mode(Json& record, std::optional<common::EvidenceMode> mode) {
  if (mode) record[MEMBER] = std::string(common::evidence_mode_name(*mode));
}

}  // namespace zendri::profiles
