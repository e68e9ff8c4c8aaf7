// Text alignment of the selection and the alignment maps.
//
// The grid shows a cell's own alignment over its row's over its column's. The
// document's maps are the record that profiles save; the grid's display is brought
// in line with them by _apply_alignment_cache, which shows exactly the three maps.
#include <algorithm>
#include <exception>
#include <memory>

#include "app/editor/document_steps.hpp"
#include "app/ui/grid/cell_alignment.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/sheet_editor.hpp"

namespace zendri::ui {

namespace {

// The document's maps as the grid shows them: entries inside the grid only, values
// that are not an alignment left out.
AlignmentMaps to_grid_maps(const editor::Alignments& doc, int rows, int columns) {
  AlignmentMaps maps;
  for (const auto& [k, v] : doc.cell_alignments) {
    if (k.first < 0 || k.first >= rows || k.second < 0 || k.second >= columns) continue;
    if (auto a = alignment_from_name(v)) maps.cells[k] = *a;
  }
  for (const auto& [k, v] : doc.row_alignments) {
    if (k < 0 || k >= rows) continue;
    if (auto a = alignment_from_name(v)) maps.rows[k] = *a;
  }
  for (const auto& [k, v] : doc.column_alignments) {
    if (k < 0 || k >= columns) continue;
    if (auto a = alignment_from_name(v)) maps.columns[k] = *a;
  }
  return maps;
}

}  // namespace

void SpreadsheetApp::apply_text_alignment(const QString& align) {
  if (sheet_ == nullptr) return;
  const auto parsed = alignment_from_name(align.toStdString());
  if (!parsed) return;
  const std::string name = align.toStdString();
  using Kind = editor::AlignmentChange::Kind;
  try {
    QStringList parts;
    std::vector<editor::AlignmentChange> changes;
    const std::vector<int> rows = sheet_->selected_whole_rows();
    const std::vector<int> columns = sheet_->selected_whole_columns();
    const std::vector<CellPos> cells = sheet_->selected_cells();
    if (!rows.empty()) {
      for (int r : rows) {
        sheet_->set_row_alignment(r, *parsed);
        changes.push_back({Kind::row, {r, 0}, std::nullopt, name});
      }
      parts << QStringLiteral("%1행").arg(rows.size());
    }
    if (!columns.empty()) {
      for (int c : columns) {
        sheet_->set_column_alignment(c, *parsed);
        changes.push_back({Kind::column, {c, 0}, std::nullopt, name});
      }
      parts << QStringLiteral("%1열").arg(columns.size());
    }
    if (!cells.empty()) {
      for (const auto& cell : cells) {
        sheet_->set_cell_alignment(cell.first, cell.second, *parsed);
        changes.push_back({Kind::cell, {cell.first, cell.second}, std::nullopt, name});
      }
      parts << QStringLiteral("%1셀").arg(cells.size());
    }
    if (rows.empty() && columns.empty() && cells.empty()) {
      if (const auto current = sheet_->current_cell()) {
        sheet_->set_cell_alignment(current->first, current->second, *parsed);
        changes.push_back({Kind::cell, {current->first, current->second}, std::nullopt, name});
        parts << QStringLiteral("현재 셀");
      }
    }
    if (parts.isEmpty()) {
      update_status(QStringLiteral("정렬할 셀, 행 또는 열을 먼저 선택하세요."));
      return;
    }
    const QString label = *parsed == CellAlignment::Left    ? QStringLiteral("왼쪽")
                          : *parsed == CellAlignment::Right ? QStringLiteral("오른쪽")
                                                            : QStringLiteral("가운데");
    auto step = std::make_unique<editor::AlignmentsStep>(
        document_, QStringLiteral("정렬: %1").arg(label).toStdString(), std::move(changes));
    if (!step->empty()) editor_->push_step(std::move(step));
    sheet_->redraw();
    update_status(QStringLiteral("텍스트 정렬: %1 (%2)").arg(label, parts.join(QStringLiteral(", "))));
  } catch (const std::exception& e) {
    dialogs().show_error(this, QStringLiteral("정렬 오류"),
                         QStringLiteral("텍스트 정렬 중 오류가 발생했습니다:\n%1").arg(QString::fromUtf8(e.what())));
  }
}

void SpreadsheetApp::_apply_alignment_cache() {
  if (sheet_ == nullptr) return;
  try {
    sheet_->set_alignments(to_grid_maps(document_.alignments(), document_.max_rows(), document_.max_cols()));
    sheet_->redraw();
  } catch (const std::exception&) {
    // The display keeps what it had.
  }
}

}  // namespace zendri::ui
