/*
 * Keeps horizontal alignments sparsely, keyed by cell, row or column, and looks them up from the
 * most specific key to the least. Inserting or deleting rows or columns rebuilds the affected maps
 * through one shared helper. For a deletion that can be undone, the entries are copied out first,
 * the lines deleted and later inserted again, and the copy is merged back.
 */
#include "app/ui/grid/cell_alignment.hpp"

namespace zendri::ui {

// Center shares the final return, so a value outside the enum also reads as "center".
std::string_view alignment_name(CellAlignment align) {
  switch (align) {
    case CellAlignment::Left: return "left";
    case CellAlignment::Right: return "right";
    case CellAlignment::Center: break;
  }
  return "center";
}

// The match is exact and case-sensitive; other names, the empty one included, give nullopt, which
// callers can tell from a real "center".
std::optional<CellAlignment> alignment_from_name(std::string_view name) {
  if (name == "left") return CellAlignment::Left;
  if (name == "center") return CellAlignment::Center;
  if (name == "right") return CellAlignment::Right;
  return std::nullopt;
}

// With row 3 set to Right and column 1 to Left, cell (3, 1) resolves to Right until it gets an
// entry of its own.
CellAlignment AlignmentMaps::resolve(int row, int column) const {
  if (!cells.empty()) {
    auto it = cells.find({row, column});
    if (it != cells.end()) return it->second;
  }
  if (!rows.empty()) {
    auto it = rows.find(row);
    if (it != rows.end()) return it->second;
  }
  if (!columns.empty()) {
    auto it = columns.find(column);
    if (it != columns.end()) return it->second;
  }
  return CellAlignment::Center;
}

void AlignmentMaps::clear() {
  cells.clear();
  rows.clear();
  columns.clear();
}

namespace {

// Renumbers keys: those in [index, index + removed) go, those from index on move
// by delta. Built in one pass into a new map so no entry moves twice.
template <typename Map, typename Key>
Map shifted(const Map& in, int index, int removed, int delta, Key key_of, auto rekey) {
  // Deleting 2 at index 2 (delta -2) keeps key 1, drops 2 and 3 and turns 5 into 3. Moved keys
  // land at index or beyond and kept ones lie below it, so no two entries collide.
  Map out;
  for (const auto& [k, v] : in) {
    const int i = key_of(k);
    if (i < index) {
      out.emplace(k, v);
    } else if (i >= index + removed) {
      out.emplace(rekey(k, i + delta), v);
    }
  }
  return out;
}

using CellKey = std::pair<int, int>;

}  // namespace

// Column entries span all rows and stay untouched; cell entries move by their row part only.
void AlignmentMaps::insert_rows(int index, int count) {
  if (count <= 0) return;
  rows = shifted(rows, index, 0, count, [](int k) { return k; }, [](int, int n) { return n; });
  cells = shifted(
      cells, index, 0, count, [](const CellKey& k) { return k.first; },
      [](const CellKey& k, int n) { return CellKey{n, k.second}; });
}

void AlignmentMaps::delete_rows(int index, int count) {
  if (count <= 0) return;
  rows = shifted(rows, index, count, -count, [](int k) { return k; }, [](int, int n) { return n; });
  cells = shifted(
      cells, index, count, -count, [](const CellKey& k) { return k.first; },
      [](const CellKey& k, int n) { return CellKey{n, k.second}; });
}

void AlignmentMaps::insert_columns(int index, int count) {
  if (count <= 0) return;
  columns =
      shifted(columns, index, 0, count, [](int k) { return k; }, [](int, int n) { return n; });
  cells = shifted(
      cells, index, 0, count, [](const CellKey& k) { return k.second; },
      [](const CellKey& k, int n) { return CellKey{k.first, n}; });
}

void AlignmentMaps::delete_columns(int index, int count) {
  if (count <= 0) return;
  columns = shifted(columns, index, count, -count, [](int k) { return k; },
                    [](int, int n) { return n; });
  cells = shifted(
      cells, index, count, -count, [](const CellKey& k) { return k.second; },
      [](const CellKey& k, int n) { return CellKey{k.first, n}; });
}

// Keys keep their original positions instead of restarting at 0, so merge can put them back once
// the rows are inserted again.
AlignmentMaps AlignmentMaps::rows_in(int index, int count) const {
  AlignmentMaps out;
  for (const auto& [k, v] : rows)
    if (k >= index && k < index + count) out.rows.emplace(k, v);
  for (const auto& [k, v] : cells)
    if (k.first >= index && k.first < index + count) out.cells.emplace(k, v);
  return out;
}

AlignmentMaps AlignmentMaps::columns_in(int index, int count) const {
  AlignmentMaps out;
  for (const auto& [k, v] : columns)
    if (k >= index && k < index + count) out.columns.emplace(k, v);
  for (const auto& [k, v] : cells)
    if (k.second >= index && k.second < index + count) out.cells.emplace(k, v);
  return out;
}

// Assignment through operator[] is what lets the other side win; emplace would keep the existing
// entry.
void AlignmentMaps::merge(const AlignmentMaps& other) {
  for (const auto& [k, v] : other.cells) cells[k] = v;
  for (const auto& [k, v] : other.rows) rows[k] = v;
  for (const auto& [k, v] : other.columns) columns[k] = v;
}

}  // namespace zendri::ui
