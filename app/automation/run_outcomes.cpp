#include "app/automation/run_outcomes.hpp"

#include <algorithm>

#include "app/automation/run_launch.hpp"

namespace zendri::automation {

namespace {
const std::string NO_ERROR;
}  // namespace

void RunOutcomes::start(std::vector<int> grid_rows, bool keep_others, const RowStarts& starts) {
  if (!keep_others) clear();
  std::fill(in_run_.begin(), in_run_.end(), 0);
  running_ = 0;
  order_ = std::move(grid_rows);
  for (int row : order_) {
    if (row <= 0) continue;
    slot(row) = RowState::waiting;
    in_run_[static_cast<std::size_t>(row)] = 1;
    errors_.erase(row);
    // A row the run goes on from a point keeps it until the run sends some of it.
    if (const auto it = starts.find(row); it != starts.end() && it->second.col != 0) {
      points_[row] = it->second;
    } else {
      points_.erase(row);
    }
  }
}

void RunOutcomes::clear() {
  states_.clear();
  in_run_.clear();
  errors_.clear();
  points_.clear();
  order_.clear();
  running_ = 0;
}

RowState& RunOutcomes::slot(int grid_row) {
  const auto index = static_cast<std::size_t>(grid_row);
  if (index >= states_.size()) {
    states_.resize(index + 1, RowState::none);
    in_run_.resize(index + 1, 0);
  }
  return states_[index];
}

bool RunOutcomes::in_run(int grid_row) const {
  return grid_row > 0 && static_cast<std::size_t>(grid_row) < in_run_.size() &&
         in_run_[static_cast<std::size_t>(grid_row)] != 0;
}

bool RunOutcomes::forget(int first_grid_row, int last_grid_row) {
  first_grid_row = std::max(first_grid_row, 1);
  last_grid_row = std::min(last_grid_row, static_cast<int>(states_.size()) - 1);
  bool changed = false;
  for (int row = first_grid_row; row <= last_grid_row; ++row) {
    const auto index = static_cast<std::size_t>(row);
    changed = changed || states_[index] != RowState::none;
    states_[index] = RowState::none;
    in_run_[index] = 0;
    errors_.erase(row);
    points_.erase(row);
    if (running_ == row) running_ = 0;
  }
  return changed;
}

bool RunOutcomes::apply(const RowOutcome& outcome) {
  const int row = outcome.grid_row;
  if (!in_run(row)) return false;  // not a row of this run
  RowState& state = states_[static_cast<std::size_t>(row)];
  if (outcome.state == RowState::failed) {
    errors_[row] = outcome.error;
  } else {
    errors_.erase(row);
  }
  RowState reported = outcome.state;
  if ((reported == RowState::interrupted || reported == RowState::failed) && outcome.resume_at.col != 0) {
    points_[row] = outcome.resume_at;
  } else if (reported == RowState::not_reached && points_.count(row) != 0) {
    reported = RowState::interrupted;  // nothing more was sent: the row still goes on from its point
  } else if (reported != RowState::running) {
    points_.erase(row);
  }
  if (outcome.state == RowState::running) {
    running_ = row;
  } else if (running_ == row) {
    running_ = 0;
  }
  const bool changed = state != reported;
  state = reported;
  return changed;
}

void RunOutcomes::end_early() {
  for (int row : order_) {
    if (!in_run(row)) continue;
    RowState& state = states_[static_cast<std::size_t>(row)];
    if (state == RowState::running) state = RowState::interrupted;
    if (state == RowState::waiting) state = points_.count(row) != 0 ? RowState::interrupted : RowState::not_reached;
  }
  running_ = 0;
}

RowState RunOutcomes::state(int grid_row) const {
  if (grid_row <= 0 || static_cast<std::size_t>(grid_row) >= states_.size()) return RowState::none;
  return states_[static_cast<std::size_t>(grid_row)];
}

const std::string& RunOutcomes::error(int grid_row) const {
  const auto it = errors_.find(grid_row);
  return it != errors_.end() ? it->second : NO_ERROR;
}

std::optional<ActionPoint> RunOutcomes::resume_point(int grid_row) const {
  if (state(grid_row) != RowState::interrupted) return std::nullopt;
  const auto it = points_.find(grid_row);
  if (it == points_.end()) return std::nullopt;
  return it->second;
}

std::optional<int> RunOutcomes::running_row() const {
  if (running_ == 0) return std::nullopt;
  return running_;
}

bool RunOutcomes::empty() const {
  return std::all_of(states_.begin(), states_.end(), [](RowState s) { return s == RowState::none; });
}

std::vector<int> RunOutcomes::resume_rows() const {
  std::vector<int> out;
  for (std::size_t row = 1; row < states_.size(); ++row) {
    const RowState s = states_[row];
    if (s == RowState::waiting || s == RowState::running) return {};  // still going on
    if (s == RowState::interrupted || s == RowState::not_reached) out.push_back(static_cast<int>(row));
  }
  return out;
}

RowStarts RunOutcomes::resume_starts() const {
  RowStarts out;
  for (const int row : resume_rows()) {
    if (auto point = resume_point(row)) out.emplace(row, std::move(*point));
  }
  return out;
}

std::optional<ActionPoint> RunOutcomes::failed_point(int grid_row) const {
  if (state(grid_row) != RowState::failed) return std::nullopt;
  const auto it = points_.find(grid_row);
  if (it == points_.end()) return std::nullopt;
  return it->second;
}

RowStarts RunOutcomes::failed_starts() const {
  RowStarts out;
  for (const int row : failed_rows()) {
    if (auto point = failed_point(row)) out.emplace(row, std::move(*point));
  }
  return out;
}

std::vector<int> RunOutcomes::failed_rows() const {
  std::vector<int> out;
  for (std::size_t row = 1; row < states_.size(); ++row) {
    if (states_[row] == RowState::failed) out.push_back(static_cast<int>(row));
  }
  return out;
}

RowData rows_of(const std::vector<std::vector<std::string>>& grid, const std::vector<int>& grid_rows) {
  RowData out;
  out.reserve(grid_rows.size());
  for (const int row : grid_rows) {
    if (row >= 1 && static_cast<std::size_t>(row) <= grid.size()) out.emplace_back(row, grid[static_cast<std::size_t>(row) - 1]);
  }
  return out;
}

std::string row_ranges_text(std::vector<int> display_rows, std::size_t max_groups) {
  std::sort(display_rows.begin(), display_rows.end());
  display_rows.erase(std::unique(display_rows.begin(), display_rows.end()), display_rows.end());
  std::string text;
  std::size_t groups = 0;
  std::size_t i = 0;
  while (i < display_rows.size()) {
    std::size_t j = i;
    while (j + 1 < display_rows.size() && display_rows[j + 1] == display_rows[j] + 1) ++j;
    // Piece by piece: a literal joined to a temporary string here makes GCC 12
    // warn (-Wrestrict) about a copy that cannot overlap.
    if (groups == max_groups) {
      text.append(" 외 ").append(std::to_string(display_rows.size() - i)).append("행");
      break;
    }
    if (groups > 0) text.append(", ");
    text.append(std::to_string(display_rows[i]));
    if (j > i) text.append("~").append(std::to_string(display_rows[j]));
    ++groups;
    i = j + 1;
  }
  return text;
}

std::string action_point_text(const ActionPoint& point) { return action_point_text(point.col_label, point.repetition); }

namespace {

// "3행은 B열까지, 9행은 C열 1번째 반복까지 입력되었습니다. 대상의 입력란을 비웠다면
// '…'를 누르세요.\n"
std::string entered_sentence(const std::vector<PlanEntry>& plan, const std::vector<PartialRow>& partial) {
  std::string entered;
  for (const auto& [row, point] : partial) {
    if (!entered.empty()) entered += ", ";
    entered += std::to_string(row) + "행은 " + entered_until_text(plan, point);
  }
  return entered + " 입력되었습니다. 대상의 입력란을 비웠다면 '" + partial_resume_answers(partial)[1] + "'를 누르세요.\n";
}

}  // namespace

std::string row_scope_confirmation_text(RowScope scope, const std::vector<PlanEntry>& plan,
                                        const std::vector<int>& display_rows, const std::vector<PartialRow>& partial) {
  const std::string n = std::to_string(display_rows.size());
  std::string head;
  switch (scope) {
    case RowScope::resume: {
      std::string from;
      if (!display_rows.empty()) {
        from = std::to_string(display_rows.front()) + "행";
        for (const auto& [row, point] : partial) {
          if (row == display_rows.front()) {
            from += ' ';
            from += action_point_text(point);
          }
        }
        from += "부터 ";
      }
      head = from + "이어서 " + n + "행을 처리하시겠습니까?\n";
      if (!partial.empty()) head += entered_sentence(plan, partial);
      break;
    }
    case RowScope::failed:
      head = "오류가 난 " + n + "행을 다시 처리하시겠습니까?\n";
      if (!partial.empty()) head += entered_sentence(plan, partial);
      break;
    case RowScope::selected:
      head = "선택한 " + n + "행을 처리하시겠습니까?\n";
      break;
  }
  head += "대상 행: " + row_ranges_text(display_rows) + "\n";
  // The rest is the default confirmation's: the column list and the notes.
  const std::string standard = confirmation_text(plan, display_rows.size(), true);
  return head + standard.substr(standard.find('\n') + 1);
}

std::vector<std::string> partial_resume_answers(const std::vector<PartialRow>& partial) {
  const std::string restart =
      partial.size() == 1 ? std::to_string(partial.front().first) + "행 처음부터" : std::string("해당 행 처음부터");
  return {"이어서 실행", restart, "취소"};
}

}  // namespace zendri::automation
