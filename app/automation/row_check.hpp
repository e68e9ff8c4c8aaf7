// The after-row check as a run takes it: after a row's last action the run waits
// until the spot looks like its patch (the target ready for the next record), as
// the screen check of a column does before its action (same matcher, same look
// every SCREEN_CHECK_INTERVAL_SECONDS, a pause takes effect in the wait and starts
// its time again, a stop ends it at once). Unlike that check it changes nothing on
// the screen: no focus is given and a bound window is neither restored nor raised
// (what the target shows is the evidence). A row whose spot does not come back in
// time fails with "행 확인 실패: …" and the run pauses before the next row; the row
// is "완료" only once the spot came back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/automation/engine.hpp"
#include "app/common/pixel_image.hpp"
#include "app/common/row_check.hpp"
#include "app/common/window_binding.hpp"

namespace zendri::automation {

inline constexpr const char* ROW_CHECK_FAILED_PREFIX = "행 확인 실패: ";
inline constexpr const char* ROW_CHECK_STOPPED_TEXT = "행 확인 실패: 확인 전에 중단되었습니다";
inline constexpr const char* ROW_CHECK_UNREADABLE_TEXT = "행 확인 실패: 화면을 읽을 수 없습니다";
inline constexpr const char* ROW_CHECK_NO_SPOT_TEXT =
    "행 확인을 켰지만 확인할 위치가 없습니다.\n"
    "화면 확인을 켠 열을 두거나, 상태 표시줄 '행 확인' 메뉴의 '확인할 곳 잡기'로 확인할 곳을 잡으세요.";
inline constexpr const char* ROW_CHECK_BAD_PATCH_TEXT =
    "행 확인 이미지를 읽을 수 없습니다.\n'행 확인' 메뉴의 '확인할 곳 잡기'로 다시 잡으세요.";
// The found-window cache key of a spot of the user's own (columns use their
// number, the start coordinate 0).
inline constexpr int ROW_CHECK_WINDOW_KEY = -1;

// The row failed its after-row check.
class RowCheckFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RowCheck {
  int32_t x = 0, y = 0;  // the spot, as a planned position
  std::optional<common::WindowBinding> window;
  std::shared_ptr<const common::PixelImage> patch;
  double seconds = common::DEFAULT_ROW_CHECK_SECONDS;
  std::string spot_name;  // "A열 위치", "지정한 위치"
  int window_key = ROW_CHECK_WINDOW_KEY;
};

struct RowCheckBuild {
  std::shared_ptr<const RowCheck> check;  // null: no check
  std::string error;                      // the check is on but cannot run: no run
};

// The run's check from the profile's setting: nothing when it is off; the user's
// spot, else the spot of the first planned column that has a screen check
// (`patches`, as the run's settings hold them).
RowCheckBuild row_check_for_run(const common::RowCheckSetting& setting, const std::vector<PlanEntry>& plan,
                                const std::map<int, std::shared_ptr<const common::PixelImage>>& patches);

// "행 확인 실패: A열 위치 화면이 10초 안에 돌아오지 않았습니다".
std::string row_check_timeout_text(const std::string& spot_name, double seconds);

}  // namespace zendri::automation
