// What became of every row over the latest runs, as the worker reports it, and the
// rows that can be run again from there: the rest of a stopped run (an interrupted
// row from the first action it did not send), the failed rows. Plus the texts
// that name rows in the confirmation of such a run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/automation/engine.hpp"
#include "app/automation/ui_queue.hpp"

namespace zendri::automation {

class RunOutcomes {
 public:
  // A run over these grid rows, in run order: each of them waits. A run over the
  // whole sheet (`keep_others` false) drops every other mark; a run over chosen
  // rows keeps the marks of the rows it does not take, so that the rest of a
  // stopped run and the failed rows stay on offer after running the other ones.
  // The rows the run goes on from a point (`starts`, as the run gets them) keep
  // that point until the run sends some more of them: a stop before (in the
  // lead-in, before the row, an early end) leaves them interrupted at it.
  void start(std::vector<int> grid_rows, bool keep_others = false, const RowStarts& starts = {});
  // Forgets every mark.
  void clear();
  // Forgets the marks of grid rows first..last (their data was replaced); reports
  // of the current run about them are ignored from now on. True when a mark went.
  bool forget(int first_grid_row, int last_grid_row);
  // One report of the worker; reports about rows outside the current run are
  // ignored. True when a mark changed.
  bool apply(const RowOutcome& outcome);
  // The run ended before its last row: a row still running is interrupted (from
  // its first action), waiting rows were not reached.
  void end_early();

  RowState state(int grid_row) const;
  // The error text of a failed row, empty otherwise.
  const std::string& error(int grid_row) const;
  // Where an interrupted row goes on: the first action it did not send.
  std::optional<ActionPoint> resume_point(int grid_row) const;
  std::optional<int> running_row() const;
  // The latest run's grid rows, in run order.
  const std::vector<int>& run_rows() const { return order_; }
  // No row has a mark.
  bool empty() const;

  // The rows that runs so far did not complete, interrupted or not reached, in
  // grid order (the order every run takes them in). Empty while a run goes on.
  std::vector<int> resume_rows() const;
  // The interrupted rows among them that sent some actions, with where each goes on.
  RowStarts resume_starts() const;
  // The failed rows, in grid order.
  std::vector<int> failed_rows() const;
  // Where a row that failed half entered goes on: the first action it did not send.
  std::optional<ActionPoint> failed_point(int grid_row) const;
  // The failed rows that failed half entered, with where each goes on.
  RowStarts failed_starts() const;

 private:
  RowState& slot(int grid_row);
  bool in_run(int grid_row) const;

  std::vector<RowState> states_;  // by grid row number
  std::vector<char> in_run_;      // by grid row number: part of the current run
  std::unordered_map<int, std::string> errors_;
  std::unordered_map<int, ActionPoint> points_;
  std::vector<int> order_;
  int running_ = 0;  // grid row number, 0 = none
};

// The given grid rows (numbers from 1, in run order) of a grid's texts (row by
// row, from grid row 1): a run's rows as the sheet holds them. Rows past the
// grid's end are left out.
RowData rows_of(const std::vector<std::vector<std::string>>& grid, const std::vector<int>& grid_rows);

// Display row numbers as a short text: consecutive numbers joined as "5~9", groups
// separated by ", "; after `max_groups` groups the rest shows as " 외 {n}행".
std::string row_ranges_text(std::vector<int> display_rows, std::size_t max_groups = 8);

// Which rows a run over chosen rows takes.
enum class RowScope {
  resume,    // the rest of a stopped run
  failed,    // the failed rows of the latest run
  selected,  // the rows selected in the row index
};

// An interrupted row that goes on from an action: its display row number and the
// action.
using PartialRow = std::pair<int, ActionPoint>;

// Where a partly entered row goes on, as the question names it: "B열" or
// "B열 3번째 반복" (repetitions count from 1 here).
std::string action_point_text(const ActionPoint& point);

// The confirmation of a run over chosen rows (display row numbers in run order):
// a head that names the rows, then the same column list and notes as the default
// confirmation. For the rest of a stopped run and for the failed rows, `partial`
// names the rows that go on from an action (in the plan about to run) and how far
// they were entered.
std::string row_scope_confirmation_text(RowScope scope, const std::vector<PlanEntry>& plan,
                                        const std::vector<int>& display_rows,
                                        const std::vector<PartialRow>& partial = {});

// The answers of the question about a stopped run that partly entered rows: go on
// from the actions, or run those rows again from their first column.
std::vector<std::string> partial_resume_answers(const std::vector<PartialRow>& partial);

}  // namespace zendri::automation
