// Text alignment of the selection and the alignment maps.
//
// The grid shows a cell's own alignment over its row's over its column's. The
// maps are the record that profiles save; the grid's display is brought in line
// with them by _apply_alignment_cache, which shows exactly the three maps.
#include <algorithm>
#include <exception>

#include "app/ui/grid/cell_alignment.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"

namespace zendri::ui {

namespace {

AlignmentMaps to_grid_maps(const std::map<std::pair<int, int>, QString>& cells,
                           const std::map<int, QString>& rows, const std::map<int, QString>& columns) {
  AlignmentMaps maps;
  for (const auto& [k, v] : cells)
    if (auto a = alignment_from_name(v.toStdString())) maps.cells[k] = *a;
  for (const auto& [k, v] : rows)
    if (auto a = alignment_from_name(v.toStdString())) maps.rows[k] = *a;
  for (const auto& [k, v] : columns)
    if (auto a = alignment_from_name(v.toStdString())) maps.columns[k] = *a;
  return maps;
}

QString name_of(CellAlignment a) {
  const auto n = alignment_name(a);
  return QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
}

}  // namespace

void SpreadsheetApp::apply_text_alignment(const QString& align) {
  if (sheet == nullptr) return;
  const auto parsed = alignment_from_name(align.toStdString());
  if (!parsed) return;
  try {
    QStringList parts;
    const std::vector<int> rows = sheet->selected_whole_rows();
    const std::vector<int> columns = sheet->selected_whole_columns();
    const std::vector<CellPos> cells = sheet->selected_cells();
    if (!rows.empty()) {
      for (int r : rows) {
        sheet->set_row_alignment(r, *parsed);
        row_alignments[r] = align;
      }
      parts << QStringLiteral("%1행").arg(rows.size());
    }
    if (!columns.empty()) {
      for (int c : columns) {
        sheet->set_column_alignment(c, *parsed);
        column_alignments[c] = align;
      }
      parts << QStringLiteral("%1열").arg(columns.size());
    }
    if (!cells.empty()) {
      for (const auto& cell : cells) {
        sheet->set_cell_alignment(cell.first, cell.second, *parsed);
        cell_alignments[cell] = align;
      }
      parts << QStringLiteral("%1셀").arg(cells.size());
    }
    if (rows.empty() && columns.empty() && cells.empty()) {
      if (const auto current = sheet->current_cell()) {
        sheet->set_cell_alignment(current->first, current->second, *parsed);
        cell_alignments[*current] = align;
        parts << QStringLiteral("현재 셀");
      }
    }
    if (parts.isEmpty()) {
      update_status(QStringLiteral("정렬할 셀, 행 또는 열을 먼저 선택하세요."));
      return;
    }
    sheet->redraw();
    const QString label = *parsed == CellAlignment::Left    ? QStringLiteral("왼쪽")
                          : *parsed == CellAlignment::Right ? QStringLiteral("오른쪽")
                                                            : QStringLiteral("가운데");
    update_status(QStringLiteral("텍스트 정렬: %1 (%2)").arg(label, parts.join(QStringLiteral(", "))));
  } catch (const std::exception& e) {
    dialogs().show_error(this, QStringLiteral("정렬 오류"),
                         QStringLiteral("텍스트 정렬 중 오류가 발생했습니다:\n%1").arg(QString::fromUtf8(e.what())));
  }
}

void SpreadsheetApp::_apply_alignment_cache() {
  if (sheet == nullptr) return;
  try {
    AlignmentMaps maps = to_grid_maps(cell_alignments, row_alignments, column_alignments);
    std::erase_if(maps.columns, [this](const auto& e) { return e.first < 0 || e.first >= max_cols; });
    std::erase_if(maps.rows, [this](const auto& e) { return e.first < 0 || e.first >= max_rows; });
    std::erase_if(maps.cells, [this](const auto& e) {
      return e.first.first < 0 || e.first.first >= max_rows || e.first.second < 0 || e.first.second >= max_cols;
    });
    sheet->set_alignments(maps);
    sheet->redraw();
  } catch (const std::exception&) {
    // The display keeps what it had.
  }
}

namespace {

template <typename Shift>
void shift_maps(std::map<std::pair<int, int>, QString>& cells, std::map<int, QString>& rows,
                std::map<int, QString>& columns, Shift shift) {
  AlignmentMaps maps = to_grid_maps(cells, rows, columns);
  shift(maps);
  cells.clear();
  rows.clear();
  columns.clear();
  for (const auto& [k, v] : maps.cells) cells[k] = name_of(v);
  for (const auto& [k, v] : maps.rows) rows[k] = name_of(v);
  for (const auto& [k, v] : maps.columns) columns[k] = name_of(v);
}

}  // namespace

void SpreadsheetApp::_shift_alignments_for_column_insert(int index, int count) {
  shift_maps(cell_alignments, row_alignments, column_alignments,
             [&](AlignmentMaps& m) { m.insert_columns(index, count); });
}

void SpreadsheetApp::_shift_alignments_for_column_delete(int index, int count) {
  shift_maps(cell_alignments, row_alignments, column_alignments,
             [&](AlignmentMaps& m) { m.delete_columns(index, count); });
}

void SpreadsheetApp::_shift_alignments_for_row_insert(int index, int count) {
  shift_maps(cell_alignments, row_alignments, column_alignments,
             [&](AlignmentMaps& m) { m.insert_rows(index, count); });
}

void SpreadsheetApp::_shift_alignments_for_row_delete(int index, int count) {
  shift_maps(cell_alignments, row_alignments, column_alignments,
             [&](AlignmentMaps& m) { m.delete_rows(index, count); });
}

}  // namespace zendri::ui
