#include "app/automation/row_check.hpp"

#include <cmath>

#include "app/common/utils.hpp"

namespace zendri::automation {

RowCheckBuild row_check_for_run(const common::RowCheckSetting& setting, const std::vector<PlanEntry>& plan,
                                const std::map<int, std::shared_ptr<const common::PixelImage>>& patches) {
  RowCheckBuild out;
  if (!setting.enabled) return out;
  auto check = std::make_shared<RowCheck>();
  check->seconds = setting.seconds;
  if (setting.spot) {
    const auto point = common::parse_coordinate_pair(setting.spot->coordinates);
    auto patch = common::decode_patch_text(setting.spot->patch);
    if (!point || !patch) {
      out.error = ROW_CHECK_BAD_PATCH_TEXT;
      return out;
    }
    // A mask that does not fit leaves every pixel compared, as for a column.
    if (!setting.spot->mask.empty()) (void)common::apply_mask_text(*patch, setting.spot->mask);
    check->x = point->first;
    check->y = point->second;
    check->window = setting.spot->window;
    check->patch = std::make_shared<const common::PixelImage>(std::move(*patch));
    check->spot_name = "지정한 위치";
    out.check = std::move(check);
    return out;
  }
  for (const auto& entry : plan) {
    const auto it = patches.find(entry.col);
    if (it == patches.end() || it->second == nullptr || entry.mode != "coord" || !entry.x || !entry.y) continue;
    check->x = *entry.x;
    check->y = *entry.y;
    check->window = entry.window;
    check->patch = it->second;
    check->spot_name = entry.col_label + "열 위치";
    check->window_key = entry.col;
    out.check = std::move(check);
    return out;
  }
  out.error = ROW_CHECK_NO_SPOT_TEXT;
  return out;
}

std::string row_check_timeout_text(const std::string& spot_name, double seconds) {
  const double whole = std::floor(seconds);
  const std::string shown =
      whole == seconds && whole < 1e9 ? std::to_string(static_cast<long long>(whole)) : common::format_real(seconds);
  return std::string(ROW_CHECK_FAILED_PREFIX) + spot_name + " 화면이 " + shown + "초 안에 돌아오지 않았습니다";
}

}  // namespace zendri::automation
