// Row outcome marks: each data row's index cell shows what became of the row in
// the latest run (waiting, running, done, failed with its error as the tooltip,
// skipped, interrupted, not reached). The running row is kept in view unless the
// user has scrolled away from it. The marks go when a run over the whole sheet
// starts, when the sheet changes shape, and for the rows a paste, or an undo or
// redo, writes into; editing a cell keeps them (a value fixed before a rerun).
// Never saved.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/automation/run_outcomes.hpp"
#include "app/ui/grid/sheet_header.hpp"

namespace zendri::ui {

class SheetGrid;

class RunOutcomeMarks : public QObject, public SectionMarks {
  Q_OBJECT

 public:
  // Attaches to the grid's row index; lives as long as it.
  explicit RunOutcomeMarks(SheetGrid* sheet);
  ~RunOutcomeMarks() override;

  const automation::RunOutcomes& outcomes() const { return outcomes_; }

  // A run over these grid rows (numbers from 1) starts: they wait; the other
  // marks go, or stay for a run over chosen rows (`keep_others`). Rows going on
  // from a point (`starts`) keep it until the run sends more of them.
  void start(const std::vector<int>& grid_rows, bool keep_others = false, const automation::RowStarts& starts = {});
  void apply(const automation::RowOutcome& outcome);
  // The run ended before its last row.
  void end_early();
  void clear();
  // The data of grid rows first..last was replaced: their marks go.
  void forget(int first_grid_row, int last_grid_row);
  // While an undo or redo goes on, every row whose texts change loses its marks
  // (the owner of the history says when one begins and ends).
  void set_replaying(bool replaying);

  // A row whose last action may or may not have reached the target (a run cut
  // off by a crash): its tooltip says "확인 필요" until its mark changes.
  void mark_for_check(int grid_row);
  bool needs_check(int grid_row) const { return check_rows_.count(grid_row) != 0; }

  std::optional<SectionMark> section_mark(int section) const override;
  // The tooltip of a marked row; empty for an unmarked one. A failed row with a
  // picture (`picture_source` gives its file, or "") shows it, small, under its error.
  QString tooltip(int grid_row) const;
  void set_picture_source(std::function<QString(int grid_row)> source) { picture_source_ = std::move(source); }

 signals:
  // The marks changed in a way that changes what can be run again.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void update_row(int grid_row);
  void update_all();
  void follow(int grid_row);
  bool row_in_view(int index) const;

  QPointer<SheetGrid> sheet_;
  automation::RunOutcomes outcomes_;
  std::set<int> check_rows_;
  bool replaying_ = false;
  std::function<QString(int grid_row)> picture_source_;
  bool followed_once_ = false;
  int followed_index_ = -1;  // grid index of the last running row
};

}  // namespace zendri::ui
