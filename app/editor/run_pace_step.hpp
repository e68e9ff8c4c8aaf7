// The undo step of the profile's run pace and paste read time (the "속도" setting
// in the toolbar).
#pragma once

#include "app/common/run_pace.hpp"
#include "app/editor/document.hpp"
#include "app/editor/undo_history.hpp"

namespace zendri::editor {

class RunPaceStep : public UndoStep {
 public:
  // The old setting is read from the document here.
  RunPaceStep(EditorDocument& document, std::string label, const common::RunPaceSetting& setting);
  void redo() override;
  void undo() override;

 private:
  EditorDocument& document_;
  common::RunPaceSetting settings_[2];  // before, after
};

}  // namespace zendri::editor
