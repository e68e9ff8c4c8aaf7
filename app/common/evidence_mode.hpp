// Which rows of a run leave a picture of the target in the run's records folder.
// A profile's choice; absent, it follows the after-row check (see
// effective_evidence_mode).
#pragma once

#include <optional>
#include <string_view>

namespace zendri::common {

enum class EvidenceMode {
  off,          // no pictures
  failed_rows,  // a picture after each failed row
  every_row,    // a picture after every row that ends (done or failed)
};

// The stored names ("off", "failed_rows", "every_row") and back.
std::string_view evidence_mode_name(EvidenceMode mode);
std::optional<EvidenceMode> evidence_mode_from_name(std::string_view name);
// What the window shows: "끔", "오류 행", "모든 행".
std::string_view evidence_mode_label(EvidenceMode mode);

// A profile without a choice takes pictures of failed rows when it checks each
// row after its last action, and none otherwise.
inline EvidenceMode effective_evidence_mode(std::optional<EvidenceMode> chosen, bool row_check_on) {
  if (chosen) return *chosen;
  return row_check_on ? EvidenceMode::failed_rows : EvidenceMode::off;
}

}  // namespace zendri::common
