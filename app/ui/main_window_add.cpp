// The toolbar's add commands: "＋ 열 추가" asks for a count and inserts that many
// columns after the last one; "＋ 행 추가" appends rows at the end.
#include <QPushButton>

#include <exception>
#include <memory>

#include "app/editor/document.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/integer_dialog.hpp"
#include "app/editor/document_steps.hpp"
#include "app/ui/main_window.hpp"

namespace zendri::ui {

std::optional<int> SpreadsheetApp::_ask_integer_dialog(const QString& title, const QString& prompt, int initial,
                                                       int minimum, int maximum) {
  return dialogs().ask_integer(this, IntegerRequest{title, prompt, initial, minimum, maximum});
}

void SpreadsheetApp::add_column() {
  const std::optional<int> count =
      _ask_integer_dialog(QStringLiteral("열 추가"), QStringLiteral("추가할 열의 개수를 입력하세요"), 1, 1, 50);
  if (!count) return;
  if (_insert_columns_at(document_.max_cols() + 1, *count)) {
    update_status(QStringLiteral("%1개의 열이 추가되었습니다. (총 %2열)").arg(*count).arg(document_.max_cols()));
  }
}

void SpreadsheetApp::add_rows() {
  const std::optional<int> count =
      _ask_integer_dialog(QStringLiteral("행 추가"), QStringLiteral("추가할 행의 개수를 입력하세요"), 10, 1, 1000);
  if (!count || sheet_ == nullptr) return;
  // What the header's widgets hold is taken over; row changes leave every column
  // setting as it is.
  header_->_sync_column_settings_from_widgets(false);
  _sync_sheet_dimension_cache();
  // One grid step at the end: the same rows as appending them one at a time.
  const bool ok = _shape_step(QStringLiteral("행 추가"), [this, n = *count] {
    if (!sheet_->insert_rows(sheet_->row_count(), n, std::vector<int>(static_cast<size_t>(n), editor::DEFAULT_ROW_HEIGHT))) {
      return false;
    }
    sheet_->undo_history()->push(std::make_unique<editor::AppendRowsStep>(document_, "행 추가", n));
    return true;
  });
  if (!ok) return;
  apply_note_row_display();
  update_status(QStringLiteral("%1개의 행이 추가되었습니다. (총 %2행)").arg(*count).arg(document_.max_rows()));
}

}  // namespace zendri::ui
