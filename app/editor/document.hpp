// The editor document: everything the window edits apart from the cell texts.
//
// One EditorDocument lives as long as the main window. It holds the grid's shape
// (`max_rows`, note row included, and `max_cols`), the column records with their
// seven field views, the size caches with their defaults, the three alignment maps
// and the start action. The cell texts stay in the grid, which has its own model and
// undo history; the window keeps the two in step by calling the shape operations
// below right after the grid has accepted the same change.
//
// Numbering, as everywhere in the window:
//   - column numbers and grid row numbers count from 1 (grid row number 1 is the
//     note row); the column records and the size caches are keyed by them;
//   - grid indices count from 0; the alignment maps are keyed by them.
//
// Every shape operation changes records, sizes and alignments together, so the
// document is consistent after each call. Operations that move things keep what
// belongs to a column (record, width, column alignment) or to a row (height, row
// alignment) with it; cell alignments follow their cells.
//
// Undo and redo change the document through the steps of document_steps.hpp, each
// the inverse of the other; they note what they touched (DocumentChanges) so the
// window shows only that again. Whole-state copies (snapshot / restore) serve a
// profile load and "시트 초기화", which replace everything: the column record map
// is changed in place by restore, so the field views stay valid.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/common/row_check.hpp"
#include "app/common/run_pace.hpp"
#include "app/common/evidence_mode.hpp"
#include "app/profiles/models.hpp"

namespace zendri::editor {

inline constexpr int DEFAULT_COLUMN_WIDTH = 120;
inline constexpr int DEFAULT_ROW_HEIGHT = 28;
inline constexpr int INITIAL_COLUMNS = 10;
inline constexpr int INITIAL_ROWS = 101;  // the note row and 100 data rows

// The alignment values: "left", "center", "right".
inline constexpr std::string_view ALIGN_LEFT = "left";
inline constexpr std::string_view ALIGN_CENTER = "center";
inline constexpr std::string_view ALIGN_RIGHT = "right";
bool is_alignment_name(std::string_view value);

using CellKey = std::pair<int, int>;  // (grid row index, grid column index)

// The three alignment maps, keyed by grid indices from 0.
struct Alignments {
  std::map<CellKey, std::string> cell_alignments;
  std::map<int, std::string> row_alignments;
  std::map<int, std::string> column_alignments;

  bool empty() const { return cell_alignments.empty() && row_alignments.empty() && column_alignments.empty(); }
  void clear();

  // Renumbering for n rows (columns) inserted or deleted at grid index i: keys from
  // i on move by n; deleted keys go. Each builds the new map in one pass.
  void insert_rows(int index, int count);
  void delete_rows(int index, int count);
  void insert_columns(int index, int count);
  void delete_columns(int index, int count);
  // The inverse of delete_row_set: empty rows come to stand at the given indices
  // (ascending, unique, as they stand afterwards); the others keep their order.
  void insert_row_set(const std::vector<int>& indices);
  // Several rows deleted at once (grid indices, any order, duplicates ignored): the
  // same result as deleting them one by one from the highest down.
  void delete_row_set(const std::vector<int>& indices);
  // Moves: order[i] is the old index of what stands at index i afterwards. Row and
  // column entries go with their row (column), cell entries with their cell.
  void permute_rows(const std::vector<int>& order);
  void permute_columns(const std::vector<int>& order);

  bool operator==(const Alignments&) const = default;
};

// Why a shape change was refused.
enum class ShapeRefusal {
  none,
  empty_count,      // count below 1
  keep_one_column,  // "최소 1개의 열은 유지해야 합니다."
  note_row,         // "첫 번째 행(비고)은 삭제할 수 없습니다."
  keep_one_row,     // "최소 1개의 행은 유지해야 합니다."
};
// The user's message for a refusal ("" for none and empty_count).
std::string_view refusal_message(ShapeRefusal refusal);

// A planned shape change after the clamps: first column number (grid row number)
// and count, or the refusal.
struct ShapeSpan {
  int first = 0;
  int count = 0;
  ShapeRefusal refusal = ShapeRefusal::none;

  bool ok() const { return refusal == ShapeRefusal::none; }
  int first_index() const { return first - 1; }  // grid index
};

// Runs of consecutive indices in ascending order, each (first, last); the input may
// be unsorted and hold duplicates.
std::vector<std::pair<int, int>> consecutive_runs(std::vector<int> indices);

// A row's label in messages: "비고" for grid row number 1, else "{index}번" with the
// grid index (grid row number 4 is "3번").
std::string row_label(int grid_row_number);

// What undo or redo changed, for the window to show again.
struct DocumentChanges {
  bool shape = false;        // rows or columns inserted, deleted or moved
  bool all_columns = false;  // every column record
  std::set<int> columns;     // records of these column numbers
  bool widths = false;
  bool heights = false;
  bool alignments = false;
  bool start = false;

  bool any() const {
    return shape || all_columns || !columns.empty() || widths || heights || alignments || start;
  }
  void all() { shape = all_columns = widths = heights = alignments = start = true; }
};

// A copy of the whole document (a load, "시트 초기화", tests). Plain values, shares nothing.
struct EditorState {
  int max_rows = INITIAL_ROWS;
  int max_cols = INITIAL_COLUMNS;
  std::vector<std::pair<int, profiles::ColumnConfig>> columns;  // in the map's order
  std::map<int, int> column_widths;
  std::map<int, int> row_heights;
  Alignments alignments;
  std::string start_coordinate;
  std::string start_event;
  double screen_check_timeout = 10.0;
  std::optional<common::WindowBinding> start_window;
  double window_wait_seconds = common::DEFAULT_WINDOW_WAIT_SECONDS;
  common::RunPaceSetting run_pace;
  common::RowCheckSetting row_check;
  std::optional<common::EvidenceMode> evidence_mode;

  bool operator==(const EditorState&) const = default;
};

class EditorDocument {
 public:
  // A document of `rows` grid rows (note row included) and `columns` columns, with a
  // default record, width and height for each.
  explicit EditorDocument(int rows = INITIAL_ROWS, int columns = INITIAL_COLUMNS);
  // The field views refer to the record map: the document is never copied. Use
  // snapshot() for a copy.
  EditorDocument(const EditorDocument&) = delete;
  EditorDocument& operator=(const EditorDocument&) = delete;

  // --- Shape ---------------------------------------------------------------------
  int max_rows() const { return max_rows_; }
  int max_cols() const { return max_cols_; }

  // --- Column records -------------------------------------------------------------
  // The shared record map (column number -> ColumnConfig, insertion order) and the
  // seven views over it. Both are changed in place, never replaced.
  profiles::ColumnConfigMap& column_configs() { return configs_; }
  const profiles::ColumnConfigMap& column_configs() const { return configs_; }
  profiles::ColumnPropertyViews& views() { return views_; }
  const profiles::ColumnPropertyViews& views() const { return views_; }
  // The record of a column, or the defaults when it has none (adds nothing).
  profiles::ColumnConfig column(int column) const;
  // The record of a column if it has one.
  std::optional<profiles::ColumnConfig> record(int column) const;
  // Sets (nullopt: removes) the record of a column.
  void put_record(int column, const std::optional<profiles::ColumnConfig>& config);
  // Every column 1..max_cols back to the defaults of ColumnConfig.
  void reset_column_settings();
  // Empties the coordinates, the event and the screen check of every column
  // 1..max_cols; the other fields stay.
  void clear_coordinates_and_events();

  // --- Size caches ----------------------------------------------------------------
  // Column number (grid row number) -> pixels; a missing entry means the default.
  const std::map<int, int>& column_widths() const { return column_widths_; }
  const std::map<int, int>& row_heights() const { return row_heights_; }
  // Direct access for code that works on the cache as a map (the column settings
  // snapshot and restore of the configuration header).
  std::map<int, int>& column_width_cache() { return column_widths_; }
  std::map<int, int>& row_height_cache() { return row_heights_; }
  int column_width(int column) const;  // the cached width or 120
  int row_height(int row) const;       // the cached height or 28
  void set_column_width(int column, int width);
  void set_row_height(int row, int height);
  // The caches as lists for columns 1..max_cols (rows 1..max_rows), the default
  // where there is no entry.
  std::vector<int> column_width_list() const;
  std::vector<int> row_height_list() const;
  // Sizes read from the grid: entry k becomes column number (row number) k + 1;
  // entries beyond the list stay.
  void take_column_widths(const std::vector<int>& widths);
  void take_row_heights(const std::vector<int>& heights);
  // Both caches replaced: 120 for columns 1..max_cols, 28 for rows 1..max_rows.
  void reset_sizes();

  // --- Alignments -----------------------------------------------------------------
  const Alignments& alignments() const { return alignments_; }
  const std::map<CellKey, std::string>& cell_alignments() const { return alignments_.cell_alignments; }
  const std::map<int, std::string>& row_alignments() const { return alignments_.row_alignments; }
  const std::map<int, std::string>& column_alignments() const { return alignments_.column_alignments; }
  // Records an alignment (grid indices); values are stored as given.
  void set_cell_alignment(int row, int column, std::string align);
  void set_row_alignment(int row, std::string align);
  void set_column_alignment(int column, std::string align);
  void clear_alignments();
  void replace_alignments(Alignments alignments);
  // The maps themselves, for the undo steps that change single entries.
  Alignments& alignment_maps() { return alignments_; }

  // --- Start action ---------------------------------------------------------------
  const std::string& start_coordinate() const { return start_coordinate_; }
  const std::string& start_event() const { return start_event_; }
  void set_start_coordinate(std::string text) { start_coordinate_ = std::move(text); }
  void set_start_event(std::string event) { start_event_ = std::move(event); }
  // The start coordinate's window (absent: a plain screen position) and how long a
  // run waits for a missing or covered bound window.
  const std::optional<common::WindowBinding>& start_window() const { return start_window_; }
  void set_start_window(std::optional<common::WindowBinding> window) { start_window_ = std::move(window); }
  double window_wait_seconds() const { return window_wait_seconds_; }
  void set_window_wait_seconds(double seconds) { window_wait_seconds_ = seconds; }
  // The run's pace and paste read time ("속도" in the toolbar).
  const common::RunPaceSetting& run_pace() const { return run_pace_; }
  void set_run_pace(const common::RunPaceSetting& setting) { run_pace_ = setting; }
  // The after-row check ("행 확인" in the status bar).
  const common::RowCheckSetting& row_check() const { return row_check_; }
  void set_row_check(const common::RowCheckSetting& setting) { row_check_ = setting; }
  // Which rows leave a picture in the run's records ("기록 사진"); none chosen:
  // as the after-row check decides (common::effective_evidence_mode).
  std::optional<common::EvidenceMode> evidence_mode() const { return evidence_mode_; }
  void set_evidence_mode(std::optional<common::EvidenceMode> mode) { evidence_mode_ = mode; }

  // --- Screen checks ------------------------------------------------------------------
  // How long a column's screen check waits before its row fails (the profile's one
  // setting for all columns; the patches are in the column records).
  double screen_check_timeout() const { return screen_check_timeout_; }
  void set_screen_check_timeout(double seconds) { screen_check_timeout_ = seconds; }

  // --- Planning a shape change (clamps and refusals, nothing changes) ----------------
  // Columns before `position`, clamped into [1, max_cols + 1].
  ShapeSpan plan_column_insert(int position, int count = 1) const;
  // From column `first`, clamped into [1, max_cols]; the count is cut to what
  // exists; refused when no column would be left.
  ShapeSpan plan_column_delete(int first, int count = 1) const;
  // Rows before grid row number `position`, clamped into [2, max_rows + 1] (nothing
  // goes before the note row).
  ShapeSpan plan_row_insert(int position, int count = 1) const;
  // From grid row number `first` (refused for 1, the note row, and when only one row
  // is left), clamped into [2, max_rows]; the count is cut to what exists.
  ShapeSpan plan_row_delete(int first, int count = 1) const;

  // --- Shape operations -------------------------------------------------------------
  // Each plans as above, applies the change and returns the span it applied (with
  // the refusal when nothing changed). Insertion gives the new columns (rows)
  // default records and sizes and moves the ones behind them along; deletion drops
  // the records and sizes of the deleted ones and renumbers the rest; the
  // alignment maps shift with them. Row operations leave every column setting and
  // column width as it was.
  ShapeSpan insert_columns(int position, int count = 1);
  ShapeSpan delete_columns(int first, int count = 1);
  ShapeSpan insert_rows(int position, int count = 1);
  ShapeSpan delete_rows(int first, int count = 1);
  // Several rows by grid row number, in any order: the same result as deleting each
  // alone from the highest down. The note row and rows outside the grid are
  // skipped. Returns how many were deleted.
  int delete_row_set(const std::vector<int>& grid_row_numbers);
  // The inverse of delete_row_set: rows with the default height come to stand at
  // the given grid row numbers (ascending, unique, from 2, as they stand
  // afterwards); row alignments and cell alignments move with their rows.
  void insert_row_set(const std::vector<int>& grid_row_numbers);
  // Rows appended at the end with the default height ("＋ 행 추가"); no alignment
  // entry moves.
  void append_rows(int count);
  // The grid grew or shrank at its end on its own (a paste past the edge, or the
  // undo of one): new columns and rows get defaults, those beyond the new shape lose
  // their records, sizes and alignments.
  void fit_shape(int rows, int columns);
  // Moves: order[i] is the old grid index of the column (row) that stands at index i
  // afterwards; must be a permutation of 0..max_cols-1 (0..max_rows-1), else false
  // and nothing changes. A column carries its record, width, column alignment and
  // cell alignments; a row its height, row alignment and cell alignments.
  bool move_columns(const std::vector<int>& order);
  bool move_rows(const std::vector<int>& order);

  // --- Whole state ------------------------------------------------------------------
  EditorState snapshot() const;
  // Puts the document back to `state`; the record map is refilled in place.
  void restore(const EditorState& state);
  // Bytes a state keeps (the history's budget).
  static std::size_t state_cost(const EditorState& state);

  // --- What undo and redo changed ---------------------------------------------------
  DocumentChanges& changes() { return changes_; }
  DocumentChanges take_changes() { return std::exchange(changes_, DocumentChanges{}); }

 private:
  int max_rows_;
  int max_cols_;
  profiles::ColumnConfigMap configs_;
  profiles::ColumnPropertyViews views_{configs_};
  std::map<int, int> column_widths_;
  std::map<int, int> row_heights_;
  Alignments alignments_;
  std::string start_coordinate_;
  std::string start_event_;
  double screen_check_timeout_ = 10.0;
  std::optional<common::WindowBinding> start_window_;
  double window_wait_seconds_ = common::DEFAULT_WINDOW_WAIT_SECONDS;
  common::RunPaceSetting run_pace_;
  common::RowCheckSetting row_check_;
  std::optional<common::EvidenceMode> evidence_mode_;
  DocumentChanges changes_;
};

// The document's content as a user sees it, for comparisons in tests and checks:
// every record, width and height of the present shape (defaults filled in), the
// alignment maps and the start action. Two documents that show the same are equal.
struct DocumentContent {
  int max_rows = 0;
  int max_cols = 0;
  std::vector<profiles::ColumnConfig> records;
  std::vector<int> widths;
  std::vector<int> heights;
  Alignments alignments;
  std::string start_coordinate;
  std::string start_event;
  double screen_check_timeout = 10.0;
  std::optional<common::WindowBinding> start_window;
  double window_wait_seconds = common::DEFAULT_WINDOW_WAIT_SECONDS;
  common::RunPaceSetting run_pace;
  common::RowCheckSetting row_check;
  std::optional<common::EvidenceMode> evidence_mode;

  bool operator==(const DocumentContent&) const = default;
};
DocumentContent content_of(const EditorDocument& document);

}  // namespace zendri::editor
