// The after-row check in profile records: one optional member, written only when
// it differs from the default (off, 10 s, the first checked column's spot), so
// that other profiles are stored exactly as before:
//   "row_check": {"enabled": true, "seconds": 8.0,
//                 "spot": {"coordinates": "640,212", "patch": "<base64 PNG>",
//                          "mask": "<base64 PNG>", "window": {...a window binding...}}}
// "seconds" and "spot" appear only when set; in "spot", "mask" and "window" only
// when there is one.
#pragma once

#include "app/common/row_check.hpp"
#include "app/profiles/validator.hpp"

namespace zendri::profiles {

// The setting a record holds (no member or null: the default). Raises
// ProfileError with a message naming what is wrong for a bad value.
common::RowCheckSetting row_check_from_record(const Json& record);
// Appends the member when the setting is not the default.
void append_row_check(Json& record, const common::RowCheckSetting& setting);

}  // namespace zendri::profiles
