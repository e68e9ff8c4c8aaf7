#include "app/ui/document_step.hpp"

namespace zendri::ui {

DocumentStep::DocumentStep(editor::EditorDocument& document, editor::EditorState before, editor::EditorState after,
                           std::function<void()> changed)
    : document_(document), before_(std::move(before)), after_(std::move(after)), changed_(std::move(changed)) {}

void DocumentStep::redo() {
  if (first_redo_) {
    first_redo_ = false;
    return;
  }
  document_.restore(after_);
  if (changed_) changed_();
}

void DocumentStep::undo() {
  document_.restore(before_);
  if (changed_) changed_();
}

}  // namespace zendri::ui
