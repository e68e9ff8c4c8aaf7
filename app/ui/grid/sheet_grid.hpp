// The grid: a spreadsheet table over SheetModel with our own headers, painting,
// editing, clipboard and undo.
//
// Positions count from 0; row 0 is the note row. Operations that change texts or
// the shape through the user's commands (edit, paste, cut, delete, moves,
// insertion and deletion) go through the undo history; the raw_ operations are
// the steps those commands are made of and record nothing. No operation paints
// at once: Qt collects the updates and paints once when control returns to the
// event loop (redraw() asks for that explicitly).
#pragma once

#include <QTableView>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/editor/undo_history.hpp"
#include "app/ui/grid/cell_alignment.hpp"
#include "app/ui/grid/sheet_model.hpp"

namespace zendri::ui {

class SheetHeader;
class SheetDelegate;

using CellPos = std::pair<int, int>;  // (row, column)
// Selection bounds: top row, left column, bottom row + 1, right column + 1.
using CellBounds = std::array<int, 4>;

class SheetGrid : public QTableView {
  Q_OBJECT

 public:
  explicit SheetGrid(int rows, int columns, QWidget* parent = nullptr);
  ~SheetGrid() override;

  SheetModel* sheet_model() const { return model_; }
  SheetHeader* column_header() const { return column_header_; }
  SheetHeader* row_index() const { return row_index_; }
  // The undo history: the grid's own steps, and whatever the window adds to it.
  editor::UndoHistory* undo_history() const { return history_.get(); }

  int row_count() const { return model_->row_count(); }
  int column_count() const { return model_->column_count(); }

  // --- Texts --------------------------------------------------------------------
  SheetRows get_sheet_data() const;
  // Replaces every text. The grid keeps its shape and grows when the data is
  // larger (rows at the end with the default height, columns with the default
  // width); cells the data does not reach become empty. Not undoable; clears the
  // undo history.
  void set_sheet_data(SheetRows data);
  // Exchanges every text for `data` and takes exactly the shape rows x columns
  // (new rows and columns with the default sizes); returns the texts it held.
  // Records nothing: the undo steps of a load and of clearing the sheet use it
  // both ways.
  SheetRows swap_sheet_data(SheetRows data, int rows, int columns);
  std::string cell_text(int row, int column) const { return model_->text(row, column); }
  // Writes one cell without undo.
  void set_cell_text(int row, int column, const std::string& text);
  // Writes cells as one undoable step (used by editing and by fill commands).
  struct CellChange {
    int row;
    int column;
    std::string text;
  };
  void apply_cell_changes(const std::vector<CellChange>& changes, const QString& label);
  // Fill: the texts of one source row (source_is_row) or column copied into every
  // cell of rows [top, bottom) x columns [left, right), as one undoable step.
  // Nothing is recorded when no text changes. Returns the number of cells whose
  // text changed.
  int fill_from_line(bool source_is_row, int source, int top, int left, int bottom, int right,
                     const QString& label);

  // --- Shape (undoable) ---------------------------------------------------------
  // Inserts count empty rows (columns) at index with the given sizes (missing
  // ones get the default). Deletes count rows (columns) from index. Each is one
  // undo step; a deletion keeps the texts, sizes and alignments for its undo.
  bool insert_rows(int index, int count, const std::vector<int>& heights = {});
  bool delete_rows(int index, int count);
  bool insert_columns(int index, int count, const std::vector<int>& widths = {});
  bool delete_columns(int index, int count);
  // Deletes the rows listed (any order, duplicates and indices outside the grid
  // ignored) as one undo step: the same result as deleting them one at a time from
  // the highest down, in one pass per run of consecutive rows.
  bool delete_row_set(std::vector<int> rows);
  // Moves the rows (columns) listed to stand together before position target
  // (counted in the order before the move). One undo step, which also holds
  // whatever the listeners of `reordered` push while it is emitted.
  bool move_rows(std::vector<int> rows, int target);
  bool move_columns(std::vector<int> columns, int target);

  // --- Raw steps (no undo) ------------------------------------------------------
  void raw_insert_rows(int index, SheetRows rows, const std::vector<int>& heights);
  SheetRows raw_remove_rows(int index, int count, std::vector<int>* heights = nullptr);
  // Several runs (first, count) of rows, ascending and apart, removed from the last
  // up; texts[i] and heights[i] receive what run i held. One shape notification.
  void raw_remove_row_runs(const std::vector<std::pair<int, int>>& runs, std::vector<SheetRows>* texts,
                           std::vector<std::vector<int>>* heights);
  // The reverse: runs given by their first index after reinsertion, ascending.
  struct RowRun {
    int first;
    SheetRows texts;
    std::vector<int> heights;
  };
  void raw_insert_row_runs(std::vector<RowRun> runs);
  void raw_insert_columns(int index, int count, const SheetRows& texts_by_row,
                          const std::vector<int>& widths);
  SheetRows raw_remove_columns(int index, int count, std::vector<int>* widths = nullptr);
  void raw_permute_rows(const std::vector<int>& order);
  void raw_permute_columns(const std::vector<int>& order);
  void raw_set_block(int top, int left, int rows, int columns, const std::vector<std::string>& texts);

  // --- Sizes --------------------------------------------------------------------
  std::vector<int> column_widths() const;
  std::vector<int> row_heights() const;
  // Boundary positions from 0: n + 1 entries for n columns (rows).
  std::vector<int> column_positions() const;
  std::vector<int> row_positions() const;
  void set_column_widths(const std::vector<int>& widths);
  void set_row_heights(const std::vector<int>& heights);
  void set_column_width(int column, int width);
  void set_row_height(int row, int height);
  int row_index_width() const;
  bool is_column_resize_dragging() const;
  bool is_row_resize_dragging() const;
  // How far the table is scrolled to the right, in pixels.
  int horizontal_scroll_offset() const;

  // --- Selection ----------------------------------------------------------------
  std::optional<CellPos> current_cell() const;
  std::optional<CellBounds> selection_bounds() const;
  // Rows (columns) selected across their whole width (height), ascending.
  std::vector<int> selected_whole_rows() const;
  std::vector<int> selected_whole_columns() const;
  // Cells of the selection boxes that are neither whole rows nor whole columns,
  // in row order.
  std::vector<CellPos> selected_cells() const;
  void select_cell(int row, int column);
  void select_row(int row);
  void select_column(int column);
  // Adds a box from (top, left) to (bottom, right), both exclusive at the end.
  void create_selection_box(int top, int left, int bottom, int right);
  void clear_cell_selection();
  void select_all_cells();
  void see_cell(int row, int column);

  // --- Alignment ----------------------------------------------------------------
  void set_cell_alignment(int row, int column, CellAlignment align);
  void set_row_alignment(int row, CellAlignment align);
  void set_column_alignment(int column, CellAlignment align);
  void set_alignments(const AlignmentMaps& maps);
  void merge_alignments(const AlignmentMaps& maps);
  const AlignmentMaps& alignments() const { return model_->alignments(); }

  // --- Note row -----------------------------------------------------------------
  void set_note_row(const QString& label, const QColor& background, const QColor& foreground);

  // --- Clipboard ----------------------------------------------------------------
  // Text of the selection in the clipboard convention (the bounding box of all
  // boxes; cells inside it that are not selected are written empty).
  std::string selection_clipboard_text() const;
  void copy_selection();
  void cut_selection();
  void paste_from_clipboard();
  // Pastes clipboard text at (row, column) as one undo step, growing the grid to
  // hold it. A single cell pasted onto a selection of several cells fills them
  // all. Returns false when there was nothing to paste.
  bool paste_text(const std::string& text, int row, int column);
  void delete_selection();

  void undo();
  void redo();
  void redraw();

  // Key bindings of the window, tried before the grid's own keys; a bound key is
  // consumed. The keypad flag is ignored. A second binding of a key replaces the
  // first. Not active while a cell is being edited.
  void bind_key(QKeyCombination key, std::function<void()> handler);

  // Starts editing the current cell; with `text`, the cell's text is replaced by it
  // as when the user starts typing.
  void start_editing(const QString* replacement = nullptr);
  bool is_editing() const { return state() == QAbstractItemView::EditingState; }
  // Called by the delegate: an edit was committed.
  void commit_edit(int row, int column, const QString& text);
  // Called by the delegate: move the current cell after an edit.
  void move_current(int row_step, int column_step);

 signals:
  // Width (height) changed by the user: during a drag, and after a fit by
  // double-click.
  void column_resized(int column, int width);
  void row_resized(int row, int height);
  // The user released a dragged boundary.
  void column_resize_finished(int column);
  void row_resize_finished(int row);
  // Rows (columns) were moved: order[i] is the old index of what stands at i now.
  // Emitted inside the move's undo step: a listener that pushes an undo command
  // of its own makes it part of the same step.
  void reordered(Qt::Orientation orientation, const std::vector<int>& order);
  // A drag-and-drop move of rows (columns) has ended.
  void rows_moved(int first, int count);
  void columns_moved(int first, int count);
  // A paste wrote a block; added_rows / added_columns were appended to hold it.
  void cells_pasted(int top, int left, int rows, int columns, int added_rows, int added_columns);
  // The row or column count changed (also through undo and redo).
  void shape_changed(int rows, int columns);
  void horizontally_scrolled(int offset);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void setup_look();
  void erase_selection(const QString& label);
  void on_header_move(Qt::Orientation orientation, const std::vector<int>& sections, int target);
  void on_section_resized(Qt::Orientation orientation, int logical, int new_size);
  std::vector<int> sizes(Qt::Orientation orientation) const;
  void set_sizes(Qt::Orientation orientation, const std::vector<int>& sizes, int first = 0);
  void sync_geometry_after_raw_resize();
  void emit_shape_changed();

  SheetModel* model_ = nullptr;
  SheetHeader* column_header_ = nullptr;
  SheetHeader* row_index_ = nullptr;
  SheetDelegate* delegate_ = nullptr;
  std::unique_ptr<editor::UndoHistory> history_;
  int programmatic_resize_ = 0;  // > 0 while the program sets sizes
  int last_rows_ = 0;
  int last_columns_ = 0;
  std::vector<std::pair<QKeyCombination, std::function<void()>>> key_bindings_;
};

}  // namespace zendri::ui
