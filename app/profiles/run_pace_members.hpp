// The run's pace in profile records: two optional members, written only when they
// differ from the defaults, so that other profiles are stored exactly as before:
//   "pace": "빠르게"               ("표준" or "빠르게")
//   "paste_read_seconds": 2.0     (how long a paste waits for the target's read)
#pragma once

#include "app/common/run_pace.hpp"
#include "app/profiles/validator.hpp"

namespace zendri::profiles {

// The setting a record holds (absent or null members: the defaults). Raises
// ProfileError with a message naming the member for a bad value.
common::RunPaceSetting run_pace_from_record(const Json& record);
// Appends the members that differ from the defaults.
void append_run_pace(Json& record, const common::RunPaceSetting& setting);

}  // namespace zendri::profiles
