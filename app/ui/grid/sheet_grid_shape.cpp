// Row and column insertion, deletion and moves of the grid.
#include <QHeaderView>
#include <QSignalBlocker>

#include <algorithm>

#include "app/ui/grid/sheet_commands.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_style.hpp"

namespace zendri::ui {

namespace {

// Returns exactly count sizes. Missing, zero and negative entries take the fallback: {30, 0} with
// a count of 3 gives {30, fallback, fallback}. Surplus entries are ignored, and a negative count
// gives an empty list.
std::vector<int> sizes_or_default(const std::vector<int>& given, int count, int fallback) {
  std::vector<int> out(static_cast<size_t>(std::max(0, count)), fallback);
  for (size_t i = 0; i < out.size() && i < given.size(); ++i) {
    if (given[i] > 0) out[i] = given[i];
  }
  return out;
}

// The order after moving `moving` (ascending, unique) before position target.
std::vector<int> move_order(int total, const std::vector<int>& moving, int target, int* first) {
  std::vector<int> rest;
  rest.reserve(static_cast<size_t>(total));
  std::vector<bool> is_moving(static_cast<size_t>(total), false);
  for (int m : moving) is_moving[static_cast<size_t>(m)] = true;
  int before_target = 0;
  for (int i = 0; i < total; ++i) {
    if (is_moving[static_cast<size_t>(i)]) {
      if (i < target) ++before_target;
    } else {
      rest.push_back(i);
    }
  }
  // The target counts positions in the old order, so the moving items ahead of it are subtracted.
  // With 5 items, moving {1, 2} before 4, rest is {0, 3, 4} and at is 4 - 2 = 2, which gives the
  // order {0, 3, 1, 2, 4}.
  const int at = std::clamp(target - before_target, 0, static_cast<int>(rest.size()));
  *first = at;
  std::vector<int> order(rest.begin(), rest.begin() + at);
  order.insert(order.end(), moving.begin(), moving.end());
  order.insert(order.end(), rest.begin() + at, rest.end());
  return order;
}

}  // namespace

// An index equal to the row count is valid and appends. The public calls here only check their
// arguments and push a command; the raw_ methods further down change the model.
bool SheetGrid::insert_rows(int index, int count, const std::vector<int>& heights) {
  if (count < 1 || index < 0 || index > row_count()) return false;
  history_->push(std::make_unique<InsertCommand>(this, Qt::Vertical, index, count,
                                      sizes_or_default(heights, count, sheet_style::DEFAULT_ROW_HEIGHT)));
  return true;
}

bool SheetGrid::delete_rows(int index, int count) {
  if (count < 1 || index < 0 || index >= row_count()) return false;
  // A count that runs past the end is shortened rather than refused: 5 rows from index 8 of 10
  // deletes 2.
  count = std::min(count, row_count() - index);
  history_->push(std::make_unique<RemoveCommand>(this, Qt::Vertical, index, count));
  return true;
}

bool SheetGrid::insert_columns(int index, int count, const std::vector<int>& widths) {
  if (count < 1 || index < 0 || index > column_count()) return false;
  history_->push(std::make_unique<InsertCommand>(this, Qt::Horizontal, index, count,
                                      sizes_or_default(widths, count, sheet_style::DEFAULT_COLUMN_WIDTH)));
  return true;
}

bool SheetGrid::delete_columns(int index, int count) {
  // Unlike insertion, an index equal to the column count is refused, because there is no column
  // there to delete.
  if (count < 1 || index < 0 || index >= column_count()) return false;
  count = std::min(count, column_count() - index);
  history_->push(std::make_unique<RemoveCommand>(this, Qt::Horizontal, index, count));
  return true;
}

// Accepts rows in any order and with duplicates. Rows outside the sheet are dropped and the rest
// still deleted, whereas move_rows refuses the whole call for one bad row.
bool SheetGrid::delete_row_set(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::erase_if(rows, [this](int r) { return r < 0 || r >= row_count(); });
  if (rows.empty()) return false;
  history_->push(std::make_unique<RemoveRowSetCommand>(this, std::move(rows)));
  return true;
}

// Sorting and removing duplicates first is what move_order relies on. The resulting order lists,
// for each new position, the old row that goes there.
bool SheetGrid::move_rows(std::vector<int> rows, int target) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty() || rows.front() < 0 || rows.back() >= row_count()) return false;
  int first = 0;
  std::vector<int> order = move_order(row_count(), rows, std::clamp(target, 0, row_count()), &first);
  bool identity = true;
  for (size_t i = 0; i < order.size() && identity; ++i) identity = order[i] == static_cast<int>(i);
  // Dropping a block onto itself changes nothing and must not become an undo step. Moving rows {2,
  // 3} to target 2, 3 or 4 gives the old order in each case.
  if (identity) return false;
  history_->begin_macro("행 이동");
  history_->push(std::make_unique<MoveCommand>(this, Qt::Vertical, order, first, static_cast<int>(rows.size())));
  // Emitted before the macro ends, so commands that a directly connected slot pushes in response
  // are grouped with the move and undone with it.
  emit reordered(Qt::Vertical, order);
  history_->end_macro();
  return true;
}

// Works as move_rows does, on the horizontal axis; false means the columns were invalid or already
// in place.
bool SheetGrid::move_columns(std::vector<int> columns, int target) {
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  if (columns.empty() || columns.front() < 0 || columns.back() >= column_count()) return false;
  int first = 0;
  std::vector<int> order = move_order(column_count(), columns, std::clamp(target, 0, column_count()), &first);
  bool identity = true;
  for (size_t i = 0; i < order.size() && identity; ++i) identity = order[i] == static_cast<int>(i);
  if (identity) return false;
  history_->begin_macro("열 이동");
  history_->push(std::make_unique<MoveCommand>(this, Qt::Horizontal, order, first, static_cast<int>(columns.size())));
  emit reordered(Qt::Horizontal, order);
  history_->end_macro();
  return true;
}

void SheetGrid::on_header_move(Qt::Orientation orientation, const std::vector<int>& sections, int target) {
  if (sections.empty()) return;
  const int count = static_cast<int>(sections.size());
  int before = 0;
  for (int s : sections) before += s < target ? 1 : 0;
  // Repeats the calculation in move_order to tell listeners where the block now starts: sections
  // {1, 2} with target 4 give 4 - 2 = 2. The signal goes out only if the move really took place.
  const int first = target - before;
  if (orientation == Qt::Vertical) {
    if (move_rows(sections, target)) emit rows_moved(first, count);
  } else {
    if (move_columns(sections, target)) emit columns_moved(first, count);
  }
}

// Changes the model directly and records nothing in the history. The model grows first, because
// sizes can only be set on sections that exist; the alignments are then shifted by the same index
// and count to stay in step with the rows.
void SheetGrid::raw_insert_rows(int index, SheetRows rows, const std::vector<int>& heights) {
  const int count = static_cast<int>(rows.size());
  if (count == 0) return;
  index = std::clamp(index, 0, row_count());
  // A counter rather than a flag, so nested changes can raise and lower it without ending an outer
  // one early.
  ++programmatic_resize_;
  model_->insert_rows(index, std::move(rows));
  --programmatic_resize_;
  set_sizes(Qt::Vertical, sizes_or_default(heights, count, sheet_style::DEFAULT_ROW_HEIGHT), index);
  model_->alignments().insert_rows(index, count);
  emit_shape_changed();
}

// Returns the removed rows and, if heights is given, their heights, which is what a later
// reinsertion needs. An invalid range returns nothing and leaves heights untouched.
SheetRows SheetGrid::raw_remove_rows(int index, int count, std::vector<int>* heights) {
  if (index < 0 || index >= row_count() || count <= 0) return {};
  count = std::min(count, row_count() - index);
  if (heights != nullptr) {
    heights->clear();
    // Heights must be read before the model drops the rows, since their header sections disappear
    // with them.
    for (int i = index; i < index + count; ++i) heights->push_back(rowHeight(i));
  }
  ++programmatic_resize_;
  SheetRows removed = model_->remove_rows(index, count);
  --programmatic_resize_;
  model_->alignments().delete_rows(index, count);
  sync_geometry_after_raw_resize();
  emit_shape_changed();
  return removed;
}

// Removes several runs with one geometry update and one shape signal at the end. Both output lists
// are required and line up with runs by index; a skipped run keeps an empty entry.
void SheetGrid::raw_remove_row_runs(const std::vector<std::pair<int, int>>& runs, std::vector<SheetRows>* texts,
                                    std::vector<std::vector<int>>* heights) {
  texts->assign(runs.size(), {});
  heights->assign(runs.size(), {});
  ++programmatic_resize_;
  // Goes from the last run to the first, so with ascending runs the earlier indexes stay valid.
  // For runs at 1 (2 rows) and 5 (1 row), removing row 5 first leaves rows 1 and 2 in place; the
  // other way round, row 5 would already have become row 3.
  for (size_t i = runs.size(); i-- > 0;) {
    const auto [first, wanted] = runs[i];
    if (first < 0 || first >= row_count() || wanted <= 0) continue;
    const int count = std::min(wanted, row_count() - first);
    for (int r = first; r < first + count; ++r) (*heights)[i].push_back(rowHeight(r));
    (*texts)[i] = model_->remove_rows(first, count);
    model_->alignments().delete_rows(first, count);
  }
  --programmatic_resize_;
  sync_geometry_after_raw_resize();
  emit_shape_changed();
}

// The reverse of raw_remove_row_runs, so it works from first to last: each index refers to the
// sheet with the earlier runs already back. Runs must therefore be in ascending order.
void SheetGrid::raw_insert_row_runs(std::vector<RowRun> runs) {
  QHeaderView* header = verticalHeader();
  ++programmatic_resize_;
  {
    // Silences the header's resize signal for each single row. The blocker's scope ends before the
    // geometry sync below, so signals work again by then.
    const QSignalBlocker block(header);
    for (RowRun& run : runs) {
      // The count is taken before the texts are moved into the model, after which run.texts can no
      // longer be relied on.
      const int count = static_cast<int>(run.texts.size());
      if (count == 0) continue;
      const int index = std::clamp(run.first, 0, row_count());
      model_->insert_rows(index, std::move(run.texts));
      const std::vector<int> heights = sizes_or_default(run.heights, count, sheet_style::DEFAULT_ROW_HEIGHT);
      for (int k = 0; k < count; ++k) {
        header->resizeSection(index + k, std::max(sheet_style::MIN_SECTION_SIZE, heights[static_cast<size_t>(k)]));
      }
      model_->alignments().insert_rows(index, count);
    }
  }
  --programmatic_resize_;
  sync_geometry_after_raw_resize();
  emit_shape_changed();
}

void SheetGrid::raw_insert_columns(int index, int count, const SheetRows& texts_by_row,
                                   const std::vector<int>& widths) {
  if (count <= 0) return;
  index = std::clamp(index, 0, column_count());
  ++programmatic_resize_;
  model_->insert_columns(index, count, texts_by_row);
  --programmatic_resize_;
  set_sizes(Qt::Horizontal, sizes_or_default(widths, count, sheet_style::DEFAULT_COLUMN_WIDTH), index);
  model_->alignments().insert_columns(index, count);
  emit_shape_changed();
}

// Column counterpart of raw_remove_rows, with the widths likewise saved before the sections
// vanish.
SheetRows SheetGrid::raw_remove_columns(int index, int count, std::vector<int>* widths) {
  if (index < 0 || index >= column_count() || count <= 0) return {};
  count = std::min(count, column_count() - index);
  if (widths != nullptr) {
    widths->clear();
    for (int i = index; i < index + count; ++i) widths->push_back(columnWidth(i));
  }
  ++programmatic_resize_;
  SheetRows removed = model_->remove_columns(index, count);
  --programmatic_resize_;
  model_->alignments().delete_columns(index, count);
  sync_geometry_after_raw_resize();
  emit_shape_changed();
  return removed;
}

// order[i] is the old row that ends up at position i, so heights {20, 30, 40} with order {2, 0, 1}
// become {40, 20, 30}. An order of the wrong length is ignored.
void SheetGrid::raw_permute_rows(const std::vector<int>& order) {
  if (order.size() != static_cast<size_t>(row_count())) return;
  // Taken before the permutation and applied after it, so each height follows its row's content.
  const std::vector<int> old = row_heights();
  std::vector<int> heights(order.size());
  for (size_t i = 0; i < order.size(); ++i) heights[i] = old[static_cast<size_t>(order[i])];
  model_->permute_rows(order);
  set_sizes(Qt::Vertical, heights);
}

void SheetGrid::raw_permute_columns(const std::vector<int>& order) {
  if (order.size() != static_cast<size_t>(column_count())) return;
  const std::vector<int> old = column_widths();
  std::vector<int> widths(order.size());
  for (size_t i = 0; i < order.size(); ++i) widths[i] = old[static_cast<size_t>(order[i])];
  model_->permute_columns(order);
  set_sizes(Qt::Horizontal, widths);
}

}  // namespace zendri::ui
