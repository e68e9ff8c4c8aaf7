// The evidence pictures' choice in profile records: one optional member, written
// only when the user chose (a profile without it follows the after-row check):
//   "evidence_pictures": "failed_rows"   ("off", "failed_rows" or "every_row")
#pragma once

#include <optional>

#include "app/common/evidence_mode.hpp"
#include "app/profiles/validator.hpp"

namespace zendri::profiles {

// The choice a record holds (absent or null: none). Raises ProfileError naming
// the member for any other value.
std::optional<common::EvidenceMode> evidence_mode_from_record(const Json& record);
// Adds the member when there is a choice.
void append_evidence_mode(Json& record, std::optional<common::EvidenceMode> mode);

}  // namespace zendri::profiles
