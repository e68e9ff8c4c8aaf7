#include "app/editor/run_pace_step.hpp"

#include <utility>

namespace zendri::editor {

RunPaceStep::RunPaceStep(EditorDocument& document, std::string label, const common::RunPaceSetting& setting)
    : UndoStep(std::move(label)), document_(document), settings_{document.run_pace(), setting} {}

void RunPaceStep::redo() {
  document_.set_run_pace(settings_[1]);
  document_.changes().start = true;  // shown with the start action
}
void RunPaceStep::undo() {
  document_.set_run_pace(settings_[0]);
  document_.changes().start = true;
}

}  // namespace zendri::editor
