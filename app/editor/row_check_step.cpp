#include "app/editor/row_check_step.hpp"

#include <utility>

namespace zendri::editor {

RowCheckStep::RowCheckStep(EditorDocument& document, std::string label, common::RowCheckSetting setting)
    : UndoStep(std::move(label)), document_(document), settings_{document.row_check(), std::move(setting)} {}

void RowCheckStep::redo() {
  document_.set_row_check(settings_[1]);
  document_.changes().start = true;  // shown with the start action's tools
}

void RowCheckStep::undo() {
  document_.set_row_check(settings_[0]);
  document_.changes().start = true;
}

std::size_t RowCheckStep::cost() const {
  std::size_t total = sizeof(*this);
  for (const auto& setting : settings_) {
    if (setting.spot) total += setting.spot->patch.capacity() + setting.spot->mask.capacity();
  }
  return total;
}

}  // namespace zendri::editor
