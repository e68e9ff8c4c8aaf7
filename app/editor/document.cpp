#include "app/editor/document.hpp"

#include <algorithm>

namespace zendri::editor {

using profiles::ColumnConfig;

bool is_alignment_name(std::string_view value) {
  return value == ALIGN_LEFT || value == ALIGN_CENTER || value == ALIGN_RIGHT;
}

std::string_view refusal_message(ShapeRefusal refusal) {
  switch (refusal) {
    case ShapeRefusal::keep_one_column: return "최소 1개의 열은 유지해야 합니다.";
    case ShapeRefusal::note_row: return "첫 번째 행(비고)은 삭제할 수 없습니다.";
    case ShapeRefusal::keep_one_row: return "최소 1개의 행은 유지해야 합니다.";
    case ShapeRefusal::none:
    case ShapeRefusal::empty_count: break;
  }
  return "";
}

std::vector<std::pair<int, int>> consecutive_runs(std::vector<int> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  std::vector<std::pair<int, int>> runs;
  for (int i : indices) {
    if (!runs.empty() && runs.back().second + 1 == i) {
      runs.back().second = i;
    } else {
      runs.emplace_back(i, i);
    }
  }
  return runs;
}

std::string row_label(int grid_row_number) {
  if (grid_row_number == 1) return "비고";
  return std::to_string(grid_row_number - 1) + "번";
}

// ---------------------------------------------------------------------------
// Alignment maps

void Alignments::clear() {
  cell_alignments.clear();
  row_alignments.clear();
  column_alignments.clear();
}

namespace {

// Renumbers keys: those in [index, index + removed) go, those from index + removed
// on move by delta. Built into a new map so no entry moves twice.
template <typename Map, typename KeyOf, typename Rekey>
Map shifted(const Map& in, int index, int removed, int delta, KeyOf key_of, Rekey rekey) {
  Map out;
  for (const auto& [k, v] : in) {
    const int i = key_of(k);
    if (i < index) {
      out.emplace_hint(out.end(), k, v);
    } else if (i >= index + removed) {
      out.emplace(rekey(k, i + delta), v);
    }
  }
  return out;
}

int same(int k) { return k; }
int renumber(int, int n) { return n; }
int row_of(const CellKey& k) { return k.first; }
int column_of(const CellKey& k) { return k.second; }
CellKey with_row(const CellKey& k, int n) { return {n, k.second}; }
CellKey with_column(const CellKey& k, int n) { return {k.first, n}; }

// For a permutation order (order[i] = old index at i), the new index of each old
// index; empty when order is not a permutation of 0..size-1.
std::vector<int> inverse_of(const std::vector<int>& order, int size) {
  if (static_cast<int>(order.size()) != size) return {};
  std::vector<int> inverse(order.size(), -1);
  for (size_t i = 0; i < order.size(); ++i) {
    const int old = order[i];
    if (old < 0 || old >= size || inverse[static_cast<size_t>(old)] != -1) return {};
    inverse[static_cast<size_t>(old)] = static_cast<int>(i);
  }
  return inverse;
}

// Keys inside [0, size) take their new index; keys outside stay.
template <typename Map, typename KeyOf, typename Rekey>
Map permuted(const Map& in, const std::vector<int>& inverse, KeyOf key_of, Rekey rekey) {
  Map out;
  const int size = static_cast<int>(inverse.size());
  for (const auto& [k, v] : in) {
    const int i = key_of(k);
    if (i >= 0 && i < size) {
      out.emplace(rekey(k, inverse[static_cast<size_t>(i)]), v);
    } else {
      out.emplace(k, v);
    }
  }
  return out;
}

// Deleting a set of indices at once: an index that goes is dropped, every other one
// moves down by the number of deleted indices below it.
template <typename Map, typename KeyOf, typename Rekey>
Map without_set(const Map& in, const std::vector<int>& sorted_unique, KeyOf key_of, Rekey rekey) {
  Map out;
  for (const auto& [k, v] : in) {
    const int i = key_of(k);
    const auto below = std::lower_bound(sorted_unique.begin(), sorted_unique.end(), i);
    if (below != sorted_unique.end() && *below == i) continue;
    const int shift = static_cast<int>(below - sorted_unique.begin());
    out.emplace(rekey(k, i - shift), v);
  }
  return out;
}

}  // namespace

void Alignments::insert_rows(int index, int count) {
  if (count <= 0) return;
  row_alignments = shifted(row_alignments, index, 0, count, same, renumber);
  cell_alignments = shifted(cell_alignments, index, 0, count, row_of, with_row);
}

void Alignments::delete_rows(int index, int count) {
  if (count <= 0) return;
  row_alignments = shifted(row_alignments, index, count, -count, same, renumber);
  cell_alignments = shifted(cell_alignments, index, count, -count, row_of, with_row);
}

void Alignments::insert_columns(int index, int count) {
  if (count <= 0) return;
  column_alignments = shifted(column_alignments, index, 0, count, same, renumber);
  cell_alignments = shifted(cell_alignments, index, 0, count, column_of, with_column);
}

void Alignments::delete_columns(int index, int count) {
  if (count <= 0) return;
  column_alignments = shifted(column_alignments, index, count, -count, same, renumber);
  cell_alignments = shifted(cell_alignments, index, count, -count, column_of, with_column);
}

void Alignments::insert_row_set(const std::vector<int>& indices) {
  if (indices.empty()) return;
  // The k-th inserted index (from 0) stands before what was old index
  // indices[k] - k; an old index moves down by the number of those at or below it.
  std::vector<int> bounds;
  bounds.reserve(indices.size());
  for (size_t k = 0; k < indices.size(); ++k) bounds.push_back(indices[k] - static_cast<int>(k));
  const auto moved = [&bounds](int old) {
    return old + static_cast<int>(std::upper_bound(bounds.begin(), bounds.end(), old) - bounds.begin());
  };
  std::map<int, std::string> rows;
  for (const auto& [k, v] : row_alignments) rows.emplace_hint(rows.end(), moved(k), v);
  row_alignments = std::move(rows);
  std::map<CellKey, std::string> cells;
  for (const auto& [k, v] : cell_alignments) cells.emplace(CellKey{moved(k.first), k.second}, v);
  cell_alignments = std::move(cells);
}

void Alignments::delete_row_set(const std::vector<int>& indices) {
  std::vector<int> sorted = indices;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.empty()) return;
  row_alignments = without_set(row_alignments, sorted, same, renumber);
  cell_alignments = without_set(cell_alignments, sorted, row_of, with_row);
}

void Alignments::permute_rows(const std::vector<int>& order) {
  std::vector<int> inverse = inverse_of(order, static_cast<int>(order.size()));
  if (inverse.empty()) return;
  row_alignments = permuted(row_alignments, inverse, same, renumber);
  cell_alignments = permuted(cell_alignments, inverse, row_of, with_row);
}

void Alignments::permute_columns(const std::vector<int>& order) {
  std::vector<int> inverse = inverse_of(order, static_cast<int>(order.size()));
  if (inverse.empty()) return;
  column_alignments = permuted(column_alignments, inverse, same, renumber);
  cell_alignments = permuted(cell_alignments, inverse, column_of, with_column);
}

// ---------------------------------------------------------------------------
// The document

EditorDocument::EditorDocument(int rows, int columns)
    : max_rows_(std::max(1, rows)), max_cols_(std::max(1, columns)) {
  for (int c = 1; c <= max_cols_; ++c) {
    configs_[c];
    column_widths_[c] = DEFAULT_COLUMN_WIDTH;
  }
  for (int r = 1; r <= max_rows_; ++r) row_heights_[r] = DEFAULT_ROW_HEIGHT;
}

ColumnConfig EditorDocument::column(int column) const {
  const ColumnConfig* config = configs_.find(column);
  return config != nullptr ? *config : ColumnConfig{};
}

std::optional<ColumnConfig> EditorDocument::record(int column) const {
  const ColumnConfig* config = configs_.find(column);
  return config != nullptr ? std::optional<ColumnConfig>(*config) : std::nullopt;
}

void EditorDocument::put_record(int column, const std::optional<ColumnConfig>& config) {
  if (config) {
    configs_.insert_or_assign(column, *config);
  } else {
    configs_.erase(column);
  }
}

void EditorDocument::reset_column_settings() {
  for (int c = 1; c <= max_cols_; ++c) configs_.insert_or_assign(c, ColumnConfig{});
}

void EditorDocument::clear_coordinates_and_events() {
  for (int c = 1; c <= max_cols_; ++c) {
    ColumnConfig& config = configs_[c];
    config.coordinates.clear();
    config.window.reset();
    config.event.clear();
    config.screen_patch.clear();  // taken around the position, it goes with it
    config.screen_patch_mask.clear();
  }
}

int EditorDocument::column_width(int column) const {
  const auto it = column_widths_.find(column);
  return it != column_widths_.end() ? it->second : DEFAULT_COLUMN_WIDTH;
}

int EditorDocument::row_height(int row) const {
  const auto it = row_heights_.find(row);
  return it != row_heights_.end() ? it->second : DEFAULT_ROW_HEIGHT;
}

void EditorDocument::set_column_width(int column, int width) { column_widths_[column] = width; }
void EditorDocument::set_row_height(int row, int height) { row_heights_[row] = height; }

std::vector<int> EditorDocument::column_width_list() const {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(max_cols_));
  for (int c = 1; c <= max_cols_; ++c) out.push_back(column_width(c));
  return out;
}

std::vector<int> EditorDocument::row_height_list() const {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(max_rows_));
  auto it = row_heights_.begin();
  for (int r = 1; r <= max_rows_; ++r) {
    while (it != row_heights_.end() && it->first < r) ++it;
    out.push_back(it != row_heights_.end() && it->first == r ? it->second : DEFAULT_ROW_HEIGHT);
  }
  return out;
}

void EditorDocument::take_column_widths(const std::vector<int>& widths) {
  for (size_t k = 0; k < widths.size(); ++k) column_widths_[static_cast<int>(k) + 1] = widths[k];
}

void EditorDocument::take_row_heights(const std::vector<int>& heights) {
  auto hint = row_heights_.begin();
  for (size_t k = 0; k < heights.size(); ++k) {
    hint = row_heights_.insert_or_assign(hint, static_cast<int>(k) + 1, heights[k]);
  }
}

void EditorDocument::reset_sizes() {
  column_widths_.clear();
  row_heights_.clear();
  for (int c = 1; c <= max_cols_; ++c) column_widths_.emplace_hint(column_widths_.end(), c, DEFAULT_COLUMN_WIDTH);
  for (int r = 1; r <= max_rows_; ++r) row_heights_.emplace_hint(row_heights_.end(), r, DEFAULT_ROW_HEIGHT);
}

void EditorDocument::set_cell_alignment(int row, int column, std::string align) {
  alignments_.cell_alignments[{row, column}] = std::move(align);
}
void EditorDocument::set_row_alignment(int row, std::string align) {
  alignments_.row_alignments[row] = std::move(align);
}
void EditorDocument::set_column_alignment(int column, std::string align) {
  alignments_.column_alignments[column] = std::move(align);
}
void EditorDocument::clear_alignments() { alignments_.clear(); }
void EditorDocument::replace_alignments(Alignments alignments) { alignments_ = std::move(alignments); }

// ---------------------------------------------------------------------------
// Planning

ShapeSpan EditorDocument::plan_column_insert(int position, int count) const {
  if (count < 1) return {0, 0, ShapeRefusal::empty_count};
  return {std::clamp(position, 1, max_cols_ + 1), count, ShapeRefusal::none};
}

ShapeSpan EditorDocument::plan_column_delete(int first, int count) const {
  if (count < 1) return {0, 0, ShapeRefusal::empty_count};
  if (max_cols_ <= 1) return {0, 0, ShapeRefusal::keep_one_column};
  const int p = std::clamp(first, 1, max_cols_);
  const int n = std::min(count, max_cols_ - p + 1);
  if (max_cols_ - n < 1) return {p, n, ShapeRefusal::keep_one_column};
  return {p, n, ShapeRefusal::none};
}

ShapeSpan EditorDocument::plan_row_insert(int position, int count) const {
  if (count < 1) return {0, 0, ShapeRefusal::empty_count};
  return {std::clamp(position, 2, max_rows_ + 1), count, ShapeRefusal::none};
}

ShapeSpan EditorDocument::plan_row_delete(int first, int count) const {
  if (count < 1) return {0, 0, ShapeRefusal::empty_count};
  if (first == 1) return {0, 0, ShapeRefusal::note_row};
  if (max_rows_ <= 1) return {0, 0, ShapeRefusal::keep_one_row};
  const int p = std::clamp(first, 2, max_rows_);
  return {p, std::min(count, max_rows_ - p + 1), ShapeRefusal::none};
}

// ---------------------------------------------------------------------------
// Shape operations

ShapeSpan EditorDocument::insert_columns(int position, int count) {
  const ShapeSpan span = plan_column_insert(position, count);
  if (!span.ok()) return span;
  const int m = max_cols_;
  const int p = span.first;
  const int n = span.count;
  // From the right end down, so nothing is overwritten before it has moved.
  for (int c = m; c >= p; --c) {
    const ColumnConfig* config = configs_.find(c);
    configs_.insert_or_assign(c + n, config != nullptr ? *config : ColumnConfig{});
    column_widths_[c + n] = column_width(c);
  }
  for (int c = p; c < p + n; ++c) {
    configs_.insert_or_assign(c, ColumnConfig{});
    column_widths_[c] = DEFAULT_COLUMN_WIDTH;
  }
  max_cols_ = m + n;
  alignments_.insert_columns(p - 1, n);
  return span;
}

ShapeSpan EditorDocument::delete_columns(int first, int count) {
  const ShapeSpan span = plan_column_delete(first, count);
  if (!span.ok()) return span;
  const int m = max_cols_;
  const int p = span.first;
  const int n = span.count;
  std::vector<std::pair<int, ColumnConfig>> kept;
  std::map<int, int> widths;
  kept.reserve(static_cast<size_t>(m - n));
  for (int c = 1; c <= m; ++c) {
    if (c >= p && c < p + n) continue;
    const int target = c > p + n - 1 ? c - n : c;
    const ColumnConfig* config = configs_.find(c);
    kept.emplace_back(target, config != nullptr ? *config : ColumnConfig{});
    widths[target] = column_width(c);
  }
  configs_.clear();
  for (auto& [c, config] : kept) configs_.insert_or_assign(c, config);
  for (int c = 1; c <= m - n; ++c) widths.try_emplace(c, DEFAULT_COLUMN_WIDTH);
  column_widths_ = std::move(widths);
  max_cols_ = m - n;
  alignments_.delete_columns(p - 1, n);
  return span;
}

ShapeSpan EditorDocument::insert_rows(int position, int count) {
  const ShapeSpan span = plan_row_insert(position, count);
  if (!span.ok()) return span;
  const int m = max_rows_;
  const int p = span.first;
  const int n = span.count;
  // Entries from p on are rebuilt; those before p stay as they are.
  std::map<int, int> moved;
  for (int r = p; r <= m; ++r) moved.emplace_hint(moved.end(), r + n, row_height(r));
  row_heights_.erase(row_heights_.lower_bound(p), row_heights_.upper_bound(m));
  for (int r = p; r < p + n; ++r) row_heights_[r] = DEFAULT_ROW_HEIGHT;
  for (const auto& [r, h] : moved) row_heights_.insert_or_assign(r, h);
  max_rows_ = m + n;
  alignments_.insert_rows(p - 1, n);
  return span;
}

ShapeSpan EditorDocument::delete_rows(int first, int count) {
  const ShapeSpan span = plan_row_delete(first, count);
  if (!span.ok()) return span;
  std::vector<int> numbers;
  for (int r = span.first; r < span.first + span.count; ++r) numbers.push_back(r);
  delete_row_set(numbers);
  return span;
}

int EditorDocument::delete_row_set(const std::vector<int>& grid_row_numbers) {
  std::vector<int> rows;
  for (int r : grid_row_numbers)
    if (r >= 2 && r <= max_rows_) rows.push_back(r);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) return 0;
  const int m = max_rows_;
  const int k = static_cast<int>(rows.size());
  const int lowest = rows.front();
  // Rows from the lowest deleted one on take the height of the row that now stands
  // there (missing: the default); the last k entries of the old grid go. Entries
  // beyond the old grid, if any, are left alone, as single deletions leave them.
  std::map<int, int> tail;
  int target = lowest;
  auto next_deleted = rows.begin();
  for (int r = lowest; r <= m; ++r) {
    if (next_deleted != rows.end() && *next_deleted == r) {
      ++next_deleted;
      continue;
    }
    tail.emplace_hint(tail.end(), target++, row_height(r));
  }
  row_heights_.erase(row_heights_.lower_bound(lowest), row_heights_.upper_bound(m));
  for (const auto& [r, h] : tail) row_heights_.emplace(r, h);
  max_rows_ = m - k;
  std::vector<int> indices;
  indices.reserve(rows.size());
  for (int r : rows) indices.push_back(r - 1);
  alignments_.delete_row_set(indices);
  return k;
}

void EditorDocument::insert_row_set(const std::vector<int>& grid_row_numbers) {
  std::vector<int> rows;
  for (int r : grid_row_numbers)
    if (r >= 2) rows.push_back(r);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) return;
  const int m = max_rows_;
  const int k = static_cast<int>(rows.size());
  // Rows past the new end would leave holes: they go at the end instead.
  for (int i = 0; i < k; ++i) rows[static_cast<size_t>(i)] = std::min(rows[static_cast<size_t>(i)], m + 1 + i);
  const int lowest = rows.front();
  std::map<int, int> tail;
  int old = lowest;
  auto next_new = rows.begin();
  for (int r = lowest; r <= m + k; ++r) {
    if (next_new != rows.end() && *next_new == r) {
      ++next_new;
      tail.emplace_hint(tail.end(), r, DEFAULT_ROW_HEIGHT);
    } else {
      tail.emplace_hint(tail.end(), r, row_height(old++));
    }
  }
  row_heights_.erase(row_heights_.lower_bound(lowest), row_heights_.upper_bound(m));
  for (const auto& [r, h] : tail) row_heights_.insert_or_assign(r, h);
  max_rows_ = m + k;
  std::vector<int> indices;
  indices.reserve(rows.size());
  for (int r : rows) indices.push_back(r - 1);
  alignments_.insert_row_set(indices);
}

void EditorDocument::append_rows(int count) {
  if (count < 1) return;
  for (int r = max_rows_ + 1; r <= max_rows_ + count; ++r) row_heights_[r] = DEFAULT_ROW_HEIGHT;
  max_rows_ += count;
}

void EditorDocument::fit_shape(int rows, int columns) {
  rows = std::max(1, rows);
  columns = std::max(1, columns);
  if (columns > max_cols_) {
    for (int c = max_cols_ + 1; c <= columns; ++c) {
      configs_.insert_or_assign(c, ColumnConfig{});
      column_widths_[c] = DEFAULT_COLUMN_WIDTH;
    }
  } else if (columns < max_cols_) {
    for (int c = columns + 1; c <= max_cols_; ++c) configs_.erase(c);
    column_widths_.erase(column_widths_.upper_bound(columns), column_widths_.end());
    std::erase_if(alignments_.column_alignments, [&](const auto& e) { return e.first >= columns; });
    std::erase_if(alignments_.cell_alignments, [&](const auto& e) { return e.first.second >= columns; });
  }
  max_cols_ = columns;
  if (rows > max_rows_) {
    append_rows(rows - max_rows_);
  } else if (rows < max_rows_) {
    row_heights_.erase(row_heights_.upper_bound(rows), row_heights_.end());
    std::erase_if(alignments_.row_alignments, [&](const auto& e) { return e.first >= rows; });
    std::erase_if(alignments_.cell_alignments, [&](const auto& e) { return e.first.first >= rows; });
    max_rows_ = rows;
  }
}

bool EditorDocument::move_columns(const std::vector<int>& order) {
  if (inverse_of(order, max_cols_).empty()) return false;
  std::vector<ColumnConfig> records;
  std::vector<std::optional<int>> widths;
  records.reserve(order.size());
  widths.reserve(order.size());
  for (int old : order) {
    records.push_back(column(old + 1));
    const auto it = column_widths_.find(old + 1);
    widths.push_back(it != column_widths_.end() ? std::optional<int>(it->second) : std::nullopt);
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const int c = static_cast<int>(i) + 1;
    configs_.insert_or_assign(c, records[i]);
    if (widths[i]) {
      column_widths_[c] = *widths[i];
    } else {
      column_widths_.erase(c);
    }
  }
  alignments_.permute_columns(order);
  return true;
}

bool EditorDocument::move_rows(const std::vector<int>& order) {
  if (inverse_of(order, max_rows_).empty()) return false;
  std::vector<std::optional<int>> heights;
  heights.reserve(order.size());
  for (int old : order) {
    const auto it = row_heights_.find(old + 1);
    heights.push_back(it != row_heights_.end() ? std::optional<int>(it->second) : std::nullopt);
  }
  for (size_t i = 0; i < heights.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    if (heights[i]) {
      row_heights_[r] = *heights[i];
    } else {
      row_heights_.erase(r);
    }
  }
  alignments_.permute_rows(order);
  return true;
}

// ---------------------------------------------------------------------------
// Whole state

EditorState EditorDocument::snapshot() const {
  EditorState state;
  state.max_rows = max_rows_;
  state.max_cols = max_cols_;
  state.columns.reserve(configs_.size());
  for (const auto& [c, config] : configs_) state.columns.emplace_back(c, config);
  state.column_widths = column_widths_;
  state.row_heights = row_heights_;
  state.alignments = alignments_;
  state.start_coordinate = start_coordinate_;
  state.start_event = start_event_;
  state.screen_check_timeout = screen_check_timeout_;
  state.start_window = start_window_;
  state.window_wait_seconds = window_wait_seconds_;
  state.run_pace = run_pace_;
  state.row_check = row_check_;
  state.evidence_mode = evidence_mode_;
  return state;
}

void EditorDocument::restore(const EditorState& state) {
  max_rows_ = state.max_rows;
  max_cols_ = state.max_cols;
  configs_.clear();
  for (const auto& [c, config] : state.columns) configs_.insert_or_assign(c, config);
  column_widths_ = state.column_widths;
  row_heights_ = state.row_heights;
  alignments_ = state.alignments;
  start_coordinate_ = state.start_coordinate;
  start_event_ = state.start_event;
  screen_check_timeout_ = state.screen_check_timeout;
  start_window_ = state.start_window;
  window_wait_seconds_ = state.window_wait_seconds;
  run_pace_ = state.run_pace;
  row_check_ = state.row_check;
  evidence_mode_ = state.evidence_mode;
}

std::size_t EditorDocument::state_cost(const EditorState& state) {
  // Map nodes cost about their value plus four words.
  constexpr std::size_t node = 4 * sizeof(void*);
  std::size_t total = sizeof(state) + state.start_coordinate.capacity() + state.start_event.capacity();
  total += state.columns.capacity() * sizeof(state.columns[0]);
  for (const auto& entry : state.columns) total += entry.second.screen_patch.capacity();
  if (state.row_check.spot) total += state.row_check.spot->patch.capacity() + state.row_check.spot->mask.capacity();
  total += (state.column_widths.size() + state.row_heights.size()) * (node + 2 * sizeof(int));
  for (const auto& [k, v] : state.alignments.cell_alignments) total += node + sizeof(k) + sizeof(v) + v.capacity();
  total += (state.alignments.row_alignments.size() + state.alignments.column_alignments.size()) *
           (node + sizeof(int) + sizeof(std::string));
  return total;
}

DocumentContent content_of(const EditorDocument& document) {
  DocumentContent content;
  content.max_rows = document.max_rows();
  content.max_cols = document.max_cols();
  for (int c = 1; c <= document.max_cols(); ++c) content.records.push_back(document.column(c));
  content.widths = document.column_width_list();
  content.heights = document.row_height_list();
  content.alignments = document.alignments();
  content.start_coordinate = document.start_coordinate();
  content.start_event = document.start_event();
  content.screen_check_timeout = document.screen_check_timeout();
  content.start_window = document.start_window();
  content.window_wait_seconds = document.window_wait_seconds();
  content.run_pace = document.run_pace();
  content.row_check = document.row_check();
  content.evidence_mode = document.evidence_mode();
  return content;
}

}  // namespace zendri::editor
