// The sheet editor: every edit of the grid together with the editor document, as
// steps of the one undo history. Shape commands (insert and delete columns and
// rows, the toolbar's add commands, moves by drag, the context menus), undo and
// redo and what they show afterwards, the document following the grid's own
// shape changes (a paste past the edge), the steps that replace the whole content
// (a profile load, "시트 초기화"), and the profile card's host over them.
//
// The grid is always changed first; the document follows only once the grid has
// accepted the change. Each shape change is one macro of the history holding the
// grid's own step and the document's step (app/editor/document_steps), each
// undoing exactly what it did.
//
// It knows the window only through SheetEditorHost: the header's widgets, the
// size caches and the parts of the window that show the document.
#pragma once

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/document.hpp"
#include "app/editor/undo_history.hpp"

class QMenu;
class QWidget;

namespace zendri::ui {

class Dialogs;
class ProfileCardHost;
class SheetGrid;

class SheetEditorHost {
 public:
  virtual ~SheetEditorHost() = default;
  virtual Dialogs& dialogs() = 0;
  virtual QWidget* dialog_parent() = 0;
  virtual void update_status(const QString& text) = 0;
  virtual void add_debug_message(const QString& text) = 0;
  // A run goes on (the menus say so); the run types (undo and redo refuse).
  virtual bool run_active() const = 0;
  virtual bool run_locks_edits() const = 0;
  // What the header's widgets hold, into the column records (leniently), and the
  // strict form with the toolbar's start action (throws ColumnSettingsError).
  virtual void sync_header_widgets() = 0;
  virtual void sync_live_column_settings() = 0;
  // The grid's widths and heights, into the document's size caches.
  virtual void sync_sizes() = 0;
  // The parts of the window that show the document.
  virtual void show_sizes() = 0;
  virtual void show_alignments() = 0;
  virtual void show_note_row() = 0;
  virtual void rebuild_header() = 0;  // every header cell from the records
  virtual void show_header_column(int column) = 0;
  virtual void sync_header_widths() = 0;
  virtual void show_start_action() = 0;
  // A capture waiting for a column is given up (its record came back from elsewhere).
  virtual void cancel_capture() = 0;
  virtual QString column_label(int column) = 0;
  // The run's row marks and offers spoke of rows that are gone.
  virtual void forget_all_run_marks() = 0;
  // Undo or redo is putting texts back: the marks of the rows it rewrites end.
  virtual void replaying_edits(bool /*replaying*/) {}
};

// One shape change of the grid and the document.
struct ShapeChange {
  QString label;                                        // "열 추가", "행 삭제", ...
  bool columns = true;                                  // columns change (else rows)
  std::function<bool()> grid;                           // the grid's part; false: refused
  std::function<std::unique_ptr<editor::UndoStep>()> document;  // the document's step
  bool report_refusal = true;                           // an error box when the grid refuses
  std::function<std::optional<int>()> select;           // the grid index selected afterwards
};

class SheetEditor {
 public:
  SheetEditor(editor::EditorDocument& document, SheetEditorHost& host);
  ~SheetEditor();
  SheetEditor(const SheetEditor&) = delete;
  SheetEditor& operator=(const SheetEditor&) = delete;

  // The grid whose edits this is: the undo listener and keys, its own shape
  // changes and moves by drag.
  void attach(SheetGrid* grid);
  SheetGrid* grid() const { return grid_; }
  editor::EditorDocument& document() { return document_; }
  editor::UndoHistory& history() const;
  // Called after every change of the history (a step kept, undone, redone,
  // dropped), after the editor's own reaction to it: for whoever keeps the work.
  void watch_history(std::function<void()> changed) { history_watch_ = std::move(changed); }

  // Set while a shape step runs or an undo or redo puts the document back: the
  // grid's own shape and size notifications are not new changes then.
  bool restoring() const { return restoring_; }

  // ---------------------------------------------------------------------------
  // Showing: the one path from "what changed" to the widgets.
  void show_changes(const editor::DocumentChanges& changes);
  // Everything shown from the document again.
  void show_document();
  // The grid's shape now differs from the document's: the document follows with
  // default columns and rows. Returns what changed.
  editor::DocumentChanges follow_grid_shape();

  // ---------------------------------------------------------------------------
  // Shape. Column numbers and grid row numbers from 1 (grid row 1 is the note row).
  bool run_shape_step(const ShapeChange& change);
  bool insert_columns_at(int position, int count = 1);
  bool delete_columns_at(int first, int count = 1);
  bool insert_rows_at(int position, int count = 1);
  bool delete_rows_at(int first, int count = 1);
  void insert_column_before(int column);
  void insert_column_after(int column);
  void delete_column(int column);
  void insert_row_before(int row);
  void insert_row_after(int row);
  void delete_row(int row);
  void add_column();
  void add_rows();
  // The whole columns selected; a selection of every cell counts as every column.
  std::vector<int> selected_whole_columns() const;
  // The context menus: `column` from the configuration header, or nullopt to find
  // it from the pointer, the selection or the current cell. `hook` answers the
  // menu instead of a user (tests) when set.
  void open_column_menu(std::optional<int> column, const QPoint& global_pos, const std::function<void(QMenu*)>& hook);
  void open_row_menu(const QPoint& global_pos, const std::function<void(QMenu*)>& hook);

  // ---------------------------------------------------------------------------
  // Undo and redo (Ctrl+Z / Ctrl+Y): refused while a run types; the status line
  // says what was undone or redone.
  void undo();
  void redo();
  // Keeps a step whose change is made already (record), or runs it and keeps it
  // (push). Nothing is kept when `step` is null.
  void record_step(std::unique_ptr<editor::UndoStep> step);
  void push_step(std::unique_ptr<editor::UndoStep> step);

  // ---------------------------------------------------------------------------
  // Replacing the whole content (a load, "시트 초기화") as one undo step.
  void begin_content_change();
  // The grid's texts replaced; inside a content change the old ones go into its step.
  void replace_texts(std::vector<std::vector<std::string>> texts);
  void finish_content_change(const QString& label);
  // "시트 초기화": asks, then empties every cell, alignment and column setting.
  void clear_all();

  // The profile card's host over this editor.
  std::unique_ptr<ProfileCardHost> make_profile_host();

 private:
  struct ContentChange;
  class ProfileHost;
  void after_undo_redo(bool undone, const std::string& label);
  void on_grid_shape_changed(int rows, int columns);
  void on_grid_reordered(bool columns, const std::vector<int>& order);
  // The grid grows at its end for a load (inside the load's step) or on its own.
  bool grow(bool rows, int position, int count);
  void report_grid_refusal(const QString& action);

  editor::EditorDocument& document_;
  SheetEditorHost& host_;
  SheetGrid* grid_ = nullptr;
  bool restoring_ = false;
  std::unique_ptr<ContentChange> content_change_;
  std::function<void()> history_watch_;
};

}  // namespace zendri::ui
