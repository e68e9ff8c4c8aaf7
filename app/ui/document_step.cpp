#include "app/ui/document_step.hpp"

namespace zendri::ui {

DocumentStep::DocumentStep(editor::EditorDocument& document, editor::EditorState before, editor::EditorState after,
                           std::function<void()> changed)
    : document_(document), before_(std::move(before)), after_(std::move(after)), changed_(std::move(changed)) {
  if (after_.row_heights == before_.row_heights) {
    same_heights_ = true;
    after_.row_heights.clear();
  }
  if (after_.columns == before_.columns && after_.column_widths == before_.column_widths) {
    same_columns_ = true;
    after_.columns.clear();
    after_.column_widths.clear();
  }
}

void DocumentStep::redo() {
  if (first_redo_) {
    first_redo_ = false;
    return;
  }
  if (same_heights_ || same_columns_) {
    editor::EditorState state = after_;
    if (same_heights_) state.row_heights = before_.row_heights;
    if (same_columns_) {
      state.columns = before_.columns;
      state.column_widths = before_.column_widths;
    }
    document_.restore(state);
  } else {
    document_.restore(after_);
  }
  if (changed_) changed_();
}

void DocumentStep::undo() {
  document_.restore(before_);
  if (changed_) changed_();
}

}  // namespace zendri::ui
