// What a paste into the grid reports in the status line, and the note it adds
// when the paste began on the note row (the "비고" row is never run).
#pragma once

#include <QString>

namespace zendri::ui {

struct PasteReport {
  QString status;
  QString note_row_warning;  // empty unless the paste began on the note row
};

// `top`: the grid row the paste began on (0 is the note row); `rows` x `columns`
// pasted; `added_*` how much the grid grew, to `total_rows` x `total_columns`.
PasteReport paste_report(int top, int rows, int columns, int added_rows, int added_columns, int total_rows,
                         int total_columns);

}  // namespace zendri::ui
