// The window's side of the control map: the places of controls that have no
// object name of their own (per column, per cell, per list row).
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdlib>

#include "app/ui/config_header.hpp"
#include "app/ui/control_map.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_model.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/setting_spinbox.hpp"

namespace zendri::ui {

namespace {

// Rows of the grid named in the map (cells and row numbers): the note row and the
// first data rows in view.
constexpr int MAPPED_ROWS = 40;

void add_widget(std::vector<ControlMap::Entry>& out, const QString& name, const QWidget* widget) {
  if (widget != nullptr && widget->isVisible() && !widget->visibleRegion().isEmpty())
    out.push_back({name, ControlMap::global_rect(widget)});
}

}  // namespace

void attach_control_map(SpreadsheetApp& window) {
  const char* file = std::getenv("ZENDRI_CONTROL_MAP");
  if (file == nullptr || *file == '\0') return;
  new ControlMap(&window, QString::fromLocal8Bit(file), [&window](std::vector<ControlMap::Entry>& out) {
    const WindowWidgets& w = window.widgets();
    add_widget(out, QStringLiteral("clear_all"), w.clear_all_button);
    add_widget(out, QStringLiteral("clear_coordinates"), w.clear_coordinates_button);
    add_widget(out, QStringLiteral("add_column"), w.add_column_button);
    add_widget(out, QStringLiteral("add_rows"), w.add_rows_button);
    add_widget(out, QStringLiteral("start_coord"), w.start_coord_entry);
    add_widget(out, QStringLiteral("start_event"), w.start_event_combo);
    ProfileCard& profiles = window.profile_card();
    add_widget(out, QStringLiteral("profile_save"), profiles.save_button());
    add_widget(out, QStringLiteral("profile_delete"), profiles.delete_button());
    add_widget(out, QStringLiteral("profile_export"), profiles.export_button());
    add_widget(out, QStringLiteral("profile_import"), profiles.import_button());
    add_widget(out, QStringLiteral("run_log"), window.run_log().text_box());
    if (QListWidget* list = profiles.profile_listbox()) {
      const QPoint origin = list->viewport()->mapToGlobal(QPoint(0, 0));
      for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i)).intersected(list->viewport()->visibleRegion().boundingRect());
        if (!r.isEmpty()) out.push_back({QStringLiteral("profile_%1").arg(i), r.translated(origin)});
      }
    }
    SheetGrid* grid = window.grid();
    if (grid == nullptr) return;
    const int columns = grid->column_count();
    if (window.has_config_header()) {
      ConfigHeader& header = window.config_header();
      for (int c = 0; c < columns; ++c) {
        const QString letter = SheetModel::column_label(c);
        // The header counts its columns from 1.
        add_widget(out, QStringLiteral("coord_") + letter, header.coord_entry(c + 1));
        add_widget(out, QStringLiteral("mode_") + letter, header.mode_button(c + 1));
        add_widget(out, QStringLiteral("event_") + letter, header.event_combo(c + 1));
        add_widget(out, QStringLiteral("repeat_") + letter, header.repeat_button(c + 1));
        add_widget(out, QStringLiteral("delay_") + letter, header.delay_spinbox(c + 1));
        add_widget(out, QStringLiteral("screen_") + letter, header.screen_button(c + 1));
      }
    }
    QWidget* viewport = grid->viewport();
    if (!viewport->isVisible()) return;
    const QPoint origin = viewport->mapToGlobal(QPoint(0, 0));
    const QRect seen = viewport->visibleRegion().boundingRect();
    const int first_row = std::max(0, grid->rowAt(0));
    const int rows = std::min(grid->row_count(), first_row + MAPPED_ROWS);
    const QHeaderView* numbers = grid->verticalHeader();
    const bool numbers_seen = numbers->isVisible();
    const QRect numbers_area = numbers->viewport()->visibleRegion().boundingRect();
    const QPoint numbers_origin = numbers->viewport()->mapToGlobal(QPoint(0, 0));
    for (int r = first_row; r < rows; ++r) {
      // The row's number at the left, "row_1".. as the cells count (not the note row).
      if (numbers_seen && r > 0) {
        const QRect number =
            QRect(0, numbers->sectionViewportPosition(r), numbers->viewport()->width(), numbers->sectionSize(r))
                .intersected(numbers_area);
        if (!number.isEmpty()) out.push_back({QStringLiteral("row_%1").arg(r), number.translated(numbers_origin)});
      }
      for (int c = 0; c < columns; ++c) {
        const QRect cell = grid->visualRect(grid->model()->index(r, c)).intersected(seen);
        if (cell.isEmpty()) continue;
        const QString letter = SheetModel::column_label(c);
        const QString name = r == 0 ? QStringLiteral("note_") + letter : QStringLiteral("cell_%1%2").arg(letter).arg(r);
        out.push_back({name, cell.translated(origin)});
      }
    }
  });
}

}  // namespace zendri::ui
