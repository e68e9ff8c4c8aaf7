// A wall-clock time given as a local calendar time (the machine's time zone), for
// tests of what the program writes in local time.
#pragma once

#include <chrono>
#include <ctime>

namespace zendri::test_support {

inline std::chrono::system_clock::time_point local_time(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

}  // namespace zendri::test_support
