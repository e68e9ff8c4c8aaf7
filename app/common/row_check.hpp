// The after-row check of a profile ("행 확인"): after a row's last action the run
// waits until a spot of the screen looks as it did when the user set it (the
// target ready for the next record), up to a time; otherwise the row fails and
// the run pauses. The spot is the first column's with "화면 확인" unless the user
// took one of their own (a "저장되었습니다" label, say).
#pragma once

#include <optional>
#include <string>

#include "app/common/window_binding.hpp"

namespace zendri::common {

inline constexpr double DEFAULT_ROW_CHECK_SECONDS = 10.0;
inline constexpr double MIN_ROW_CHECK_SECONDS = 0.1;
inline constexpr double MAX_ROW_CHECK_SECONDS = 600.0;

// A spot of the user's own: its position (stored coordinate text "x,y"), the
// window it was taken on, and the patch with the pixels it leaves out (the same
// base64 PNG texts as a column's screen check).
struct RowCheckSpot {
  std::string coordinates;
  std::optional<WindowBinding> window;
  std::string patch;
  std::string mask;  // "" = every pixel compared

  bool operator==(const RowCheckSpot&) const = default;
};

struct RowCheckSetting {
  bool enabled = false;
  double seconds = DEFAULT_ROW_CHECK_SECONDS;
  // Absent: the spot of the first column with a screen check. Kept while the
  // check is off, so that turning it on again finds it.
  std::optional<RowCheckSpot> spot;

  bool is_default() const { return !enabled && seconds == DEFAULT_ROW_CHECK_SECONDS && !spot; }
  bool operator==(const RowCheckSetting&) const = default;
};

}  // namespace zendri::common
