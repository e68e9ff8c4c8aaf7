// The toolbar's add commands: "＋ 열 추가" asks for a count and inserts that many
// columns after the last one; "＋ 행 추가" appends rows at the end.
#include <QPushButton>

#include <exception>

#include "app/editor/document.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/integer_dialog.hpp"
#include "app/ui/main_window.hpp"

namespace zendri::ui {

std::optional<int> SpreadsheetApp::_ask_integer_dialog(const QString& title, const QString& prompt, int initial,
                                                       int minimum, int maximum) {
  return dialogs().ask_integer(this, IntegerRequest{title, prompt, initial, minimum, maximum});
}

bool SpreadsheetApp::_insert_columns_at(int position, int count) {
  if (sheet == nullptr || count < 1) return false;
  const int m = max_cols;
  const int p = std::clamp(position, 1, m + 1);
  _sync_sheet_dimension_cache();
  _sync_column_settings_from_widgets(false);
  // The records and widths as they are before the grid changes: the grid's shape
  // notification rebuilds the header on its own while it inserts.
  std::map<int, profiles::ColumnConfig> records;
  for (int c = p; c <= m; ++c) {
    const profiles::ColumnConfig* config = column_configs.find(c);
    records[c] = config != nullptr ? *config : profiles::ColumnConfig{};
  }
  std::map<int, int> widths;
  for (int c = p; c <= m; ++c) {
    const auto it = column_widths.find(c);
    widths[c] = it != column_widths.end() ? it->second : default_column_width;
  }
  try {
    if (!sheet->insert_columns(p - 1, count, std::vector<int>(static_cast<size_t>(count), default_column_width))) {
      throw std::runtime_error("the grid refused the columns");
    }
  } catch (const std::exception& e) {
    dialogs().show_error(this, QStringLiteral("오류"),
                         QStringLiteral("열 추가 중 오류가 발생했습니다:\n%1").arg(QString::fromUtf8(e.what())));
    return false;
  }
  // From the right end down: column c goes to c + count; the new ones get defaults.
  for (int c = m; c >= p; --c) {
    column_configs.insert_or_assign(c + count, records[c]);
    column_widths[c + count] = widths[c];
  }
  for (int c = p; c < p + count; ++c) {
    column_configs.insert_or_assign(c, profiles::ColumnConfig{});
    column_widths[c] = default_column_width;
  }
  max_cols = m + count;
  _shift_alignments_for_column_insert(p - 1, count);
  _column_label_cache.clear();
  _apply_sheet_dimensions();
  _apply_alignment_cache();
  _setup_config_headers();
  sync_header_widths();
  try {
    sheet->select_column(p - 1);
  } catch (...) {
  }
  return true;
}

void SpreadsheetApp::add_column() {
  const std::optional<int> count =
      _ask_integer_dialog(QStringLiteral("열 추가"), QStringLiteral("추가할 열의 개수를 입력하세요"), 1, 1, 50);
  if (!count) return;
  if (_insert_columns_at(max_cols + 1, *count)) {
    update_status(QStringLiteral("%1개의 열이 추가되었습니다. (총 %2열)").arg(*count).arg(max_cols));
  }
}

void SpreadsheetApp::add_rows() {
  const std::optional<int> count =
      _ask_integer_dialog(QStringLiteral("행 추가"), QStringLiteral("추가할 행의 개수를 입력하세요"), 10, 1, 1000);
  if (!count || sheet == nullptr) return;
  const profiles::ColumnSettingsSnapshot settings = _snapshot_column_settings();
  _sync_sheet_dimension_cache();
  const int old_rows = max_rows;
  // One grid step at the end: the same rows as appending them one at a time.
  if (!sheet->insert_rows(sheet->row_count(), *count,
                          std::vector<int>(static_cast<size_t>(*count), default_row_height))) {
    _restore_column_settings(&settings);
    return;
  }
  max_rows = old_rows + *count;
  for (int r = old_rows + 1; r <= max_rows; ++r) row_heights[r] = default_row_height;
  _restore_column_settings(&settings);
  apply_note_row_display();
  update_status(QStringLiteral("%1개의 행이 추가되었습니다. (총 %2행)").arg(*count).arg(max_rows));
}

}  // namespace zendri::ui
