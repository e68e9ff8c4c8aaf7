// The grid inside the window: creation with its settings and bindings, the note
// row, reacting to paste growth and row moves, and clearing the sheet.
#include <QEvent>
#include <QLayout>
#include <QScrollBar>

#include <exception>

#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/grid/sheet_style.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

// Calls back on every resize of the widgets it watches.
class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(QObject* parent, std::function<void()> on_resize)
      : QObject(parent), on_resize_(std::move(on_resize)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) on_resize_();
    return false;
  }

 private:
  std::function<void()> on_resize_;
};

QString error_text(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

void SpreadsheetApp::create_grid() {
  if (sheet_container == nullptr) return;
  // 1. Whatever the container held goes.
  for (QWidget* child : sheet_container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    delete child;
  }
  sheet = nullptr;

  // 2-5. The grid with its look (colours, fonts, centring and interactions are the
  // grid's own) and the note row.
  sheet = new SheetGrid(max_rows, max_cols, sheet_container);
  sheet->setObjectName(QStringLiteral("sheet"));
  try {
    sheet->set_note_row(QStringLiteral("비고"), sheet_style::NOTE_ROW_BG, sheet_style::NOTE_ROW_FG);
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("시트 정렬 초기화 건너뜀: %1").arg(error_text(e)));
  }

  // 6. Region selection and fill shortcuts.
  _bind_selection_shortcuts();

  // 7. Resize handlers.
  try {
    connect(sheet, &SheetGrid::column_resized, this, &SpreadsheetApp::_on_column_resized);
    connect(sheet, &SheetGrid::row_resized, this, &SpreadsheetApp::_on_row_resized);
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("열/행 크기 일괄 조절 바인딩 건너뜀: %1").arg(error_text(e)));
  }

  // 8. Filling the container.
  sheet_container->layout()->addWidget(sheet);

  // 9-10. Sizes from the caches.
  try {
    sheet->set_column_widths(_cached_column_widths());
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("초기 열 너비 적용 건너뜀: %1").arg(error_text(e)));
  }
  try {
    sheet->set_row_heights(_cached_row_heights());
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("초기 행 높이 적용 건너뜀: %1").arg(error_text(e)));
  }

  // 11. Note row.
  apply_note_row_display();

  // 12. Header sync on resizing and scrolling, end of a width change, row moves.
  auto* watcher = new ResizeWatcher(sheet, [this] { sync_header_widths(); });
  sheet_container->installEventFilter(watcher);
  sheet->viewport()->installEventFilter(watcher);
  connect(sheet, &SheetGrid::horizontally_scrolled, this, [this](int) { _queue_header_scroll_sync(); });
  connect(sheet, &SheetGrid::column_resize_finished, this, [this](int) { sync_header_widths(); });
  connect(sheet, &SheetGrid::rows_moved, this, [this](int, int) { on_rows_moved(); });

  // The grid's own growth (a paste past the edge) and shape changes by its undo:
  // the window's counts and caches follow.
  connect(sheet, &SheetGrid::shape_changed, this, [this](int rows, int columns) {
    for (int c = max_cols + 1; c <= columns; ++c) column_widths.try_emplace(c, default_column_width);
    for (int r = max_rows + 1; r <= rows; ++r) row_heights.try_emplace(r, default_row_height);
    const bool rows_changed = rows != max_rows;
    const bool columns_changed = columns != max_cols;
    max_rows = rows;
    if (columns_changed) {
      // New columns (a paste past the edge) get their header cells; what the
      // widgets hold is taken over first, since the header is rebuilt from the
      // column records.
      _sync_column_settings_from_widgets(false);
      max_cols = columns;
      _setup_config_headers();
    }
    if (rows_changed) apply_note_row_display();
    sync_header_widths();
  });
  connect(sheet, &SheetGrid::cells_pasted, this,
          [this](int, int, int rows, int columns, int added_rows, int added_columns) {
            QString text = QStringLiteral("%1행 × %2열을 붙여넣었습니다.").arg(rows).arg(columns);
            if (added_rows > 0 || added_columns > 0) {
              QStringList grown;
              if (added_rows > 0) grown << QStringLiteral("%1행").arg(added_rows);
              if (added_columns > 0) grown << QStringLiteral("%1열").arg(added_columns);
              text += QStringLiteral(" (%1 추가, 총 %2행 %3열)")
                          .arg(grown.join(QStringLiteral(", ")))
                          .arg(max_rows)
                          .arg(max_cols);
            }
            update_status(text);
          });

  // Toolbar commands of the grid.
  if (clear_all_button != nullptr) {
    connect(clear_all_button, &QPushButton::clicked, this, &SpreadsheetApp::clear_all, Qt::UniqueConnection);
  }
  static const char* const ALIGN_NAMES[] = {"left", "center", "right"};
  for (size_t i = 0; i < alignment_buttons.size() && i < 3; ++i) {
    const QString name = QString::fromLatin1(ALIGN_NAMES[i]);
    connect(alignment_buttons[i], &QPushButton::clicked, this, [this, name] { apply_text_alignment(name); });
  }

  // 13. The configuration header, built for the grid's columns and following them.
  _setup_config_headers();
  sync_header_widths();
}

void SpreadsheetApp::apply_note_row_display() {
  if (sheet == nullptr) return;
  // Labels belong to positions: the grid shows "비고" for row 0 and the row
  // number for every other row, whatever data stands there.
  sheet->set_note_row(QStringLiteral("비고"), sheet_style::NOTE_ROW_BG, sheet_style::NOTE_ROW_FG);
  sheet->redraw();
}

void SpreadsheetApp::on_rows_moved() { apply_note_row_display(); }

void SpreadsheetApp::clear_all() {
  if (!dialogs().ask_yes_no(this, QStringLiteral("확인"),
                            QStringLiteral("모든 데이터와 설정을 초기화하시겠습니까?"))) {
    return;
  }
  if (sheet != nullptr) {
    sheet->set_sheet_data(SheetRows(static_cast<size_t>(max_rows),
                                    std::vector<std::string>(static_cast<size_t>(max_cols))));
  }
  apply_note_row_display();
  cell_alignments.clear();
  row_alignments.clear();
  column_alignments.clear();
  _apply_alignment_cache();
  for (int c = 1; c <= max_cols; ++c) column_configs[c] = profiles::ColumnConfig{};
  _setup_config_headers();
  update_status(QStringLiteral("모든 설정이 초기화되었습니다."));
}

std::vector<std::vector<std::string>> SpreadsheetApp::_copy_grid_rows() const {
  if (sheet == nullptr) return {};
  return sheet->get_sheet_data();
}

}  // namespace zendri::ui
