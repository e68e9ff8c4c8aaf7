// What became of every row of the latest run, as the worker reports it, and the
// rows that can be run again from there: the rest of a stopped run, the failed
// rows. Plus the texts that name rows in the confirmation of such a run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/automation/engine.hpp"
#include "app/automation/ui_queue.hpp"

namespace zendri::automation {

class RunOutcomes {
 public:
  // A new run over these grid rows, in run order: each of them waits, every other
  // row loses its mark.
  void start(std::vector<int> grid_rows);
  // Forgets every mark.
  void clear();
  // One report of the worker; reports about rows outside the run are ignored.
  // True when a mark changed.
  bool apply(const RowOutcome& outcome);
  // The run ended before its last row: the running row is interrupted, waiting
  // rows were not reached.
  void end_early();

  RowState state(int grid_row) const;
  // The error text of a failed row, empty otherwise.
  const std::string& error(int grid_row) const;
  std::optional<int> running_row() const;
  // The latest run's grid rows, in run order.
  const std::vector<int>& run_rows() const { return order_; }
  bool empty() const { return order_.empty(); }

  // The rows of the latest run from its first interrupted or not reached row on,
  // in run order (an interrupted row runs again from its first column). Empty when
  // the run reached its end or is still going on.
  std::vector<int> resume_rows() const;
  // The failed rows of the latest run, in run order.
  std::vector<int> failed_rows() const;

 private:
  std::vector<RowState> states_;  // by grid row number
  std::unordered_map<int, std::string> errors_;
  std::vector<int> order_;
  int running_ = 0;  // grid row number, 0 = none
};

// Display row numbers as a short text: consecutive numbers joined as "5~9", groups
// separated by ", "; after `max_groups` groups the rest shows as " 외 {n}행".
std::string row_ranges_text(std::vector<int> display_rows, std::size_t max_groups = 8);

// Which rows a run over chosen rows takes.
enum class RowScope {
  resume,    // the rest of a stopped run
  failed,    // the failed rows of the latest run
  selected,  // the rows selected in the row index
};

// The confirmation of a run over chosen rows (display row numbers in run order):
// a head that names the rows, then the same column list and notes as the default
// confirmation.
std::string row_scope_confirmation_text(RowScope scope, const std::vector<PlanEntry>& plan,
                                        const std::vector<int>& display_rows);

}  // namespace zendri::automation
