#include "app/automation/launch_notes.hpp"

#include "app/common/constants.hpp"
#include "app/common/utils.hpp"

namespace zendri::automation {

namespace {

constexpr const char* PLAIN_PASTE_EVENT = "붙여넣기";
constexpr const char* PLAIN_COPY_EVENT = "복사";

}  // namespace

std::vector<int> columns_without_position(int max_cols, const ColumnLookup& config_of) {
  std::vector<int> out;
  for (int col = 1; col <= max_cols; ++col) {
    const profiles::ColumnConfig* config = config_of(col);
    if (config == nullptr || config->mode == "input") continue;
    if (common::normalize_event_name(config->event).empty()) continue;
    if (config->coordinates.empty()) out.push_back(col);
  }
  return out;
}

std::string missing_position_text(const std::vector<std::string>& labels) {
  if (labels.empty()) return {};
  std::vector<std::string> names;
  names.reserve(labels.size());
  for (const auto& label : labels) names.push_back(label + "열");
  return "위치가 없어 실행에서 빠진 열: " + common::capped_name_list(names, "열") +
         " - 이벤트는 있지만 좌표가 없습니다. 좌표 칸을 누르고 대상 화면을 클릭해 위치를 잡거나, "
         "위치가 필요 없는 이벤트면 '입력' 모드로 바꾸세요.";
}

std::vector<std::string> unfed_paste_warnings(const std::vector<PlanEntry>& plan, const RowData& rows) {
  std::vector<std::string> out;
  bool copied = false;
  for (const auto& entry : plan) {
    if (entry.event == PLAIN_COPY_EVENT) {
      copied = true;
      continue;
    }
    if (entry.event != PLAIN_PASTE_EVENT || copied) continue;
    std::string text = entry.col_label + "열 '붙여넣기'는 Ctrl+V만 누릅니다. 같은 행에서 앞서 '복사'하는 열이 없어 "
                                         "클립보드에 있는 내용(앞 열이 붙여넣은 글자 등)이 들어갑니다.";
    const auto index = static_cast<std::size_t>(entry.col - 1);
    bool has_data = false;
    for (const auto& [row, values] : rows) {
      if (index < values.size() && common::has_cell_value(values[index])) {
        has_data = true;
        break;
      }
    }
    const std::string cell_copy(common::CELL_COPY_EVENT_NAME);
    if (has_data) {
      text += " " + entry.col_label + "열에 있는 셀 데이터는 쓰이지 않습니다: 넣으려면 '" + cell_copy + "'를 고르세요.";
    } else {
      text += " 셀 데이터를 넣으려면 '" + cell_copy + "'를 고르세요.";
    }
    out.push_back(std::move(text));
  }
  return out;
}

std::string with_launch_notes(const std::string& question, const std::vector<std::string>& notes) {
  if (notes.empty()) return question;
  std::string text = question;
  for (const auto& note : notes) text += "\n\n주의: " + note;
  return text;
}

}  // namespace zendri::automation
