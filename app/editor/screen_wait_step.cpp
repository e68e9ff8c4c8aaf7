#include "app/editor/screen_wait_step.hpp"

namespace zendri::editor {

ScreenWaitStep::ScreenWaitStep(EditorDocument& document, std::string label, double seconds)
    : UndoStep(std::move(label)), document_(document), seconds_{document.screen_check_timeout(), seconds} {}

void ScreenWaitStep::redo() {
  document_.set_screen_check_timeout(seconds_[1]);
  document_.changes().start = true;  // shown with the start action
}

void ScreenWaitStep::undo() {
  document_.set_screen_check_timeout(seconds_[0]);
  document_.changes().start = true;
}

}  // namespace zendri::editor
