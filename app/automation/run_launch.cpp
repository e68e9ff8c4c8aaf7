#include "app/automation/run_launch.hpp"

#include "app/common/constants.hpp"
#include "app/common/pixel_image.hpp"
#include "app/common/utils.hpp"

namespace zendri::automation {

RunPlan build_run_plan(int max_cols, const ColumnLookup& config_of, const ColumnLabel& label) {
  RunPlan plan;
  for (int col = 1; col <= max_cols; ++col) {
    const profiles::ColumnConfig* config = config_of(col);
    if (config == nullptr) continue;
    const std::string event = common::normalize_event_name(config->event);
    if (event.empty()) continue;
    const std::string& coord = config->coordinates;
    if (config->mode == "input") {
      plan.entries.push_back(PlanEntry{col, std::nullopt, std::nullopt, event, "input", label(col)});
      continue;
    }
    if (coord.empty()) continue;
    const auto pair = common::parse_coordinate_pair(coord);
    if (!pair) {
      plan.log_lines.push_back(label(col) + "열 좌표 형식 오류: " + coord);
      continue;
    }
    // A check whose patch does not read would let the column act blind.
    if (!config->screen_patch.empty() && !common::decode_patch_text(config->screen_patch)) {
      plan.log_lines.push_back(label(col) + "열 화면 확인 이미지 오류");
      continue;
    }
    plan.entries.push_back(PlanEntry{col, pair->first, pair->second, event, "coord", label(col), config->window});
  }
  return plan;
}

bool plan_uses_row_data(const std::vector<PlanEntry>& plan) {
  for (const auto& entry : plan) {
    if (common::is_cell_copy_paste_event(entry.event)) return true;
  }
  return false;
}

std::optional<RowData> select_run_rows(const std::vector<std::vector<std::string>>& grid_rows, bool row_mode) {
  RowData rows;
  if (!row_mode) {
    rows.emplace_back(2, grid_rows.size() >= 2 ? grid_rows[1] : std::vector<std::string>{});
    return rows;
  }
  std::size_t last = 0;  // index of the last row with a value; 0 = none
  for (std::size_t i = 1; i < grid_rows.size(); ++i) {
    for (const auto& cell : grid_rows[i]) {
      if (common::has_cell_value(cell)) {
        last = i;
        break;
      }
    }
  }
  if (last == 0) return std::nullopt;
  rows.reserve(last);
  for (std::size_t i = 1; i <= last; ++i) rows.emplace_back(static_cast<int>(i) + 1, grid_rows[i]);
  return rows;
}

std::pair<bool, std::string> validate_automation_plan(const std::vector<PlanEntry>& plan, const RowData& rows) {
  for (const auto& entry : plan) {
    const common::EventSpec* spec = common::find_event_spec(entry.event);
    if (spec == nullptr) continue;
    if (spec->requires_coord && entry.mode != "input" && (!entry.x || !entry.y)) {
      return {false, entry.col_label + "열: '" + entry.event + "' 이벤트이지만 좌표가 올바르게 설정되지 않았습니다."};
    }
    if (spec->requires_data) {
      const std::size_t index = static_cast<std::size_t>(entry.col - 1);
      bool found = false;
      for (const auto& [row, values] : rows) {
        if (index < values.size() && common::has_cell_value(values[index])) {
          found = true;
          break;
        }
      }
      if (!found) {
        return {false, entry.col_label + "열: '" + entry.event +
                           "' 이벤트이지만 시트에 입력된 데이터가 없습니다. (비고 행 아래 1행부터 입력하세요)"};
      }
    }
  }
  return {true, ""};
}

AutomationSettings build_automation_settings_snapshot(int max_cols, const ColumnLookup& config_of) {
  AutomationSettings s;
  for (int col = 1; col <= max_cols; ++col) {
    const profiles::ColumnConfig* c = config_of(col);
    s.repeat_mode[col] = c != nullptr && c->repeat_mode;
    s.increment_mode[col] = c != nullptr && c->increment_mode;
    s.repeat_count[col] = (c == nullptr || c->repeat_count == 0) ? 1 : c->repeat_count;
    s.delays[col] = c == nullptr ? DEFAULT_DELAY_SECONDS : c->delay;
    if (c != nullptr && !c->screen_patch.empty()) {
      if (auto patch = common::decode_patch_text(c->screen_patch)) {
        // A mask that does not fit leaves every pixel compared, as before masks.
        if (!c->screen_patch_mask.empty()) (void)common::apply_mask_text(*patch, c->screen_patch_mask);
        s.screen_patches[col] = std::make_shared<const common::PixelImage>(std::move(*patch));
      }
    }
  }
  return s;
}

std::string confirmation_text(const std::vector<PlanEntry>& plan, std::size_t row_count, bool row_mode) {
  std::string text = row_mode ? std::to_string(row_count) + "행의 데이터를 처리하시겠습니까?\n"
                              : std::string("행 데이터를 사용하는 이벤트가 없어 설정된 이벤트를 1회만 실행합니다.\n");
  // Many configured columns: the first few and how many more, so the question
  // keeps its buttons on the screen.
  std::vector<std::string> cols;
  cols.reserve(plan.size());
  for (const auto& entry : plan) cols.push_back(entry.col_label + "(" + entry.event + ")");
  text += "설정된 열: ";
  text += common::capped_name_list(cols, "열");
  text += "\n\n3초 후 시작됩니다.\n\n💡 실행 중 ESC 키를 누르면 중단할 수 있습니다.";
  return text;
}

}  // namespace zendri::automation
