#include "app/ui/sheet_editor.hpp"

#include <QKeyCombination>

#include <algorithm>
#include <utility>

#include "app/common/utils.hpp"
#include "app/editor/document_steps.hpp"
#include "app/editor/shape_menus.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/integer_dialog.hpp"
#include "app/ui/profile_card.hpp"

namespace zendri::ui {

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The grid's texts and shape exchanged with held ones: undo and redo both swap.
class SheetContentStep : public editor::UndoStep {
 public:
  SheetContentStep(SheetGrid& grid, std::string label, SheetRows texts, int rows, int columns)
      : editor::UndoStep(std::move(label)), grid_(grid), texts_(std::move(texts)), rows_(rows), columns_(columns) {}
  void redo() override { swap(); }
  void undo() override { swap(); }
  std::size_t cost() const override { return sizeof(*this) + texts_cost(texts_); }

 private:
  void swap() {
    const int rows = grid_.row_count();
    const int columns = grid_.column_count();
    texts_ = grid_.swap_sheet_data(std::move(texts_), rows_, columns_);
    rows_ = rows;
    columns_ = columns;
  }
  SheetGrid& grid_;
  SheetRows texts_;
  int rows_;
  int columns_;
};

}  // namespace

// What a load or "시트 초기화" replaces, kept for its undo step.
struct SheetEditor::ContentChange {
  editor::EditorState state;                    // the document before
  std::vector<std::vector<std::string>> texts;  // the grid's texts before
  int rows = 0;                                 // the grid's shape before
  int columns = 0;
  bool texts_taken = false;
};

SheetEditor::SheetEditor(editor::EditorDocument& document, SheetEditorHost& host) : document_(document), host_(host) {}

SheetEditor::~SheetEditor() = default;

editor::UndoHistory& SheetEditor::history() const { return *grid_->undo_history(); }

void SheetEditor::attach(SheetGrid* grid) {
  grid_ = grid;
  if (grid_ == nullptr) return;
  using Event = editor::UndoHistory::Event;
  // A value typed into the header and not yet committed is a step of its own.
  history().set_before_step([this] { host_.sync_header_widgets(); });
  history().set_listener([this](Event event, const std::string& label) {
    switch (event) {
      case Event::before_undo:
      case Event::before_redo:
        host_.replaying_edits(true);
        restoring_ = true;
        document_.take_changes();
        break;
      case Event::undone:
      case Event::redone:
        host_.replaying_edits(false);
        restoring_ = false;
        after_undo_redo(event == Event::undone, label);
        break;
      default: break;
    }
    if (history_watch_) history_watch_();
  });
  grid_->bind_key(QKeyCombination(Qt::ControlModifier, Qt::Key_Z), [this] { undo(); });
  for (const QKeyCombination key : {QKeyCombination(Qt::ControlModifier, Qt::Key_Y),
                                    QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)}) {
    grid_->bind_key(key, [this] { redo(); });
  }
  // The grid's own growth (a paste past the edge) and shape changes by its undo.
  QObject::connect(grid_, &SheetGrid::shape_changed, grid_,
                   [this](int rows, int columns) { on_grid_shape_changed(rows, columns); });
  // Columns and rows dragged to another place: their settings go with them.
  QObject::connect(grid_, &SheetGrid::reordered, grid_, [this](Qt::Orientation orientation, const std::vector<int>& order) {
    on_grid_reordered(orientation == Qt::Horizontal, order);
  });
}

// ---------------------------------------------------------------------------
// Showing

void SheetEditor::show_changes(const editor::DocumentChanges& changes) {
  if (grid_ == nullptr) return;
  if (changes.shape) {
    host_.show_sizes();
    host_.show_alignments();
    host_.show_note_row();
    host_.rebuild_header();
    host_.sync_header_widths();
  } else {
    if (changes.widths || changes.heights) host_.show_sizes();
    if (changes.alignments) host_.show_alignments();
    if (changes.all_columns) {
      host_.rebuild_header();
    } else {
      for (int column : changes.columns) host_.show_header_column(column);
    }
    if (changes.widths) host_.sync_header_widths();
  }
  if (changes.start) host_.show_start_action();
}

void SheetEditor::show_document() {
  editor::DocumentChanges everything;
  everything.shape = true;
  show_changes(everything);
}

editor::DocumentChanges SheetEditor::follow_grid_shape() {
  editor::DocumentChanges changes;
  if (grid_ == nullptr) return changes;
  const int rows = grid_->row_count();
  const int columns = grid_->column_count();
  if (rows == document_.max_rows() && columns == document_.max_cols()) return changes;
  if (columns != document_.max_cols()) {
    // New columns get their header cells; what the widgets hold is taken over
    // first, since the header is rebuilt from the column records.
    host_.sync_header_widgets();
    changes.all_columns = true;
  }
  document_.fit_shape(rows, columns);
  changes.shape = true;
  return changes;
}

void SheetEditor::on_grid_shape_changed(int rows, int /*columns*/) {
  // While a shape step runs or is undone, the step itself keeps the document in
  // line; this is only for the grid's own growth.
  if (restoring_) return;
  const bool rows_changed = rows != document_.max_rows();
  const editor::DocumentChanges changes = follow_grid_shape();
  document_.take_changes();
  if (changes.all_columns) host_.rebuild_header();
  if (rows_changed) host_.show_note_row();
  host_.sync_header_widths();
}

void SheetEditor::on_grid_reordered(bool columns, const std::vector<int>& order) {
  // Inside the grid's move macro: the moved columns take their records, widths and
  // column alignments along (rows their heights and row alignments).
  host_.sync_header_widgets();
  auto step = std::make_unique<editor::MoveStep>(document_, columns ? "열 이동" : "행 이동", columns, order);
  if (!step->valid()) return;
  history().push(std::move(step));
  document_.take_changes();
  // The grid has moved its texts and sizes already; the rest is shown now.
  show_document();
}

// ---------------------------------------------------------------------------
// The shape step

void SheetEditor::report_grid_refusal(const QString& action) {
  // The grid's operations only refuse positions outside the grid.
  host_.dialogs().show_error(host_.dialog_parent(), QStringLiteral("오류"),
                             QStringLiteral("%1 중 오류가 발생했습니다:\n시트가 변경을 받아들이지 않았습니다.").arg(action));
}

bool SheetEditor::run_shape_step(const ShapeChange& change) {
  if (grid_ == nullptr) return false;
  // What the header's widgets and the grid's sizes hold is taken over first: row
  // changes leave every column setting as it is, column changes carry them along.
  host_.sync_header_widgets();
  host_.sync_sizes();
  editor::UndoHistory& history = this->history();
  history.begin_macro(change.label.toStdString());
  // The grid's shape notifications belong to the step: they do not reshape the
  // document on their own.
  restoring_ = true;
  bool ok = false;
  try {
    ok = change.grid();
    if (!ok && change.report_refusal) report_grid_refusal(change.label);
    if (ok) {
      auto step = change.document();
      ok = step != nullptr;
      if (ok) history.push(std::move(step));
    }
  } catch (...) {
    ok = false;
  }
  if (ok) {
    history.end_macro();
  } else {
    // Nothing is kept of a refused change: what it did is undone.
    history.abort_macro();
  }
  restoring_ = false;
  document_.take_changes();
  if (!ok) return false;
  if (change.columns) {
    show_document();
  } else {
    host_.show_note_row();
    host_.show_alignments();
  }
  if (change.select) {
    if (const std::optional<int> index = change.select()) {
      try {
        if (change.columns) {
          grid_->select_column(*index);
        } else {
          grid_->select_row(*index);
        }
      } catch (...) {
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Columns

bool SheetEditor::insert_columns_at(int position, int count) {
  if (grid_ == nullptr || count < 1) return false;
  const editor::ShapeSpan span = document_.plan_column_insert(position, count);
  if (!span.ok()) return false;
  return run_shape_step(ShapeChange{
      QStringLiteral("열 추가"), true,
      [&] {
        return grid_->insert_columns(span.first_index(), span.count,
                                     std::vector<int>(static_cast<size_t>(span.count), editor::DEFAULT_COLUMN_WIDTH));
      },
      [&] { return std::make_unique<editor::InsertSpanStep>(document_, "열 추가", true, span.first, span.count); }, true,
      [&] { return std::optional<int>(span.first_index()); }});
}

bool SheetEditor::delete_columns_at(int first, int count) {
  if (grid_ == nullptr || count < 1) return false;
  const editor::ShapeSpan span = document_.plan_column_delete(first, count);
  if (!span.ok()) {
    host_.dialogs().show_warning(host_.dialog_parent(), QStringLiteral("경고"), q(editor::refusal_message(span.refusal)));
    return false;
  }
  return run_shape_step(ShapeChange{
      QStringLiteral("열 삭제"), true, [&] { return grid_->delete_columns(span.first_index(), span.count); },
      [&] { return std::make_unique<editor::DeleteColumnsStep>(document_, "열 삭제", span.first, span.count); }, true,
      [&] { return std::optional<int>(std::min(span.first_index(), document_.max_cols() - 1)); }});
}

void SheetEditor::insert_column_before(int column) {
  if (insert_columns_at(column, 1)) {
    host_.update_status(QStringLiteral("%1열 앞에 열이 추가되었습니다. (총 %2열)")
                            .arg(host_.column_label(column))
                            .arg(document_.max_cols()));
  }
}

void SheetEditor::insert_column_after(int column) {
  if (insert_columns_at(column + 1, 1)) {
    host_.update_status(QStringLiteral("%1열 뒤에 열이 추가되었습니다. (총 %2열)")
                            .arg(host_.column_label(column))
                            .arg(document_.max_cols()));
  }
}

std::vector<int> SheetEditor::selected_whole_columns() const {
  std::vector<int> selected = grid_->selected_whole_columns();
  if (selected.empty() && grid_->row_count() > 0 && grid_->column_count() > 0) {
    const auto rows = grid_->selected_whole_rows();
    if (static_cast<int>(rows.size()) == grid_->row_count()) {
      for (int c = 0; c < grid_->column_count(); ++c) selected.push_back(c);
    }
  }
  return selected;
}

void SheetEditor::delete_column(int column) {
  if (grid_ == nullptr) return;
  std::vector<int> indices;
  const std::vector<int> selected = selected_whole_columns();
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
    host_.dialogs().show_warning(host_.dialog_parent(), QStringLiteral("경고"),
                                 q(editor::refusal_message(editor::ShapeRefusal::keep_one_column)));
    return;
  }
  // A long selection is named by its first few columns and how many more, so the
  // question stays a few lines tall.
  std::vector<std::string> labels;
  for (int index : indices) labels.push_back(host_.column_label(index + 1).toStdString());
  const QString labels_str = q(common::capped_name_list(labels, "열"));
  const QString question =
      indices.size() > 1
          ? QStringLiteral("정말로 선택된 %1개의 열(%2)을 삭제하시겠습니까?\n삭제된 설정과 데이터는 복구할 수 없습니다.")
                .arg(indices.size())
                .arg(labels_str)
          : QStringLiteral("정말로 %1열을 삭제하시겠습니까?\n삭제된 설정과 데이터는 복구할 수 없습니다.").arg(labels_str);
  if (!host_.dialogs().ask_yes_no_to_delete(host_.dialog_parent(), QStringLiteral("열 삭제 확인"), question)) return;
  // Runs of consecutive columns, the rightmost first, so that the indices of the
  // runs still to come stay valid; all of them one step of the history.
  const auto runs = editor::consecutive_runs(indices);
  int success_count = 0;
  editor::UndoHistory& history = this->history();
  history.begin_macro("열 삭제");
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    const int length = it->second - it->first + 1;
    if (delete_columns_at(it->first + 1, length)) success_count += length;
  }
  history.end_macro();
  if (success_count > 0) {
    host_.update_status(
        QStringLiteral("%1개의 열이 삭제되었습니다. (총 %2열)").arg(success_count).arg(document_.max_cols()));
  }
}

// ---------------------------------------------------------------------------
// Rows

bool SheetEditor::insert_rows_at(int position, int count) {
  if (grid_ == nullptr || count < 1) return false;
  const editor::ShapeSpan span = document_.plan_row_insert(position, count);
  if (!span.ok()) return false;
  return run_shape_step(ShapeChange{
      QStringLiteral("행 추가"), false,
      [&] {
        return grid_->insert_rows(span.first_index(), span.count,
                                  std::vector<int>(static_cast<size_t>(span.count), editor::DEFAULT_ROW_HEIGHT));
      },
      [&] { return std::make_unique<editor::InsertSpanStep>(document_, "행 추가", false, span.first, span.count); }, true,
      [&] { return std::optional<int>(span.first_index()); }});
}

bool SheetEditor::delete_rows_at(int first, int count) {
  if (grid_ == nullptr || count < 1) return false;
  const editor::ShapeSpan span = document_.plan_row_delete(first, count);
  if (!span.ok()) {
    host_.dialogs().show_warning(host_.dialog_parent(), QStringLiteral("경고"), q(editor::refusal_message(span.refusal)));
    return false;
  }
  return run_shape_step(ShapeChange{
      QStringLiteral("행 삭제"), false, [&] { return grid_->delete_rows(span.first_index(), span.count); },
      [&] {
        std::vector<int> numbers;
        for (int r = span.first; r < span.first + span.count; ++r) numbers.push_back(r);
        return std::make_unique<editor::DeleteRowsStep>(document_, "행 삭제", std::move(numbers));
      },
      true, [&] { return std::optional<int>(std::min(span.first_index(), document_.max_rows() - 1)); }});
}

void SheetEditor::insert_row_before(int row) {
  if (insert_rows_at(row, 1)) {
    host_.update_status(QStringLiteral("%1행 앞에 행이 추가되었습니다. (총 %2행)")
                            .arg(q(editor::row_label(row)))
                            .arg(document_.max_rows()));
  }
}

void SheetEditor::insert_row_after(int row) {
  if (insert_rows_at(row + 1, 1)) {
    host_.update_status(QStringLiteral("%1행 뒤에 행이 추가되었습니다. (총 %2행)")
                            .arg(q(editor::row_label(row)))
                            .arg(document_.max_rows()));
  }
}

void SheetEditor::delete_row(int row) {
  if (grid_ == nullptr) return;
  std::vector<int> indices;
  const std::vector<int> selected = grid_->selected_whole_rows();
  if (std::find(selected.begin(), selected.end(), row - 1) != selected.end()) {
    indices = selected;
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  } else {
    indices.push_back(row - 1);
  }
  std::erase(indices, 0);  // the note row stays
  if (indices.empty()) {
    host_.dialogs().show_warning(host_.dialog_parent(), QStringLiteral("경고"),
                                 q(editor::refusal_message(editor::ShapeRefusal::note_row)));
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
  if (!host_.dialogs().ask_yes_no_to_delete(host_.dialog_parent(), QStringLiteral("행 삭제 확인"), question)) return;
  // The same result as deleting them one at a time from the highest down, in one
  // grid step whatever the number of rows.
  int success_count = 0;
  if (indices.size() == 1) {
    success_count = delete_rows_at(indices.front() + 1, 1) ? 1 : 0;
  } else {
    std::vector<int> numbers;
    numbers.reserve(indices.size());
    for (int index : indices) {
      if (index < document_.max_rows()) numbers.push_back(index + 1);
    }
    run_shape_step(ShapeChange{
        QStringLiteral("행 삭제"), false,
        [&] {
          std::vector<int> grid_rows;
          grid_rows.reserve(numbers.size());
          for (int number : numbers) grid_rows.push_back(number - 1);
          return !numbers.empty() && grid_->delete_row_set(grid_rows);
        },
        [&] {
          auto step = std::make_unique<editor::DeleteRowsStep>(document_, "행 삭제", numbers);
          success_count = step->count();
          return step;
        },
        true, [&] { return std::optional<int>(std::min(numbers.front() - 1, document_.max_rows() - 1)); }});
  }
  if (success_count > 0) {
    host_.update_status(
        QStringLiteral("%1개의 행이 삭제되었습니다. (총 %2행)").arg(success_count).arg(document_.max_rows()));
  }
}

// ---------------------------------------------------------------------------
// The toolbar's add commands: "＋ 열 추가" asks for a count and inserts that many
// columns after the last one; "＋ 행 추가" appends rows at the end.

void SheetEditor::add_column() {
  const std::optional<int> count = host_.dialogs().ask_integer(
      host_.dialog_parent(),
      IntegerRequest{QStringLiteral("열 추가"), QStringLiteral("추가할 열의 개수를 입력하세요"), 1, 1, 50});
  if (!count) return;
  if (insert_columns_at(document_.max_cols() + 1, *count)) {
    host_.update_status(QStringLiteral("%1개의 열이 추가되었습니다. (총 %2열)").arg(*count).arg(document_.max_cols()));
  }
}

void SheetEditor::add_rows() {
  const std::optional<int> count = host_.dialogs().ask_integer(
      host_.dialog_parent(),
      IntegerRequest{QStringLiteral("행 추가"), QStringLiteral("추가할 행의 개수를 입력하세요"), 10, 1, 1000});
  if (!count || grid_ == nullptr) return;
  const int n = *count;
  // One grid step at the end: the same rows as appending them one at a time.
  const bool ok = run_shape_step(ShapeChange{
      QStringLiteral("행 추가"), false,
      [&] {
        return grid_->insert_rows(grid_->row_count(), n, std::vector<int>(static_cast<size_t>(n), editor::DEFAULT_ROW_HEIGHT));
      },
      [&] { return std::make_unique<editor::AppendRowsStep>(document_, "행 추가", n); }, false, {}});
  if (!ok) return;
  host_.update_status(QStringLiteral("%1개의 행이 추가되었습니다. (총 %2행)").arg(n).arg(document_.max_rows()));
}

// ---------------------------------------------------------------------------
// Undo and redo

void SheetEditor::record_step(std::unique_ptr<editor::UndoStep> step) {
  if (!step || grid_ == nullptr) return;
  history().push_done(std::move(step));
  document_.take_changes();
}

void SheetEditor::push_step(std::unique_ptr<editor::UndoStep> step) {
  if (!step || grid_ == nullptr) return;
  history().push(std::move(step));
  document_.take_changes();
}

void SheetEditor::undo() {
  if (grid_ == nullptr) return;
  if (host_.run_locks_edits()) {  // a paused run lets the user edit
    host_.update_status(QStringLiteral("자동화 실행 중에는 되돌릴 수 없습니다."));
    return;
  }
  if (grid_->is_editing()) return;
  if (!history().can_undo()) {
    host_.update_status(QStringLiteral("되돌릴 작업이 없습니다."));
    return;
  }
  grid_->undo();
}

void SheetEditor::redo() {
  if (grid_ == nullptr) return;
  if (host_.run_locks_edits()) {  // a paused run lets the user edit
    host_.update_status(QStringLiteral("자동화 실행 중에는 다시 실행할 수 없습니다."));
    return;
  }
  if (grid_->is_editing()) return;
  if (!history().can_redo()) {
    host_.update_status(QStringLiteral("다시 실행할 작업이 없습니다."));
    return;
  }
  grid_->redo();
}

void SheetEditor::after_undo_redo(bool undone, const std::string& label) {
  // The grid grew or shrank at its end on its own (the undo or redo of a paste
  // past the edge): the document follows with default columns and rows.
  if (grid_->row_count() != document_.max_rows() || grid_->column_count() != document_.max_cols()) {
    document_.fit_shape(grid_->row_count(), grid_->column_count());
    document_.changes().shape = true;
  }
  const editor::DocumentChanges changes = document_.take_changes();
  show_changes(changes);
  // A capture waiting for a column whose record came back from elsewhere has
  // nothing to write to any more.
  if (changes.shape || changes.all_columns) host_.cancel_capture();
  host_.update_status((undone ? QStringLiteral("실행 취소: ") : QStringLiteral("다시 실행: ")) + q(label));
}

// ---------------------------------------------------------------------------
// Replacing the whole content

void SheetEditor::begin_content_change() {
  auto change = std::make_unique<ContentChange>();
  change->state = document_.snapshot();
  change->rows = grid_->row_count();
  change->columns = grid_->column_count();
  content_change_ = std::move(change);
}

void SheetEditor::replace_texts(std::vector<std::vector<std::string>> texts) {
  if (content_change_ && !content_change_->texts_taken) {
    // The old texts go into the change's undo step.
    content_change_->texts = grid_->swap_sheet_data(std::move(texts), document_.max_rows(), document_.max_cols());
    content_change_->texts_taken = true;
  } else {
    grid_->set_sheet_data(std::move(texts));
  }
}

void SheetEditor::finish_content_change(const QString& label) {
  std::unique_ptr<ContentChange> change = std::move(content_change_);
  if (!change) return;
  editor::UndoHistory& history = this->history();
  history.begin_macro(label.toStdString());
  if (change->texts_taken) {
    history.push_done(std::make_unique<SheetContentStep>(*grid_, label.toStdString(), std::move(change->texts),
                                                         change->rows, change->columns));
  }
  history.push_done(std::make_unique<editor::SwapStateStep>(document_, label.toStdString(), std::move(change->state)));
  history.end_macro();
  document_.take_changes();
}

void SheetEditor::clear_all() {
  if (!host_.dialogs().ask_yes_no_to_delete(host_.dialog_parent(), QStringLiteral("확인"),
                                            QStringLiteral("모든 데이터와 설정을 초기화하시겠습니까?"))) {
    return;
  }
  if (grid_ == nullptr) return;
  // One undo step: the texts, alignments and column settings come back together.
  begin_content_change();
  replace_texts(SheetRows(static_cast<size_t>(document_.max_rows())));
  host_.show_note_row();
  document_.clear_alignments();
  host_.show_alignments();
  document_.reset_column_settings();
  host_.rebuild_header();
  finish_content_change(QStringLiteral("시트 초기화"));
  // The rows the marks speak of are gone: a resume or rerun would have nothing to run.
  host_.forget_all_run_marks();
  host_.update_status(QStringLiteral("모든 설정이 초기화되었습니다."));
}

bool SheetEditor::grow(bool rows, int position, int count) {
  if (grid_ == nullptr || count < 1) return false;
  bool ok = false;
  {
    // The grid's shape notification must not fit the document on its own: the
    // insertion below does that with defaults for the new ones.
    const bool was = std::exchange(restoring_, true);
    if (content_change_) {
      // Part of a load: its one undo step puts the old shape back.
      ok = position >= 1 && position - 1 <= (rows ? grid_->row_count() : grid_->column_count());
      if (ok && rows) grid_->raw_insert_rows(position - 1, SheetRows(static_cast<size_t>(count)), {});
      if (ok && !rows) grid_->raw_insert_columns(position - 1, count, {}, {});
    } else {
      ok = rows ? grid_->insert_rows(position - 1, count) : grid_->insert_columns(position - 1, count);
    }
    restoring_ = was;
  }
  if (!ok) {
    host_.dialogs().show_error(host_.dialog_parent(), QStringLiteral("오류"),
                               rows ? QStringLiteral("행 추가 중 오류가 발생했습니다:\n")
                                    : QStringLiteral("열 추가 중 오류가 발생했습니다:\n"));
    return false;
  }
  if (rows) {
    document_.insert_rows(position, count);
  } else {
    document_.insert_columns(position, count);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The profile card's host: its commands read and change this editor's document
// and grid.

class SheetEditor::ProfileHost final : public ProfileCardHost {
 public:
  explicit ProfileHost(SheetEditor& editor) : e_(editor), h_(editor.host_) {}

  Dialogs& dialogs() override { return h_.dialogs(); }
  QWidget* dialog_parent() override { return h_.dialog_parent(); }
  void update_status(const QString& text) override { h_.update_status(text); }
  void add_debug_message(const QString& text) override { h_.add_debug_message(text); }

  void sync_live_column_settings() override { h_.sync_live_column_settings(); }
  void sync_sheet_dimension_cache() override { h_.sync_sizes(); }

  editor::EditorDocument& document() override { return e_.document_; }
  editor::SheetTexts sheet_texts() const override { return e_.grid_->get_sheet_data(); }

  // Loading grows the grid at its end; the document follows the grid's shape.
  bool insert_rows_at(int position, int count) override { return e_.grow(true, position, count); }
  bool insert_columns_at(int position, int count) override { return e_.grow(false, position, count); }

  void begin_load() override { e_.begin_content_change(); }
  void finish_load(const QString& label) override { e_.finish_content_change(label); }

  void replace_sheet(editor::SheetTexts sheet) override {
    e_.replace_texts(std::move(sheet));
    h_.forget_all_run_marks();  // the marks and the offers spoke of the old rows
    h_.show_note_row();
    h_.show_sizes();
  }
  void show_alignments() override { h_.show_alignments(); }
  void rebuild_config_header() override {
    h_.rebuild_header();
    h_.sync_header_widths();
  }
  void show_start_action() override { h_.show_start_action(); }
  void redraw_grid() override { e_.grid_->redraw(); }

 private:
  SheetEditor& e_;
  SheetEditorHost& h_;
};

std::unique_ptr<ProfileCardHost> SheetEditor::make_profile_host() { return std::make_unique<ProfileHost>(*this); }

}  // namespace zendri::ui
