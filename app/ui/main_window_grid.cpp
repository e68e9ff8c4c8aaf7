// The grid inside the window: creation with its settings and bindings, the note
// row, reacting to paste growth and row moves, and clearing the sheet_.
#include <QEvent>
#include <QLayout>
#include <QScrollBar>

#include <exception>

#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/grid/sheet_style.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/grid/paste_report.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/sheet_sizes.hpp"
#include "app/ui/widgets.hpp"
#include "app/ui/selection_keys.hpp"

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
  Panel* sheet_container = w_.sheet_container;
  if (sheet_container == nullptr) return;
  // 1. Whatever the container held goes.
  for (QWidget* child : sheet_container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    delete child;
  }
  sheet_ = nullptr;

  // 2-5. The grid with its look (colours, fonts, centring and interactions are the
  // grid's own) and the note row.
  sheet_ = new SheetGrid(document_.max_rows(), document_.max_cols(), sheet_container);
  sheet_->setObjectName(QStringLiteral("sheet_"));
  try {
    sheet_->set_note_row(QStringLiteral("비고"), sheet_style::NOTE_ROW_BG, sheet_style::NOTE_ROW_FG);
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("시트 정렬 초기화 건너뜀: %1").arg(error_text(e)));
  }

  // 6. Region selection and fill shortcuts; the context menus.
  selection_->attach(sheet_);
  _bind_grid_menus();

  // 7. Resize handlers.
  try {
    sizes_->attach(sheet_);
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("열/행 크기 일괄 조절 바인딩 건너뜀: %1").arg(error_text(e)));
  }

  // 8. Filling the container.
  sheet_container->layout()->addWidget(sheet_);

  // 9-10. Sizes from the caches.
  try {
    sheet_->set_column_widths(document_.column_width_list());
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("초기 열 너비 적용 건너뜀: %1").arg(error_text(e)));
  }
  try {
    sheet_->set_row_heights(document_.row_height_list());
  } catch (const std::exception& e) {
    add_debug_message(QStringLiteral("초기 행 높이 적용 건너뜀: %1").arg(error_text(e)));
  }

  // 11. Note row.
  apply_note_row_display();

  // 12. Header sync on resizing and scrolling, end of a width change, row moves.
  auto* watcher = new ResizeWatcher(sheet_, [this] { sync_header_widths(); });
  sheet_container->installEventFilter(watcher);
  sheet_->viewport()->installEventFilter(watcher);
  connect(sheet_, &SheetGrid::horizontally_scrolled, this, [this](int) { sizes_->queue_header_scroll_sync(); });
  connect(sheet_, &SheetGrid::column_resize_finished, this, [this](int) { sync_header_widths(); });
  connect(sheet_, &SheetGrid::rows_moved, this, [this](int, int) { on_rows_moved(); });

  connect(sheet_, &SheetGrid::cells_pasted, this,
          [this](int top, int, int rows, int columns, int added_rows, int added_columns) {
            const PasteReport report = paste_report(top, rows, columns, added_rows, added_columns,
                                                    document_.max_rows(), document_.max_cols());
            if (!report.note_row_warning.isEmpty()) add_debug_message(report.note_row_warning);
            update_status(report.status);
          });

  // Toolbar commands of the grid.
  if (QPushButton* clear_all_button = w_.clear_all_button) {
    connect(clear_all_button, &QPushButton::clicked, this, &SpreadsheetApp::clear_all, Qt::UniqueConnection);
  }
  if (QPushButton* add_column_button = w_.add_column_button) {
    connect(add_column_button, &QPushButton::clicked, this, &SpreadsheetApp::add_column, Qt::UniqueConnection);
  }
  if (QPushButton* add_rows_button = w_.add_rows_button) {
    connect(add_rows_button, &QPushButton::clicked, this, &SpreadsheetApp::add_rows, Qt::UniqueConnection);
  }
  static const char* const ALIGN_NAMES[] = {"left", "center", "right"};
  const std::vector<QPushButton*>& alignment_buttons = w_.alignment_buttons;
  for (size_t i = 0; i < alignment_buttons.size() && i < 3; ++i) {
    const QString name = QString::fromLatin1(ALIGN_NAMES[i]);
    connect(alignment_buttons[i], &QPushButton::clicked, this, [this, name] { apply_text_alignment(name); });
  }

  // 13. The configuration header, built for the grid's columns and following them.
  _setup_config_headers();
  sync_header_widths();
}

void SpreadsheetApp::apply_note_row_display() {
  if (sheet_ == nullptr) return;
  // Labels belong to positions: the grid shows "비고" for row 0 and the row
  // number for every other row, whatever data stands there.
  sheet_->set_note_row(QStringLiteral("비고"), sheet_style::NOTE_ROW_BG, sheet_style::NOTE_ROW_FG);
  sheet_->redraw();
}

void SpreadsheetApp::on_rows_moved() { apply_note_row_display(); }

}  // namespace zendri::ui
