// The undo step of the profile's screen-check wait time.
#pragma once

#include "app/editor/document.hpp"
#include "app/editor/undo_history.hpp"

namespace zendri::editor {

class ScreenWaitStep : public UndoStep {
 public:
  // The old time is read from the document here.
  ScreenWaitStep(EditorDocument& document, std::string label, double seconds);
  void redo() override;
  void undo() override;
  bool changes_anything() const { return seconds_[0] != seconds_[1]; }
  bool changes_nothing() const override { return !changes_anything(); }

 private:
  EditorDocument& document_;
  double seconds_[2];  // before, after
};

}  // namespace zendri::editor
