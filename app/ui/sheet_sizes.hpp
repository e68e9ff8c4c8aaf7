// Column widths and row heights of the grid with the document's size caches: a
// dragged size given to the other selected columns (rows) once the drag has
// ended, each drag one undo step, and the configuration header above the grid
// kept lined up with the grid's columns and scroll position.
//
// It knows the place that holds it only through SheetSizesHost.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/editor/document.hpp"
#include "app/editor/undo_history.hpp"

class QTimer;
class QWheelEvent;

namespace zendri::ui {

class SheetGrid;

class SheetSizesHost {
 public:
  virtual ~SheetSizesHost() = default;
  virtual void update_status(const QString& text) = 0;
  virtual void add_debug_message(const QString& text) = 0;
  // Set while a shape step or an undo puts sizes back: the grid's size
  // notifications are not new changes then.
  virtual bool restoring() const = 0;
  // Runs a step and keeps it in the undo history.
  virtual void push_step(std::unique_ptr<editor::UndoStep> step) = 0;
  // The configuration header's cells to the grid's widths (and its index strip to
  // the grid's row index width), and its strip to the grid's scroll offset.
  virtual void fit_header(const std::vector<int>& widths, int index_width) = 0;
  virtual void place_header(int offset) = 0;
};

class SheetSizes : public QObject {
 public:
  // How often the end of a drag is looked for.
  static constexpr int RESIZE_CHECK_MS = 60;

  SheetSizes(editor::EditorDocument& document, SheetSizesHost& host, QObject* parent = nullptr);

  // The grid whose sizes these are: its resize notifications come here.
  void attach(SheetGrid* grid);

  // The grid's sizes as they stand (each at least 1), completed from the caches
  // to the document's shape.
  std::vector<int> column_widths() const;
  std::vector<int> row_heights() const;
  // The grid's widths (heights) taken into the document as one undo step, when
  // they differ from it; sync_cache does both.
  void commit(bool columns, const QString& label);
  void sync_cache();
  // The document's sizes shown in the grid.
  void show();

  // The header to the grid's widths and scroll position; a burst of scroll
  // updates is followed by one sync.
  void sync_header_widths();
  void sync_header_scroll();
  void queue_header_scroll_sync();
  // Scrolls the grid (and so the header) until the column (from 1) is in view.
  void show_column(int column);
  // A wheel turn over the header that no box takes: the grid scrolls sideways.
  void scroll_by_wheel(QWheelEvent* event);

 private:
  void on_resized(bool columns, int index, int size);
  void finish_resize(bool columns);
  void apply_to_selected(bool columns, int index);

  editor::EditorDocument& document_;
  SheetSizesHost& host_;
  SheetGrid* grid_ = nullptr;
  // Per direction (columns, rows): the section dragged last, and the job that
  // waits for the drag to end.
  std::optional<int> pending_[2];
  QTimer* resize_job_[2] = {nullptr, nullptr};
  QTimer* scroll_job_ = nullptr;
};

}  // namespace zendri::ui
