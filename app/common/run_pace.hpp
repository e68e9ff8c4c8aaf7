// The pace of a run as a profile keeps it: "표준" (the fixed pauses of the input
// operations) or "빠르게" (short settles; a paste waits for its read), and how long
// a paste waits for the target to read it.
#pragma once

#include <optional>
#include <string_view>

namespace zendri::common {

enum class RunPace { standard, fast };

inline constexpr const char* PACE_STANDARD_NAME = "표준";
inline constexpr const char* PACE_FAST_NAME = "빠르게";

inline const char* pace_name(RunPace pace) { return pace == RunPace::fast ? PACE_FAST_NAME : PACE_STANDARD_NAME; }
inline std::optional<RunPace> pace_from_name(std::string_view name) {
  if (name == PACE_STANDARD_NAME) return RunPace::standard;
  if (name == PACE_FAST_NAME) return RunPace::fast;
  return std::nullopt;
}

inline constexpr double DEFAULT_PASTE_READ_SECONDS = 2.0;
inline constexpr double MIN_PASTE_READ_SECONDS = 0.1;
inline constexpr double MAX_PASTE_READ_SECONDS = 60.0;

struct RunPaceSetting {
  RunPace pace = RunPace::standard;
  double paste_read_seconds = DEFAULT_PASTE_READ_SECONDS;
  bool is_default() const { return pace == RunPace::standard && paste_read_seconds == DEFAULT_PASTE_READ_SECONDS; }
  bool operator==(const RunPaceSetting&) const = default;
};

}  // namespace zendri::common
