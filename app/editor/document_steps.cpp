#include "app/editor/document_steps.hpp"

#include <algorithm>

namespace zendri::editor {

using profiles::ColumnConfig;

namespace {

std::size_t record_cost(const std::optional<ColumnConfig>& config) {
  if (!config) return 0;
  return config->event.capacity() + config->coordinates.capacity() + config->mode.capacity();
}

template <typename Map>
std::size_t alignment_entries_cost(const Map& map) {
  std::size_t total = 0;
  for (const auto& [k, v] : map) total += 4 * sizeof(void*) + sizeof(k) + sizeof(v) + v.capacity();
  return total;
}

// Entries of `map` whose index (by key_of) lies in [first, first + count).
template <typename Map, typename KeyOf>
Map entries_in(const Map& map, int first, int count, KeyOf key_of) {
  Map out;
  for (const auto& [k, v] : map) {
    const int i = key_of(k);
    if (i >= first && i < first + count) out.emplace(k, v);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Column records

ColumnRecordsStep::ColumnRecordsStep(EditorDocument& document, std::string label, std::vector<RecordChange> changes)
    : UndoStep(std::move(label)), document_(document), changes_(std::move(changes)) {}

void ColumnRecordsStep::redo() {
  for (const RecordChange& change : changes_) document_.put_record(change.column, change.after);
  mark();
}

void ColumnRecordsStep::undo() {
  for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) document_.put_record(it->column, it->before);
  mark();
}

void ColumnRecordsStep::mark() {
  for (const RecordChange& change : changes_) document_.changes().columns.insert(change.column);
}

std::size_t ColumnRecordsStep::cost() const {
  std::size_t total = sizeof(*this) + changes_.capacity() * sizeof(RecordChange);
  for (const RecordChange& change : changes_) total += record_cost(change.before) + record_cost(change.after);
  return total;
}

RecordsCapture::RecordsCapture(const EditorDocument& document, std::vector<int> columns)
    : max_cols_(document.max_cols()) {
  if (columns.empty()) {
    for (int c = 1; c <= document.max_cols(); ++c) columns.push_back(c);
  }
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  before_.reserve(columns.size());
  for (int c : columns) before_.emplace_back(c, document.record(c));
}

std::unique_ptr<ColumnRecordsStep> RecordsCapture::finish(EditorDocument& document, std::string label) const {
  std::vector<RecordChange> changes;
  for (const auto& [c, before] : before_) {
    std::optional<ColumnConfig> after = document.record(c);
    if (after != before) changes.push_back({c, before, std::move(after)});
  }
  if (changes.empty()) return nullptr;
  return std::make_unique<ColumnRecordsStep>(document, std::move(label), std::move(changes));
}

// ---------------------------------------------------------------------------
// Sizes

SizesStep::SizesStep(EditorDocument& document, std::string label, bool columns, std::vector<SizeChange> changes)
    : UndoStep(std::move(label)), document_(document), columns_(columns), changes_(std::move(changes)) {}

void SizesStep::redo() { apply(true); }
void SizesStep::undo() { apply(false); }

void SizesStep::apply(bool forward) {
  std::map<int, int>& cache = columns_ ? document_.column_width_cache() : document_.row_height_cache();
  for (const SizeChange& change : changes_) {
    const std::optional<int>& value = forward ? change.after : change.before;
    if (value) {
      cache[change.number] = *value;
    } else {
      cache.erase(change.number);
    }
  }
  (columns_ ? document_.changes().widths : document_.changes().heights) = true;
}

std::size_t SizesStep::cost() const { return sizeof(*this) + changes_.capacity() * sizeof(SizeChange); }

std::unique_ptr<SizesStep> sizes_step_to(EditorDocument& document, std::string label, bool columns,
                                         const std::vector<int>& sizes) {
  const std::map<int, int>& cache = columns ? document.column_widths() : document.row_heights();
  const int fallback = columns ? DEFAULT_COLUMN_WIDTH : DEFAULT_ROW_HEIGHT;
  std::vector<SizeChange> changes;
  auto it = cache.begin();
  for (size_t k = 0; k < sizes.size(); ++k) {
    const int number = static_cast<int>(k) + 1;
    while (it != cache.end() && it->first < number) ++it;
    const bool cached = it != cache.end() && it->first == number;
    const int now = cached ? it->second : fallback;
    if (now == sizes[k]) continue;
    changes.push_back({number, cached ? std::optional<int>(now) : std::nullopt, sizes[k]});
  }
  if (changes.empty()) return nullptr;
  return std::make_unique<SizesStep>(document, std::move(label), columns, std::move(changes));
}

// ---------------------------------------------------------------------------
// Alignments

namespace {

std::optional<std::string> alignment_at(const Alignments& maps, const AlignmentChange& change) {
  switch (change.kind) {
    case AlignmentChange::Kind::cell: {
      const auto it = maps.cell_alignments.find(change.key);
      return it != maps.cell_alignments.end() ? std::optional<std::string>(it->second) : std::nullopt;
    }
    case AlignmentChange::Kind::row: {
      const auto it = maps.row_alignments.find(change.key.first);
      return it != maps.row_alignments.end() ? std::optional<std::string>(it->second) : std::nullopt;
    }
    case AlignmentChange::Kind::column: {
      const auto it = maps.column_alignments.find(change.key.first);
      return it != maps.column_alignments.end() ? std::optional<std::string>(it->second) : std::nullopt;
    }
  }
  return std::nullopt;
}

template <typename Map, typename Key>
void put(Map& map, const Key& key, const std::optional<std::string>& value) {
  if (value) {
    map[key] = *value;
  } else {
    map.erase(key);
  }
}

}  // namespace

AlignmentsStep::AlignmentsStep(EditorDocument& document, std::string label, std::vector<AlignmentChange> changes)
    : UndoStep(std::move(label)), document_(document) {
  for (AlignmentChange& change : changes) {
    change.before = alignment_at(document.alignments(), change);
    if (change.before != change.after) changes_.push_back(std::move(change));
  }
}

void AlignmentsStep::redo() { apply(true); }
void AlignmentsStep::undo() { apply(false); }

void AlignmentsStep::apply(bool forward) {
  Alignments& maps = document_.alignment_maps();
  for (const AlignmentChange& change : changes_) {
    const std::optional<std::string>& value = forward ? change.after : change.before;
    switch (change.kind) {
      case AlignmentChange::Kind::cell: put(maps.cell_alignments, change.key, value); break;
      case AlignmentChange::Kind::row: put(maps.row_alignments, change.key.first, value); break;
      case AlignmentChange::Kind::column: put(maps.column_alignments, change.key.first, value); break;
    }
  }
  document_.changes().alignments = true;
}

std::size_t AlignmentsStep::cost() const {
  return sizeof(*this) + changes_.capacity() * sizeof(AlignmentChange);
}

// ---------------------------------------------------------------------------
// Start action

StartActionStep::StartActionStep(EditorDocument& document, std::string label, std::string coordinate,
                                 std::string event)
    : UndoStep(std::move(label)),
      document_(document),
      coordinate_{document.start_coordinate(), std::move(coordinate)},
      event_{document.start_event(), std::move(event)},
      window_{document.start_window(), coordinate_[0] == coordinate_[1] ? document.start_window() : std::nullopt} {}

StartActionStep::StartActionStep(EditorDocument& document, std::string label, std::string coordinate,
                                 std::string event, std::optional<common::WindowBinding> window)
    : UndoStep(std::move(label)),
      document_(document),
      coordinate_{document.start_coordinate(), std::move(coordinate)},
      event_{document.start_event(), std::move(event)},
      window_{document.start_window(), std::move(window)} {}

void StartActionStep::redo() {
  document_.set_start_coordinate(coordinate_[1]);
  document_.set_start_event(event_[1]);
  document_.set_start_window(window_[1]);
  document_.changes().start = true;
}

void StartActionStep::undo() {
  document_.set_start_coordinate(coordinate_[0]);
  document_.set_start_event(event_[0]);
  document_.set_start_window(window_[0]);
  document_.changes().start = true;
}

bool StartActionStep::changes_anything() const {
  return coordinate_[0] != coordinate_[1] || event_[0] != event_[1] || window_[0] != window_[1];
}

WindowWaitStep::WindowWaitStep(EditorDocument& document, std::string label, double seconds)
    : UndoStep(std::move(label)), document_(document), seconds_{document.window_wait_seconds(), seconds} {}

void WindowWaitStep::redo() {
  document_.set_window_wait_seconds(seconds_[1]);
  document_.changes().start = true;
}

void WindowWaitStep::undo() {
  document_.set_window_wait_seconds(seconds_[0]);
  document_.changes().start = true;
}

// ---------------------------------------------------------------------------
// Shape

InsertSpanStep::InsertSpanStep(EditorDocument& document, std::string label, bool columns, int position, int count)
    : UndoStep(std::move(label)),
      document_(document),
      columns_(columns),
      span_(columns ? document.plan_column_insert(position, count) : document.plan_row_insert(position, count)) {}

void InsertSpanStep::redo() {
  if (!span_.ok()) return;
  if (columns_) {
    document_.insert_columns(span_.first, span_.count);
  } else {
    document_.insert_rows(span_.first, span_.count);
  }
  document_.changes().shape = true;
}

void InsertSpanStep::undo() {
  if (!span_.ok()) return;
  if (columns_) {
    document_.delete_columns(span_.first, span_.count);
  } else {
    document_.delete_rows(span_.first, span_.count);
  }
  document_.changes().shape = true;
}

DeleteColumnsStep::DeleteColumnsStep(EditorDocument& document, std::string label, int first, int count)
    : UndoStep(std::move(label)), document_(document), span_(document.plan_column_delete(first, count)) {}

void DeleteColumnsStep::redo() {
  if (!span_.ok()) return;
  const int p = span_.first;
  const int n = span_.count;
  records_.clear();
  widths_.clear();
  for (int c = p; c < p + n; ++c) {
    records_.push_back(document_.record(c));
    const auto it = document_.column_widths().find(c);
    widths_.push_back(it != document_.column_widths().end() ? std::optional<int>(it->second) : std::nullopt);
  }
  const Alignments& maps = document_.alignments();
  column_alignments_ = entries_in(maps.column_alignments, p - 1, n, [](int k) { return k; });
  cell_alignments_ = entries_in(maps.cell_alignments, p - 1, n, [](const CellKey& k) { return k.second; });
  document_.delete_columns(p, n);
  document_.changes().shape = true;
}

void DeleteColumnsStep::undo() {
  if (!span_.ok()) return;
  const int p = span_.first;
  const int n = span_.count;
  document_.insert_columns(p, n);
  for (int k = 0; k < n && k < static_cast<int>(records_.size()); ++k) {
    document_.put_record(p + k, records_[static_cast<size_t>(k)]);
    const std::optional<int>& width = widths_[static_cast<size_t>(k)];
    if (width) {
      document_.set_column_width(p + k, *width);
    } else {
      document_.column_width_cache().erase(p + k);
    }
  }
  Alignments& maps = document_.alignment_maps();
  for (const auto& [k, v] : column_alignments_) maps.column_alignments[k] = v;
  for (const auto& [k, v] : cell_alignments_) maps.cell_alignments[k] = v;
  document_.changes().shape = true;
}

std::size_t DeleteColumnsStep::cost() const {
  std::size_t total = sizeof(*this) + records_.capacity() * sizeof(records_[0]) +
                      widths_.capacity() * sizeof(widths_[0]);
  for (const auto& record : records_) total += record_cost(record);
  return total + alignment_entries_cost(column_alignments_) + alignment_entries_cost(cell_alignments_);
}

DeleteRowsStep::DeleteRowsStep(EditorDocument& document, std::string label, std::vector<int> grid_row_numbers)
    : UndoStep(std::move(label)), document_(document) {
  for (int r : grid_row_numbers)
    if (r >= 2 && r <= document.max_rows()) rows_.push_back(r);
  std::sort(rows_.begin(), rows_.end());
  rows_.erase(std::unique(rows_.begin(), rows_.end()), rows_.end());
}

void DeleteRowsStep::redo() {
  if (rows_.empty()) return;
  heights_.clear();
  heights_.reserve(rows_.size());
  const std::map<int, int>& heights = document_.row_heights();
  for (int r : rows_) {
    const auto it = heights.find(r);
    heights_.push_back(it != heights.end() ? std::optional<int>(it->second) : std::nullopt);
  }
  row_alignments_.clear();
  cell_alignments_.clear();
  const Alignments& maps = document_.alignments();
  const auto deleted = [this](int index) { return std::binary_search(rows_.begin(), rows_.end(), index + 1); };
  for (const auto& [k, v] : maps.row_alignments)
    if (deleted(k)) row_alignments_.emplace(k, v);
  for (const auto& [k, v] : maps.cell_alignments)
    if (deleted(k.first)) cell_alignments_.emplace(k, v);
  document_.delete_row_set(rows_);
  document_.changes().shape = true;
}

void DeleteRowsStep::undo() {
  if (rows_.empty()) return;
  document_.insert_row_set(rows_);
  std::map<int, int>& heights = document_.row_height_cache();
  for (size_t k = 0; k < rows_.size() && k < heights_.size(); ++k) {
    if (heights_[k]) {
      heights[rows_[k]] = *heights_[k];
    } else {
      heights.erase(rows_[k]);
    }
  }
  Alignments& maps = document_.alignment_maps();
  for (const auto& [k, v] : row_alignments_) maps.row_alignments[k] = v;
  for (const auto& [k, v] : cell_alignments_) maps.cell_alignments[k] = v;
  document_.changes().shape = true;
}

std::size_t DeleteRowsStep::cost() const {
  return sizeof(*this) + rows_.capacity() * sizeof(int) + heights_.capacity() * sizeof(heights_[0]) +
         alignment_entries_cost(row_alignments_) + alignment_entries_cost(cell_alignments_);
}

MoveStep::MoveStep(EditorDocument& document, std::string label, bool columns, std::vector<int> order)
    : UndoStep(std::move(label)), document_(document), columns_(columns), order_(std::move(order)) {
  const int size = columns ? document.max_cols() : document.max_rows();
  if (static_cast<int>(order_.size()) != size) return;
  std::vector<int> inverse(order_.size(), -1);
  for (size_t i = 0; i < order_.size(); ++i) {
    const int old = order_[i];
    if (old < 0 || old >= size || inverse[static_cast<size_t>(old)] != -1) return;
    inverse[static_cast<size_t>(old)] = static_cast<int>(i);
  }
  inverse_ = std::move(inverse);
}

void MoveStep::redo() {
  if (!valid()) return;
  if (columns_) {
    document_.move_columns(order_);
  } else {
    document_.move_rows(order_);
  }
  document_.changes().shape = true;
}

void MoveStep::undo() {
  if (!valid()) return;
  if (columns_) {
    document_.move_columns(inverse_);
  } else {
    document_.move_rows(inverse_);
  }
  document_.changes().shape = true;
}

std::size_t MoveStep::cost() const { return sizeof(*this) + (order_.capacity() + inverse_.capacity()) * sizeof(int); }

AppendRowsStep::AppendRowsStep(EditorDocument& document, std::string label, int count)
    : UndoStep(std::move(label)), document_(document), count_(std::max(0, count)) {}

void AppendRowsStep::redo() {
  if (count_ < 1) return;
  document_.append_rows(count_);
  document_.changes().shape = true;
}

void AppendRowsStep::undo() {
  if (count_ < 1) return;
  document_.fit_shape(document_.max_rows() - count_, document_.max_cols());
  document_.changes().shape = true;
}

// ---------------------------------------------------------------------------
// Everything at once

SwapStateStep::SwapStateStep(EditorDocument& document, std::string label, EditorState other)
    : UndoStep(std::move(label)), document_(document), other_(std::move(other)) {}

void SwapStateStep::redo() { swap(); }

void SwapStateStep::undo() { swap(); }

void SwapStateStep::swap() {
  EditorState now = document_.snapshot();
  document_.restore(other_);
  other_ = std::move(now);
  document_.changes().all();
}

std::size_t SwapStateStep::cost() const { return sizeof(*this) + EditorDocument::state_cost(other_); }

}  // namespace zendri::editor
