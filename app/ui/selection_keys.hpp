// The grid's spreadsheet-style keys: Ctrl+A (the filled block around the current
// cell, everything on the second press), Ctrl+Shift+arrow (to the edge of a filled
// run) and Ctrl+D / Ctrl+R (the cell above or to the left copied into the
// selection, one undo step of the grid).
//
// It knows the place that holds it only through SelectionKeysHost.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <utility>

#include "app/editor/document.hpp"
#include "app/editor/selection_fill.hpp"

class QWidget;

namespace zendri::ui {

class Dialogs;
class SheetGrid;

class SelectionKeysHost {
 public:
  virtual ~SelectionKeysHost() = default;
  virtual Dialogs& dialogs() = 0;
  virtual QWidget* dialog_parent() = 0;
  virtual void update_status(const QString& text) = 0;
  // The texts of grid rows first..last (numbers from 1) were replaced.
  virtual void rows_replaced(int first_grid_row, int last_grid_row) = 0;
};

class SelectionKeys : public QObject {
 public:
  SelectionKeys(const editor::EditorDocument& document, SelectionKeysHost& host, QObject* parent = nullptr);

  // The grid whose keys these are: the keys are bound on it.
  void attach(SheetGrid* grid);

  void select_contiguous_region();
  void select_contiguous_direction(editor::Direction direction);
  void fill_from_adjacent_cells(editor::FillDirection direction);

  // The Ctrl+Shift+arrow selection's anchor and focus cell (grid indices).
  std::optional<std::pair<int, int>> anchor() const { return anchor_; }
  std::optional<std::pair<int, int>> focus() const { return focus_; }

 private:
  const editor::EditorDocument& document_;
  SelectionKeysHost& host_;
  SheetGrid* sheet_ = nullptr;
  std::optional<std::pair<int, int>> anchor_;
  std::optional<std::pair<int, int>> focus_;
  // The selection the last Ctrl+A made (top, left, bottom + 1, right + 1), until
  // anything else changes the selection: a second Ctrl+A then selects everything.
  std::optional<std::array<int, 4>> ctrl_a_selection_;
  bool ctrl_a_selecting_ = false;
};

}  // namespace zendri::ui
