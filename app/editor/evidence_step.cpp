#include "app/editor/evidence_step.hpp"

#include <utility>

namespace zendri::editor {

EvidenceModeStep::EvidenceModeStep(EditorDocument& document, std::string label,
                                   std::optional<common::EvidenceMode> mode)
    : UndoStep(std::move(label)), document_(document), modes_{document.evidence_mode(), mode} {}

void EvidenceModeStep::redo() {
  document_.set_evidence_mode(modes_[1]);
  document_.changes().start = true;  // shown with the run's settings
}
void EvidenceModeStep::undo() {
  document_.set_evidence_mode(modes_[0]);
  document_.changes().start = true;
}

}  // namespace zendri::editor
