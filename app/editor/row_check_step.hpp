// The undo step of the profile's after-row check ("행 확인": on or off, its time,
// its spot): one step per change, both ways.
#pragma once

#include "app/common/row_check.hpp"
#include "app/editor/document.hpp"
#include "app/editor/undo_history.hpp"

namespace zendri::editor {

class RowCheckStep : public UndoStep {
 public:
  // The old setting is read from the document here.
  RowCheckStep(EditorDocument& document, std::string label, common::RowCheckSetting setting);
  void redo() override;
  void undo() override;
  std::size_t cost() const override;
  bool changes_nothing() const override { return settings_[0] == settings_[1]; }

 private:
  EditorDocument& document_;
  common::RowCheckSetting settings_[2];  // before, after
};

}  // namespace zendri::editor
