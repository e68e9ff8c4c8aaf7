#include "app/common/evidence_mode.hpp"

namespace zendri::common {

std::string_view evidence_mode_name(EvidenceMode mode) {
  switch (mode) {
    case EvidenceMode::off: return "off";
    case EvidenceMode::failed_rows: return "failed_rows";
    case EvidenceMode::every_row: return "every_row";
  }
  return "off";
}

std::optional<EvidenceMode> evidence_mode_from_name(std::string_view name) {
  for (EvidenceMode mode : {EvidenceMode::off, EvidenceMode::failed_rows, EvidenceMode::every_row}) {
    if (evidence_mode_name(mode) == name) return mode;
  }
  return std::nullopt;
}

std::string_view evidence_mode_label(EvidenceMode mode) {
  switch (mode) {
    case EvidenceMode::off: return "끔";
    case EvidenceMode::failed_rows: return "오류 행";
    case EvidenceMode::every_row: return "모든 행";
  }
  return "끔";
}

}  // namespace zendri::common
