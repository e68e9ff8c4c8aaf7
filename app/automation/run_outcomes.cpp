#include "app/automation/run_outcomes.hpp"

#include <algorithm>

#include "app/automation/run_launch.hpp"

namespace zendri::automation {

namespace {
const std::string NO_ERROR;
}  // namespace

void RunOutcomes::start(std::vector<int> grid_rows) {
  clear();
  order_ = std::move(grid_rows);
  int last = 0;
  for (int row : order_) last = std::max(last, row);
  states_.assign(static_cast<std::size_t>(last) + 1, RowState::none);
  for (int row : order_) {
    if (row > 0) states_[static_cast<std::size_t>(row)] = RowState::waiting;
  }
}

void RunOutcomes::clear() {
  states_.clear();
  errors_.clear();
  order_.clear();
  running_ = 0;
}

bool RunOutcomes::apply(const RowOutcome& outcome) {
  const int row = outcome.grid_row;
  if (row <= 0 || static_cast<std::size_t>(row) >= states_.size()) return false;
  RowState& state = states_[static_cast<std::size_t>(row)];
  if (state == RowState::none) return false;  // not a row of this run
  if (outcome.state == RowState::failed) {
    errors_[row] = outcome.error;
  } else {
    errors_.erase(row);
  }
  if (outcome.state == RowState::running) {
    running_ = row;
  } else if (running_ == row) {
    running_ = 0;
  }
  const bool changed = state != outcome.state;
  state = outcome.state;
  return changed;
}

void RunOutcomes::end_early() {
  for (int row : order_) {
    RowState& state = states_[static_cast<std::size_t>(row)];
    if (state == RowState::running) state = RowState::interrupted;
    if (state == RowState::waiting) state = RowState::not_reached;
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

std::optional<int> RunOutcomes::running_row() const {
  if (running_ == 0) return std::nullopt;
  return running_;
}

std::vector<int> RunOutcomes::resume_rows() const {
  // Rows run in order, so every row after the first interrupted or not reached one
  // was not reached either.
  std::vector<int> out;
  for (int row : order_) {
    const RowState s = state(row);
    if (s == RowState::waiting || s == RowState::running) return {};  // still going on
    if (s == RowState::interrupted || s == RowState::not_reached) out.push_back(row);
  }
  return out;
}

std::vector<int> RunOutcomes::failed_rows() const {
  std::vector<int> out;
  for (int row : order_) {
    if (state(row) == RowState::failed) out.push_back(row);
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

std::string row_scope_confirmation_text(RowScope scope, const std::vector<PlanEntry>& plan,
                                        const std::vector<int>& display_rows) {
  const std::string n = std::to_string(display_rows.size());
  std::string head;
  switch (scope) {
    case RowScope::resume:
      head = (display_rows.empty() ? std::string() : std::to_string(display_rows.front()) + "행부터 ") +
             "이어서 " + n + "행을 처리하시겠습니까?\n";
      break;
    case RowScope::failed:
      head = "오류가 난 " + n + "행을 다시 처리하시겠습니까?\n";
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

}  // namespace zendri::automation
