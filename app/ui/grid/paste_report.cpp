#include "app/ui/grid/paste_report.hpp"

#include <QStringList>

namespace zendri::ui {

PasteReport paste_report(int top, int rows, int columns, int added_rows, int added_columns, int total_rows,
                         int total_columns) {
  PasteReport report;
  report.status = QStringLiteral("%1행 × %2열을 붙여넣었습니다.").arg(rows).arg(columns);
  if (added_rows > 0 || added_columns > 0) {
    QStringList grown;
    if (added_rows > 0) grown << QStringLiteral("%1행").arg(added_rows);
    if (added_columns > 0) grown << QStringLiteral("%1열").arg(added_columns);
    report.status += QStringLiteral(" (%1 추가, 총 %2행 %3열)")
                         .arg(grown.join(QStringLiteral(", ")))
                         .arg(total_rows)
                         .arg(total_columns);
  }
  if (top == 0) {
    report.note_row_warning =
        rows > 1 ? QStringLiteral("붙여넣은 첫 줄이 비고 행에 들어갔습니다. 비고 행은 실행되지 않습니다: "
                                  "실행할 데이터는 1행부터 넣으세요 (제목 줄이면 그대로 두어도 됩니다).")
                 : QStringLiteral("비고 행에 붙여넣었습니다. 비고 행은 실행되지 않습니다: 실행할 데이터는 1행부터 넣으세요.");
    report.status += QLatin1Char(' ') + report.note_row_warning;
  }
  return report;
}

}  // namespace zendri::ui
