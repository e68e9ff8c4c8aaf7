// The undo step of the profile's evidence pictures ("기록 사진").
#pragma once

#include <optional>

#include "app/common/evidence_mode.hpp"
#include "app/editor/document.hpp"
#include "app/editor/undo_history.hpp"

namespace zendri::editor {

class EvidenceModeStep : public UndoStep {
 public:
  // The old choice is read from the document here.
  EvidenceModeStep(EditorDocument& document, std::string label, std::optional<common::EvidenceMode> mode);
  void redo() override;
  void undo() override;
  bool changes_nothing() const override { return modes_[0] == modes_[1]; }

 private:
  EditorDocument& document_;
  std::optional<common::EvidenceMode> modes_[2];  // before, after
};

}  // namespace zendri::editor
