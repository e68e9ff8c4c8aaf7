// Spreadsheet-style keys of the grid: Ctrl+A selects the filled block around the
// current cell (and everything on the second press), Ctrl+Shift+arrow extends the
// selection to the edge of a filled run, Ctrl+D and Ctrl+R copy the cell above or
// to the left. The rules themselves live in app/editor/selection_fill; this file
// reads the grid, applies what they say and reports in the status bar.
#include "app/ui/selection_keys.hpp"

#include <QItemSelectionModel>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

#include "app/editor/selection_fill.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/dialogs.hpp"

namespace zendri::ui {

namespace {

using editor::GridCell;

QString address(int row, int column) {
  return QString::fromStdString(editor::grid_address({row, column}));
}

QString failure_text(const char* prefix, const std::exception& e) {
  return QString::fromUtf8(prefix) + QString::fromUtf8(e.what());
}

// The grid's current cell; without one, the top-left corner of the selection.
std::optional<GridCell> active_cell(const SheetGrid& grid) {
  if (const auto current = grid.current_cell()) return GridCell{current->first, current->second};
  if (const auto bounds = grid.selection_bounds()) return GridCell{(*bounds)[0], (*bounds)[1]};
  return std::nullopt;
}

bool selection_equals(const SheetGrid& grid, int top, int left, int bottom, int right) {
  const auto bounds = grid.selection_bounds();
  return bounds && *bounds == CellBounds{top, left, bottom, right};
}

}  // namespace

SelectionKeys::SelectionKeys(const editor::EditorDocument& document, SelectionKeysHost& host, QObject* parent)
    : QObject(parent), document_(document), host_(host) {}

void SelectionKeys::attach(SheetGrid* grid) {
  sheet_ = grid;
  if (sheet_ == nullptr) return;
  // Whatever else changes the selection (a click, another command) makes the next
  // Ctrl+A a first one again.
  connect(sheet_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!ctrl_a_selecting_) ctrl_a_selection_.reset();
  });
  // Ctrl with the upper-case letter (Shift held) does the same as the lower-case one.
  const Qt::KeyboardModifiers ctrl_forms[] = {Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier};
  for (const Qt::KeyboardModifiers mods : ctrl_forms) {
    sheet_->bind_key(QKeyCombination(mods, Qt::Key_A), [this] { select_contiguous_region(); });
    sheet_->bind_key(QKeyCombination(mods, Qt::Key_D),
                    [this] { fill_from_adjacent_cells(editor::FillDirection::down); });
    sheet_->bind_key(QKeyCombination(mods, Qt::Key_R),
                    [this] { fill_from_adjacent_cells(editor::FillDirection::right); });
  }
  const std::pair<Qt::Key, editor::Direction> arrows[] = {{Qt::Key_Up, editor::Direction::up},
                                                          {Qt::Key_Down, editor::Direction::down},
                                                          {Qt::Key_Left, editor::Direction::left},
                                                          {Qt::Key_Right, editor::Direction::right}};
  for (const auto& [key, direction] : arrows) {
    const editor::Direction d = direction;
    sheet_->bind_key(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key),
                    [this, d] { select_contiguous_direction(d); });
  }
}

namespace {

// The usable area: the window's counts and the grid's shape (every grid row is as
// long as the grid is wide), the smaller of each.
editor::UsableArea usable_area_of(const SheetGrid& grid, int max_rows, int max_cols) {
  return editor::usable_area(grid.row_count(), grid.column_count(), max_rows, max_cols);
}

}  // namespace

void SelectionKeys::select_contiguous_region() {
  if (sheet_ == nullptr) return;
  try {
    const auto active = active_cell(*sheet_);
    if (!active) {
      host_.update_status(QStringLiteral("연속 범위를 선택할 기준 셀을 먼저 선택하세요."));
      return;
    }
    const editor::UsableArea area = usable_area_of(*sheet_, document_.max_rows(), document_.max_cols());
    if (area.empty()) return;
    const GridCell cell = area.clamp(*active);
    const SheetRows& texts = sheet_->sheet_model()->rows();

    // Everything on the second press: when the selection is still the one the
    // previous Ctrl+A made. A click on a cell also selects just that cell, which
    // is not a first press.
    auto second_press = [this](int top, int left, int bottom, int right) {
      const CellBounds box{top, left, bottom, right};
      return ctrl_a_selection_ == box && selection_equals(*sheet_, top, left, bottom, right);
    };
    // Selections made here are remembered as this command's own.
    auto select = [this](const std::function<void()>& change, const std::optional<CellBounds>& made) {
      ctrl_a_selecting_ = true;
      try {
        change();
      } catch (...) {
        ctrl_a_selecting_ = false;
        throw;
      }
      ctrl_a_selecting_ = false;
      ctrl_a_selection_ = made;
    };
    auto select_everything = [&] {
      select([this] { sheet_->select_all_cells(); }, std::nullopt);
      host_.update_status(QStringLiteral("전체 셀 선택"));
      anchor_.reset();
      focus_.reset();
    };

    if (!editor::cell_has_data(texts, cell.row, cell.column)) {
      if (second_press(cell.row, cell.column, cell.row + 1, cell.column + 1)) {
        select_everything();
        return;
      }
      select(
          [&] {
            sheet_->clear_cell_selection();
            sheet_->select_cell(cell.row, cell.column);
          },
          CellBounds{cell.row, cell.column, cell.row + 1, cell.column + 1});
      host_.update_status(QStringLiteral("현재 셀이 비어 있어 현재 셀만 선택했습니다."));
      return;
    }

    const editor::CellRect region = editor::grow_data_region(texts, area, cell);
    if (second_press(region.top, region.left, region.bottom + 1, region.right + 1)) {
      select_everything();
      return;
    }
    // The current cell stays where the user started, so that the next press grows
    // the same block (its top-left corner may be empty).
    select(
        [&] {
          sheet_->clear_cell_selection();
          sheet_->create_selection_box(region.top, region.left, region.bottom + 1, region.right + 1,
                                       CellPos{cell.row, cell.column});
        },
        CellBounds{region.top, region.left, region.bottom + 1, region.right + 1});
    sheet_->redraw();
    host_.update_status(QStringLiteral("연속 범위 선택: %1:%2")
                      .arg(address(region.top, region.left), address(region.bottom, region.right)));
  } catch (const std::exception& e) {
    host_.dialogs().show_error(host_.dialog_parent(), QStringLiteral("범위 선택 오류"),
                         failure_text("연속 범위 선택 중 오류가 발생했습니다:\n", e));
  }
}

void SelectionKeys::select_contiguous_direction(editor::Direction direction) {
  if (sheet_ == nullptr) return;
  try {
    const editor::UsableArea area = usable_area_of(*sheet_, document_.max_rows(), document_.max_cols());
    if (area.empty()) return;

    // The remembered corners hold only while the selection is still the box they
    // span; anything else (a click, another command) starts afresh.
    std::optional<GridCell> anchor;
    std::optional<GridCell> focus;
    if (anchor_ && focus_) {
      const GridCell a{anchor_->first, anchor_->second};
      const GridCell f{focus_->first, focus_->second};
      if (selection_equals(*sheet_, std::min(a.row, f.row), std::min(a.column, f.column),
                           std::max(a.row, f.row) + 1, std::max(a.column, f.column) + 1)) {
        anchor = a;
        focus = f;
      }
    }
    if (!anchor) {
      anchor_.reset();
      focus_.reset();
      const auto active = active_cell(*sheet_);
      if (!active) {
        host_.update_status(QStringLiteral("범위를 선택할 기준 셀을 먼저 선택하세요."));
        return;
      }
      anchor = focus = *active;
    }
    const GridCell from = area.clamp(*focus);
    const GridCell fixed = area.clamp(*anchor);
    const GridCell to = editor::find_destination(sheet_->sheet_model()->rows(), area, from, direction);

    const int top = std::min(fixed.row, to.row);
    const int left = std::min(fixed.column, to.column);
    const int bottom = std::max(fixed.row, to.row);
    const int right = std::max(fixed.column, to.column);
    sheet_->clear_cell_selection();
    sheet_->create_selection_box(top, left, bottom + 1, right + 1);
    sheet_->see_cell(to.row, to.column);
    sheet_->redraw();
    anchor_ = std::make_pair(fixed.row, fixed.column);
    focus_ = std::make_pair(to.row, to.column);
    host_.update_status(QStringLiteral("단축키 범위 선택: %1:%2").arg(address(top, left), address(bottom, right)));
  } catch (const std::exception& e) {
    host_.dialogs().show_error(host_.dialog_parent(), QStringLiteral("단축키 오류"), failure_text("범위 선택 중 오류가 발생했습니다:\n", e));
  }
}

void SelectionKeys::fill_from_adjacent_cells(editor::FillDirection direction) {
  if (sheet_ == nullptr) return;
  const bool down = direction == editor::FillDirection::down;
  try {
    std::optional<CellBounds> bounds = sheet_->selection_bounds();
    if (!bounds) {
      const auto current = sheet_->current_cell();
      if (!current) {
        host_.update_status(QStringLiteral("복사할 대상 셀을 먼저 선택하세요."));
        return;
      }
      bounds = CellBounds{current->first, current->second, current->first + 1, current->second + 1};
    }
    const auto& b = *bounds;
    const auto plan = editor::plan_fill(direction, b[0], b[1], b[2], b[3], document_.max_rows(), document_.max_cols());
    if (!plan) {
      host_.update_status(down ? QStringLiteral("첫 행은 위 셀이 없어 Ctrl+D를 사용할 수 없습니다.")
                         : QStringLiteral("첫 열은 왼쪽 셀이 없어 Ctrl+R을 사용할 수 없습니다."));
      return;
    }
    if (plan->empty()) return;
    const QString action = down ? QStringLiteral("Ctrl+D 위 셀 복사") : QStringLiteral("Ctrl+R 왼쪽 셀 복사");
    // One undoable step; Ctrl+Z brings the old texts back.
    if (sheet_->fill_from_line(down, plan->source, plan->top, plan->left, plan->bottom, plan->right, action) > 0) {
      host_.rows_replaced(plan->top + 1, plan->bottom);  // the filled rows hold other data now
    }
    sheet_->redraw();
    host_.update_status(action + QStringLiteral(" 완료"));
  } catch (const std::exception& e) {
    host_.dialogs().show_error(host_.dialog_parent(), QStringLiteral("단축키 오류"), failure_text("셀 복사 중 오류가 발생했습니다:\n", e));
  }
}

}  // namespace zendri::ui
