// The window's side of the one undo history: the keys, showing what an undo or
// redo changed, and the steps that replace the whole content (a profile load,
// "시트 초기화").
//
// The history belongs to the grid, whose own steps (texts, shape) go into it; the
// window adds the document's steps beside them. While a step is undone or
// redone, the grid's shape notifications do not reshape the document (the step
// does that); afterwards the document's DocumentChanges say what to show again,
// so a setting's undo touches one header cell and not the whole window.
#include <QKeyCombination>

#include <memory>
#include <utility>

#include "app/editor/document_steps.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_outcomes.hpp"

namespace zendri::ui {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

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

editor::UndoHistory& SpreadsheetApp::undo_history() const { return *sheet_->undo_history(); }

void SpreadsheetApp::_record_step(std::unique_ptr<editor::UndoStep> step) {
  if (!step || sheet_ == nullptr) return;
  undo_history().push_done(std::move(step));
  document_.take_changes();
}

void SpreadsheetApp::_push_step(std::unique_ptr<editor::UndoStep> step) {
  if (!step || sheet_ == nullptr) return;
  undo_history().push(std::move(step));
  document_.take_changes();
}

void SpreadsheetApp::_bind_undo_history() {
  using Event = editor::UndoHistory::Event;
  undo_history().set_listener([this](Event event, const std::string& label) {
    switch (event) {
      case Event::before_undo:
      case Event::before_redo:
        if (run_marks_ != nullptr) run_marks_->set_replaying(true);
        restoring_document_ = true;
        document_.take_changes();
        break;
      case Event::undone:
      case Event::redone:
        if (run_marks_ != nullptr) run_marks_->set_replaying(false);
        restoring_document_ = false;
        _after_undo_redo(event == Event::undone, label);
        break;
      default: break;
    }
  });
  sheet_->bind_key(QKeyCombination(Qt::ControlModifier, Qt::Key_Z), [this] { undo_last_edit(); });
  for (const QKeyCombination key : {QKeyCombination(Qt::ControlModifier, Qt::Key_Y),
                                    QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)}) {
    sheet_->bind_key(key, [this] { redo_last_edit(); });
  }
}

void SpreadsheetApp::undo_last_edit() {
  if (sheet_ == nullptr) return;
  if (run_locks_edits()) {  // a paused run lets the user edit
    update_status(QStringLiteral("자동화 실행 중에는 되돌릴 수 없습니다."));
    return;
  }
  if (sheet_->is_editing()) return;
  if (!undo_history().can_undo()) {
    update_status(QStringLiteral("되돌릴 작업이 없습니다."));
    return;
  }
  sheet_->undo();
}

void SpreadsheetApp::redo_last_edit() {
  if (sheet_ == nullptr) return;
  if (run_locks_edits()) {  // a paused run lets the user edit
    update_status(QStringLiteral("자동화 실행 중에는 다시 실행할 수 없습니다."));
    return;
  }
  if (sheet_->is_editing()) return;
  if (!undo_history().can_redo()) {
    update_status(QStringLiteral("다시 실행할 작업이 없습니다."));
    return;
  }
  sheet_->redo();
}

void SpreadsheetApp::_after_undo_redo(bool undone, const std::string& label) {
  // The grid grew or shrank at its end on its own (the undo or redo of a paste
  // past the edge): the document follows with default columns and rows.
  if (sheet_->row_count() != document_.max_rows() || sheet_->column_count() != document_.max_cols()) {
    document_.fit_shape(sheet_->row_count(), sheet_->column_count());
    document_.changes().shape = true;
  }
  const editor::DocumentChanges changes = document_.take_changes();
  if (changes.shape) {
    _show_document();
  } else {
    if (changes.widths || changes.heights) _apply_sheet_dimensions();
    if (changes.alignments) _apply_alignment_cache();
    if (changes.all_columns) {
      header_->clear_label_cache();
      _setup_config_headers();
    } else {
      for (int column : changes.columns) header_->show_column(column);
    }
    if (changes.widths) sync_header_widths();
  }
  if (changes.start) show_start_action();
  // A capture waiting for a column whose record came back from elsewhere has
  // nothing to write to any more.
  if (changes.shape || changes.all_columns) {
    cancel_coord_input_mode();
  }
  update_status((undone ? QStringLiteral("실행 취소: ") : QStringLiteral("다시 실행: ")) + q(label));
}

// ---------------------------------------------------------------------------
// Replacing the whole content

void SpreadsheetApp::_begin_content_change() {
  auto change = std::make_unique<ContentChange>();
  change->state = document_.snapshot();
  change->rows = sheet_->row_count();
  change->columns = sheet_->column_count();
  content_change_ = std::move(change);
}

void SpreadsheetApp::_finish_content_change(const QString& label) {
  std::unique_ptr<ContentChange> change = std::move(content_change_);
  if (!change) return;
  editor::UndoHistory& history = undo_history();
  history.begin_macro(label.toStdString());
  if (change->texts_taken) {
    history.push_done(std::make_unique<SheetContentStep>(*sheet_, label.toStdString(), std::move(change->texts),
                                                         change->rows, change->columns));
  }
  history.push_done(std::make_unique<editor::SwapStateStep>(document_, label.toStdString(), std::move(change->state)));
  history.end_macro();
  document_.take_changes();
}

}  // namespace zendri::ui
