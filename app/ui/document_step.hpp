// One step of the grid's undo history for the editor document: the document as
// it was before a change and as it is after. Pushed right after the grid's own
// command inside one macro, so that undo and redo bring back the cells, the
// column records, the size caches and the alignment maps together.
#pragma once

#include <QUndoCommand>

#include <functional>

#include "app/editor/document.hpp"

namespace zendri::ui {

class DocumentStep : public QUndoCommand {
 public:
  // The change is already made when the step is pushed: its first redo does
  // nothing. `changed` runs after every undo and later redo.
  DocumentStep(editor::EditorDocument& document, editor::EditorState before, editor::EditorState after,
               std::function<void()> changed);
  void redo() override;
  void undo() override;

 private:
  editor::EditorDocument& document_;
  editor::EditorState before_;
  editor::EditorState after_;
  std::function<void()> changed_;
  // Row heights and column records that the change left alone are kept once,
  // in before_: a column insertion on a sheet of 10,000 rows keeps one copy of
  // the heights, not two.
  bool same_heights_ = false;
  bool same_columns_ = false;
  bool first_redo_ = true;  // the push: the change is already made
};

}  // namespace zendri::ui
