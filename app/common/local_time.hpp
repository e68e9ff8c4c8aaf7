// A wall-clock time as this machine's local time, in the few forms the program
// writes: log lines and reports ("2027-01-05 09:30:12"), folder and file names
// ("20270105-093012"), and the run log's clock ("09:30:12"). Whole seconds; the
// part of a second is dropped, never rounded up.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace zendri::common {

inline constexpr const char* LOCAL_DATE_TIME = "%Y-%m-%d %H:%M:%S";
inline constexpr const char* LOCAL_NAME_STAMP = "%Y%m%d-%H%M%S";
inline constexpr const char* LOCAL_CLOCK = "%H:%M:%S";

// `t` broken down in the local time zone (localtime_s on Windows, localtime_r
// elsewhere: safe from any thread).
std::tm local_tm(std::chrono::system_clock::time_point t);

// `t` in local time written with strftime's `format` (one of the forms above, or
// any other up to 63 bytes long; a longer result gives an empty text).
std::string local_time_text(std::chrono::system_clock::time_point t, const char* format = LOCAL_DATE_TIME);

}  // namespace zendri::common
