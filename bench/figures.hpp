// Figure reporting shared by the benchmark programs.
//
// Every bench_*.cpp program measures one or more named figures and prints each
// as "name: value" on its own line. bench/run calls it with --figures-only;
// --figures lists the names it can print, so bench/run can select by name.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace zendri::bench {

inline void print_figure(const std::string& name, double value, int decimals = 2) {
  std::printf("%s: %.*f\n", name.c_str(), decimals, value);
  std::fflush(stdout);
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const double rank = p / 100.0 * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(rank);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}

// Runs `body` unless the program was asked only for its figure names.
inline int figures_main(int argc, char** argv, const std::vector<std::string>& names,
                        const std::function<int()>& body) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--figures") == 0) {
      for (const auto& n : names) std::printf("%s\n", n.c_str());
      return 0;
    }
  }
  return body();
}

}  // namespace zendri::bench
