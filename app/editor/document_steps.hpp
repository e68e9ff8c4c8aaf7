// The undo steps of the editor document. Each changes only what its edit changed
// and knows the way back: a shape step inserts, deletes or moves exactly the
// columns (rows) of its edit and keeps what a deletion took away; a setting step
// keeps the record of the column it changed before and after. Every step notes in
// the document's DocumentChanges what it touched, so the window shows only that
// again after undo and redo.
//
// A step that does something when built is pushed with UndoHistory::push (its
// redo runs then); the steps built from a change already made (ColumnRecordsStep,
// SizesStep from their captures) go in with push_done.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/editor/document.hpp"
#include "app/editor/undo_history.hpp"

namespace zendri::editor {

// --- Column records ---------------------------------------------------------------

struct RecordChange {
  int column = 0;
  std::optional<profiles::ColumnConfig> before;
  std::optional<profiles::ColumnConfig> after;
};

class ColumnRecordsStep : public UndoStep {
 public:
  ColumnRecordsStep(EditorDocument& document, std::string label, std::vector<RecordChange> changes);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;
  const std::vector<RecordChange>& changes() const { return changes_; }

 private:
  void mark();
  EditorDocument& document_;
  std::vector<RecordChange> changes_;
};

// Captures the records of some columns (all 1..max_cols when `columns` is empty)
// before they are changed; finish() builds the step of what changed since, or
// nullptr when nothing did.
class RecordsCapture {
 public:
  RecordsCapture(const EditorDocument& document, std::vector<int> columns = {});
  std::unique_ptr<ColumnRecordsStep> finish(EditorDocument& document, std::string label) const;

 private:
  std::vector<std::pair<int, std::optional<profiles::ColumnConfig>>> before_;
  int max_cols_ = 0;
};

// --- Sizes --------------------------------------------------------------------------

struct SizeChange {
  int number = 0;  // column number or grid row number, from 1
  std::optional<int> before;
  std::optional<int> after;
};

class SizesStep : public UndoStep {
 public:
  SizesStep(EditorDocument& document, std::string label, bool columns, std::vector<SizeChange> changes);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;
  bool columns() const { return columns_; }
  const std::vector<SizeChange>& changes() const { return changes_; }

 private:
  void apply(bool forward);
  EditorDocument& document_;
  bool columns_;
  std::vector<SizeChange> changes_;
};

// The step that brings the document's sizes to `sizes` (entry k for number k + 1),
// or nullptr when they are the same already.
std::unique_ptr<SizesStep> sizes_step_to(EditorDocument& document, std::string label, bool columns,
                                         const std::vector<int>& sizes);

// --- Alignments ------------------------------------------------------------------------

struct AlignmentChange {
  enum class Kind { cell, row, column };
  Kind kind = Kind::cell;
  CellKey key;  // (row, column) for a cell; the row or column index in .first otherwise
  std::optional<std::string> before;
  std::optional<std::string> after;
};

class AlignmentsStep : public UndoStep {
 public:
  // `changes` carry the new values; the old ones are read from the document here.
  AlignmentsStep(EditorDocument& document, std::string label, std::vector<AlignmentChange> changes);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;
  bool empty() const { return changes_.empty(); }

 private:
  void apply(bool forward);
  EditorDocument& document_;
  std::vector<AlignmentChange> changes_;
};

// --- Start action -------------------------------------------------------------------------

// The start coordinate, its event and its window. Without a window given, a
// changed coordinate drops the window (a typed or cleared position is a plain
// screen position) and an unchanged one keeps it.
class StartActionStep : public UndoStep {
 public:
  StartActionStep(EditorDocument& document, std::string label, std::string coordinate, std::string event);
  StartActionStep(EditorDocument& document, std::string label, std::string coordinate, std::string event,
                  std::optional<common::WindowBinding> window);
  void redo() override;
  void undo() override;
  bool changes_anything() const;
  bool changes_nothing() const override { return !changes_anything(); }

 private:
  EditorDocument& document_;
  std::string coordinate_[2];  // before, after
  std::string event_[2];
  std::optional<common::WindowBinding> window_[2];
};

// How long a run waits for a missing or covered bound window.
class WindowWaitStep : public UndoStep {
 public:
  WindowWaitStep(EditorDocument& document, std::string label, double seconds);
  void redo() override;
  void undo() override;
  bool changes_nothing() const override { return seconds_[0] == seconds_[1]; }

 private:
  EditorDocument& document_;
  double seconds_[2];
};

// --- Shape ------------------------------------------------------------------------------------

// Columns (rows) inserted before a position; undo deletes them again.
class InsertSpanStep : public UndoStep {
 public:
  InsertSpanStep(EditorDocument& document, std::string label, bool columns, int position, int count);
  void redo() override;
  void undo() override;
  const ShapeSpan& span() const { return span_; }

 private:
  EditorDocument& document_;
  bool columns_;
  ShapeSpan span_;
};

// Columns deleted from a column number; undo puts them back with their records,
// widths and alignments.
class DeleteColumnsStep : public UndoStep {
 public:
  DeleteColumnsStep(EditorDocument& document, std::string label, int first, int count);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;
  const ShapeSpan& span() const { return span_; }

 private:
  EditorDocument& document_;
  ShapeSpan span_;
  std::vector<std::optional<profiles::ColumnConfig>> records_;
  std::vector<std::optional<int>> widths_;
  std::map<int, std::string> column_alignments_;
  std::map<CellKey, std::string> cell_alignments_;
};

// A set of rows deleted (grid row numbers; the note row and rows outside are
// skipped); undo puts them back with their heights and alignments.
class DeleteRowsStep : public UndoStep {
 public:
  DeleteRowsStep(EditorDocument& document, std::string label, std::vector<int> grid_row_numbers);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;
  int count() const { return static_cast<int>(rows_.size()); }

 private:
  EditorDocument& document_;
  std::vector<int> rows_;  // ascending
  std::vector<std::optional<int>> heights_;
  std::map<int, std::string> row_alignments_;
  std::map<CellKey, std::string> cell_alignments_;
};

// Columns (rows) moved: order[i] is the old index of what stands at index i after.
class MoveStep : public UndoStep {
 public:
  MoveStep(EditorDocument& document, std::string label, bool columns, std::vector<int> order);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;
  bool valid() const { return !inverse_.empty(); }

 private:
  EditorDocument& document_;
  bool columns_;
  std::vector<int> order_;
  std::vector<int> inverse_;
};

// Rows appended at the end ("＋ 행 추가").
class AppendRowsStep : public UndoStep {
 public:
  AppendRowsStep(EditorDocument& document, std::string label, int count);
  void redo() override;
  void undo() override;

 private:
  EditorDocument& document_;
  int count_;
};

// --- Everything at once ---------------------------------------------------------------------

// The document exchanged with another state (a profile load, "시트 초기화"): redo
// and undo both swap the held state with the document's.
class SwapStateStep : public UndoStep {
 public:
  // Pushed with push(), `other` is what the document is to hold; pushed with
  // push_done() after the change, it is what the document held before.
  SwapStateStep(EditorDocument& document, std::string label, EditorState other);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;

 private:
  void swap();
  EditorDocument& document_;
  EditorState other_;
};

}  // namespace zendri::editor
