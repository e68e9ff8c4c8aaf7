// Changing the grid's shape: inserting and deleting columns and rows with every
// per-column setting, size and alignment attached, the commands of the context
// menus, and the menus themselves.
//
// The grid is always changed first; the document follows only once the grid has
// accepted the change. Each change is one step of the undo history: a macro
// holding the grid's own step and the document's step, each of which undoes
// exactly what it did (the document's steps are in app/editor/document_steps).
// After an undo or redo the window shows again what the step touched.
#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/common/utils.hpp"
#include "app/editor/document_steps.hpp"
#include "app/editor/shape_menus.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/main_window.hpp"

namespace zendri::ui {

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The error box of a change the grid refused (its operations only refuse
// positions outside the grid); `action` is "열 추가", "행 삭제", ...
void report_grid_refusal(Dialogs& dialogs, QWidget* parent, const QString& action) {
  dialogs.show_error(parent, QStringLiteral("오류"),
                     QStringLiteral("%1 중 오류가 발생했습니다:\n시트가 변경을 받아들이지 않았습니다.").arg(action));
}

}  // namespace

// ---------------------------------------------------------------------------
// The undo step

bool SpreadsheetApp::_shape_step(const QString& label, const std::function<bool()>& change) {
  editor::UndoHistory& history = *sheet_->undo_history();
  history.begin_macro(label.toStdString());
  // The grid's shape notifications belong to the step: they do not reshape the
  // document on their own.
  restoring_document_ = true;
  bool ok = false;
  try {
    ok = change();
  } catch (...) {
    ok = false;
  }
  if (ok) {
    history.end_macro();
  } else {
    // Nothing is kept of a refused change: what it did is undone.
    history.abort_macro();
  }
  restoring_document_ = false;
  document_.take_changes();
  return ok;
}

void SpreadsheetApp::_show_document() {
  if (sheet_ == nullptr) return;
  header_->clear_label_cache();
  _apply_sheet_dimensions();
  _apply_alignment_cache();
  apply_note_row_display();
  _setup_config_headers();
  sync_header_widths();
}

void SpreadsheetApp::_on_grid_reordered(Qt::Orientation orientation, const std::vector<int>& order) {
  // Inside the grid's move macro: the moved columns take their records, widths and
  // column alignments along (rows their heights and row alignments).
  header_->_sync_column_settings_from_widgets(false);
  auto step = std::make_unique<editor::MoveStep>(document_, orientation == Qt::Horizontal ? "열 이동" : "행 이동",
                                                 orientation == Qt::Horizontal, order);
  if (!step->valid()) return;
  sheet_->undo_history()->push(std::move(step));
  document_.take_changes();
  // The grid has moved its texts and sizes already; the rest is shown now.
  _show_document();
}

// The whole columns selected. A selection of every cell (all column headers
// dragged over, or Ctrl+A twice) counts as every column as well as every row.
std::vector<int> SpreadsheetApp::_selected_whole_columns() const {
  std::vector<int> selected = sheet_->selected_whole_columns();
  if (selected.empty() && sheet_->row_count() > 0 && sheet_->column_count() > 0) {
    const auto rows = sheet_->selected_whole_rows();
    if (static_cast<int>(rows.size()) == sheet_->row_count()) {
      for (int c = 0; c < sheet_->column_count(); ++c) selected.push_back(c);
    }
  }
  return selected;
}

// ---------------------------------------------------------------------------
// Columns

bool SpreadsheetApp::_insert_columns_at(int position, int count) {
  if (sheet_ == nullptr || count < 1) return false;
  const editor::ShapeSpan span = document_.plan_column_insert(position, count);
  if (!span.ok()) return false;
  _sync_sheet_dimension_cache();
  header_->_sync_column_settings_from_widgets(false);
  const bool ok = _shape_step(QStringLiteral("열 추가"), [&] {
    if (!sheet_->insert_columns(span.first_index(), span.count,
                                std::vector<int>(static_cast<size_t>(span.count), editor::DEFAULT_COLUMN_WIDTH))) {
      report_grid_refusal(dialogs(), this, QStringLiteral("열 추가"));
      return false;
    }
    sheet_->undo_history()->push(
        std::make_unique<editor::InsertSpanStep>(document_, "열 추가", true, span.first, span.count));
    return true;
  });
  if (!ok) return false;
  _show_document();
  try {
    sheet_->select_column(span.first_index());
  } catch (...) {
  }
  return true;
}

bool SpreadsheetApp::_delete_columns_at(int first, int count) {
  if (sheet_ == nullptr || count < 1) return false;
  const editor::ShapeSpan span = document_.plan_column_delete(first, count);
  if (!span.ok()) {
    dialogs().show_warning(this, QStringLiteral("경고"), q(editor::refusal_message(span.refusal)));
    return false;
  }
  _sync_sheet_dimension_cache();
  header_->_sync_column_settings_from_widgets(false);
  const bool ok = _shape_step(QStringLiteral("열 삭제"), [&] {
    if (!sheet_->delete_columns(span.first_index(), span.count)) {
      report_grid_refusal(dialogs(), this, QStringLiteral("열 삭제"));
      return false;
    }
    sheet_->undo_history()->push(std::make_unique<editor::DeleteColumnsStep>(document_, "열 삭제", span.first, span.count));
    return true;
  });
  if (!ok) return false;
  _show_document();
  try {
    sheet_->select_column(std::min(span.first_index(), document_.max_cols() - 1));
  } catch (...) {
  }
  return true;
}

void SpreadsheetApp::insert_column_before(int column) {
  if (_insert_columns_at(column, 1)) {
    update_status(QStringLiteral("%1열 앞에 열이 추가되었습니다. (총 %2열)")
                      .arg(get_column_label(column))
                      .arg(document_.max_cols()));
  }
}

void SpreadsheetApp::insert_column_after(int column) {
  if (_insert_columns_at(column + 1, 1)) {
    update_status(QStringLiteral("%1열 뒤에 열이 추가되었습니다. (총 %2열)")
                      .arg(get_column_label(column))
                      .arg(document_.max_cols()));
  }
}

void SpreadsheetApp::delete_column(int column) {
  if (sheet_ == nullptr) return;
  std::vector<int> indices;
  const std::vector<int> selected = _selected_whole_columns();
  if (std::find(selected.begin(), selected.end(), column - 1) != selected.end()) {
    for (int index : selected) {
      if (index < document_.max_cols()) indices.push_back(index);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  } else {
    indices.push_back(column - 1);
  }
  if (indices.empty()) return;
  if (static_cast<int>(indices.size()) >= document_.max_cols()) {
    dialogs().show_warning(this, QStringLiteral("경고"), q(editor::refusal_message(editor::ShapeRefusal::keep_one_column)));
    return;
  }
  // A long selection is named by its first few columns and how many more, so the
  // question stays a few lines tall.
  std::vector<std::string> labels;
  for (int index : indices) labels.push_back(get_column_label(index + 1).toStdString());
  const QString labels_str = q(common::capped_name_list(labels, "열"));
  const QString question =
      indices.size() > 1
          ? QStringLiteral("정말로 선택된 %1개의 열(%2)을 삭제하시겠습니까?\n삭제된 설정과 데이터는 복구할 수 없습니다.")
                .arg(indices.size())
                .arg(labels_str)
          : QStringLiteral("정말로 %1열을 삭제하시겠습니까?\n삭제된 설정과 데이터는 복구할 수 없습니다.").arg(labels_str);
  if (!dialogs().ask_yes_no_to_delete(this, QStringLiteral("열 삭제 확인"), question)) return;
  // Runs of consecutive columns, the rightmost first, so that the indices of the
  // runs still to come stay valid; all of them one step of the history.
  const auto runs = editor::consecutive_runs(indices);
  int success_count = 0;
  editor::UndoHistory& history = *sheet_->undo_history();
  history.begin_macro("열 삭제");
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    const int length = it->second - it->first + 1;
    if (_delete_columns_at(it->first + 1, length)) success_count += length;
  }
  history.end_macro();
  if (success_count > 0) {
    update_status(QStringLiteral("%1개의 열이 삭제되었습니다. (총 %2열)").arg(success_count).arg(document_.max_cols()));
  }
}

// ---------------------------------------------------------------------------
// Rows

bool SpreadsheetApp::_insert_rows_at(int position, int count) {
  if (sheet_ == nullptr || count < 1) return false;
  const editor::ShapeSpan span = document_.plan_row_insert(position, count);
  if (!span.ok()) return false;
  // Row changes leave every column setting as it is; what the header's widgets
  // hold is taken over first.
  header_->_sync_column_settings_from_widgets(false);
  _sync_sheet_dimension_cache();
  const bool ok = _shape_step(QStringLiteral("행 추가"), [&] {
    if (!sheet_->insert_rows(span.first_index(), span.count,
                             std::vector<int>(static_cast<size_t>(span.count), editor::DEFAULT_ROW_HEIGHT))) {
      report_grid_refusal(dialogs(), this, QStringLiteral("행 추가"));
      return false;
    }
    sheet_->undo_history()->push(
        std::make_unique<editor::InsertSpanStep>(document_, "행 추가", false, span.first, span.count));
    return true;
  });
  if (!ok) return false;
  apply_note_row_display();
  _apply_alignment_cache();
  try {
    sheet_->select_row(span.first_index());
  } catch (...) {
  }
  return true;
}

bool SpreadsheetApp::_delete_rows_at(int first, int count) {
  if (sheet_ == nullptr || count < 1) return false;
  const editor::ShapeSpan span = document_.plan_row_delete(first, count);
  if (!span.ok()) {
    dialogs().show_warning(this, QStringLiteral("경고"), q(editor::refusal_message(span.refusal)));
    return false;
  }
  header_->_sync_column_settings_from_widgets(false);
  _sync_sheet_dimension_cache();
  const bool ok = _shape_step(QStringLiteral("행 삭제"), [&] {
    if (!sheet_->delete_rows(span.first_index(), span.count)) {
      report_grid_refusal(dialogs(), this, QStringLiteral("행 삭제"));
      return false;
    }
    std::vector<int> numbers;
    for (int r = span.first; r < span.first + span.count; ++r) numbers.push_back(r);
    sheet_->undo_history()->push(std::make_unique<editor::DeleteRowsStep>(document_, "행 삭제", std::move(numbers)));
    return true;
  });
  if (!ok) return false;
  apply_note_row_display();
  _apply_alignment_cache();
  try {
    sheet_->select_row(std::min(span.first_index(), document_.max_rows() - 1));
  } catch (...) {
  }
  return true;
}

void SpreadsheetApp::insert_row_before(int row) {
  if (_insert_rows_at(row, 1)) {
    update_status(QStringLiteral("%1행 앞에 행이 추가되었습니다. (총 %2행)")
                      .arg(q(editor::row_label(row)))
                      .arg(document_.max_rows()));
  }
}

void SpreadsheetApp::insert_row_after(int row) {
  if (_insert_rows_at(row + 1, 1)) {
    update_status(QStringLiteral("%1행 뒤에 행이 추가되었습니다. (총 %2행)")
                      .arg(q(editor::row_label(row)))
                      .arg(document_.max_rows()));
  }
}

void SpreadsheetApp::delete_row(int row) {
  if (sheet_ == nullptr) return;
  std::vector<int> indices;
  const std::vector<int> selected = sheet_->selected_whole_rows();
  if (std::find(selected.begin(), selected.end(), row - 1) != selected.end()) {
    indices = selected;
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  } else {
    indices.push_back(row - 1);
  }
  std::erase(indices, 0);  // the note row stays
  if (indices.empty()) {
    dialogs().show_warning(this, QStringLiteral("경고"), q(editor::refusal_message(editor::ShapeRefusal::note_row)));
    return;
  }
  std::vector<std::string> labels;
  for (int index : indices) labels.push_back(editor::row_label(index + 1));
  const QString labels_str = q(common::capped_name_list(labels, "행"));
  const QString question =
      indices.size() > 1
          ? QStringLiteral("정말로 선택된 %1개의 행(%2)을 삭제하시겠습니까?\n삭제된 데이터는 복구할 수 없습니다.")
                .arg(indices.size())
                .arg(labels_str)
          : QStringLiteral("정말로 %1행을 삭제하시겠습니까?\n삭제된 데이터는 복구할 수 없습니다.").arg(labels_str);
  if (!dialogs().ask_yes_no_to_delete(this, QStringLiteral("행 삭제 확인"), question)) return;
  // The same result as deleting them one at a time from the highest down, in one
  // grid step whatever the number of rows.
  int success_count = 0;
  if (indices.size() == 1) {
    success_count = _delete_rows_at(indices.front() + 1, 1) ? 1 : 0;
  } else {
    header_->_sync_column_settings_from_widgets(false);
    _sync_sheet_dimension_cache();
    std::vector<int> numbers;
    numbers.reserve(indices.size());
    for (int index : indices) {
      if (index < document_.max_rows()) numbers.push_back(index + 1);
    }
    const bool ok = _shape_step(QStringLiteral("행 삭제"), [&] {
      std::vector<int> grid_rows;
      grid_rows.reserve(numbers.size());
      for (int number : numbers) grid_rows.push_back(number - 1);
      if (numbers.empty() || !sheet_->delete_row_set(grid_rows)) {
        report_grid_refusal(dialogs(), this, QStringLiteral("행 삭제"));
        return false;
      }
      auto step = std::make_unique<editor::DeleteRowsStep>(document_, "행 삭제", numbers);
      success_count = step->count();
      sheet_->undo_history()->push(std::move(step));
      return true;
    });
    if (ok) {
      apply_note_row_display();
      _apply_alignment_cache();
      try {
        sheet_->select_row(std::min(numbers.front() - 1, document_.max_rows() - 1));
      } catch (...) {
      }
    }
  }
  if (success_count > 0) {
    update_status(QStringLiteral("%1개의 행이 삭제되었습니다. (총 %2행)").arg(success_count).arg(document_.max_rows()));
  }
}

// ---------------------------------------------------------------------------
// Context menus

namespace {

void run_menu(QMenu& menu, const std::vector<editor::MenuEntry>& entries, const std::function<void(editor::ShapeCommand)>& act,
              const std::function<void(QMenu*)>& hook, const QPoint& global_pos) {
  menu.setTearOffEnabled(false);
  for (const editor::MenuEntry& entry : entries) {
    if (entry.separator_before) menu.addSeparator();
    QAction* action = menu.addAction(QString::fromStdString(entry.label));
    action->setEnabled(entry.enabled && entry.command != editor::ShapeCommand::none);
    const editor::ShapeCommand command = entry.command;
    QObject::connect(action, &QAction::triggered, &menu, [act, command] { act(command); });
  }
  if (hook) {
    hook(&menu);
  } else {
    menu.exec(global_pos);
  }
}

}  // namespace

void SpreadsheetApp::_open_column_menu(std::optional<int> column, const QPoint& global_pos) {
  if (sheet_ == nullptr) return;
  if (!column) {
    const int under = sheet_->column_header()->logicalIndexAt(sheet_->column_header()->mapFromGlobal(global_pos));
    if (under >= 0) {
      column = under + 1;
    } else if (const auto selected = _selected_whole_columns(); !selected.empty()) {
      column = selected.front() + 1;
    } else if (const auto current = sheet_->current_cell()) {
      column = current->second + 1;
    }
  }
  if (!column || *column < 1 || *column > document_.max_cols()) return;
  const int c = *column;
  std::vector<int> selected = _selected_whole_columns();
  if (std::find(selected.begin(), selected.end(), c - 1) == selected.end()) {
    try {
      sheet_->select_column(c - 1);
    } catch (...) {
    }
    selected = {c - 1};
  }
  const auto entries = editor::column_menu_entries(c, static_cast<int>(selected.size()), automation_running());
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("column_menu"));
  run_menu(
      menu, entries,
      [this, c](editor::ShapeCommand command) {
        switch (command) {
          case editor::ShapeCommand::insert_column_before: insert_column_before(c); break;
          case editor::ShapeCommand::insert_column_after: insert_column_after(c); break;
          case editor::ShapeCommand::delete_column: delete_column(c); break;
          default: break;
        }
      },
      menu_hook, global_pos);
}

void SpreadsheetApp::_open_row_menu(const QPoint& global_pos) {
  if (sheet_ == nullptr) return;
  std::optional<int> row;
  const int under = sheet_->row_index()->logicalIndexAt(sheet_->row_index()->mapFromGlobal(global_pos));
  if (under >= 0) {
    row = under + 1;
  } else if (const auto selected = sheet_->selected_whole_rows(); !selected.empty()) {
    row = selected.front() + 1;
  } else if (const auto current = sheet_->current_cell()) {
    row = current->first + 1;
  }
  if (!row || *row < 1 || *row > document_.max_rows()) return;
  const int r = *row;
  std::vector<int> selected = sheet_->selected_whole_rows();
  if (std::find(selected.begin(), selected.end(), r - 1) == selected.end()) {
    try {
      sheet_->select_row(r - 1);
    } catch (...) {
    }
    selected = {r - 1};
  }
  const bool note_selected = std::find(selected.begin(), selected.end(), 0) != selected.end();
  const auto entries =
      editor::row_menu_entries(r, static_cast<int>(selected.size()), note_selected, automation_running());
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("row_menu"));
  run_menu(
      menu, entries,
      [this, r](editor::ShapeCommand command) {
        switch (command) {
          case editor::ShapeCommand::insert_row_before: insert_row_before(r); break;
          case editor::ShapeCommand::insert_row_after: insert_row_after(r); break;
          case editor::ShapeCommand::delete_row: delete_row(r); break;
          default: break;
        }
      },
      menu_hook, global_pos);
}

// Right button, or Ctrl and the left button, on the grid's column header or row
// index opens the menu; the press goes no further.
class GridMenuFilter : public QObject {
 public:
  GridMenuFilter(SpreadsheetApp* window, bool columns) : QObject(window), window_(window), columns_(columns) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool ctrl = (mouse->modifiers() & Qt::ControlModifier) != 0;
    if (!(mouse->button() == Qt::RightButton || (mouse->button() == Qt::LeftButton && ctrl))) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    if (columns_) {
      window_->_open_column_menu(std::nullopt, global);
    } else {
      window_->_open_row_menu(global);
    }
    return true;
  }

 private:
  SpreadsheetApp* window_;
  bool columns_;
};

void SpreadsheetApp::_bind_grid_menus() {
  if (sheet_ == nullptr) return;
  sheet_->column_header()->viewport()->installEventFilter(new GridMenuFilter(this, true));
  sheet_->row_index()->viewport()->installEventFilter(new GridMenuFilter(this, false));
  _bind_undo_history();
}

}  // namespace zendri::ui
