// Helpers shared by the benchmark programs: elapsed time and a large sheet with
// every cell filled.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace zendri::bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `rows` x `columns` texts of about 8 characters, "v{column}-{row}", all different
// for up to 1,000 columns and 10,000 rows; `salt` shifts the column part.
inline std::vector<std::vector<std::string>> filled_sheet(int rows, int columns, int salt = 0) {
  std::vector<std::vector<std::string>> out(static_cast<size_t>(rows));
  char buf[32];
  for (int r = 0; r < rows; ++r) {
    out[static_cast<size_t>(r)].reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      std::snprintf(buf, sizeof buf, "v%03d-%04d", (c + salt) % 1000, r % 10000);
      out[static_cast<size_t>(r)].emplace_back(buf);
    }
  }
  return out;
}

}  // namespace zendri::bench
