// Selection and fill keys on the largest sheet a profile may hold (10,000 x 200,
// every cell filled), pressed on the window's grid and timed until the event
// loop has painted the result:
//   select_region_ms  Ctrl+A inside the block (region grown, selected, status shown)
//   select_edge_ms    Ctrl+Shift+Down from the top of a filled column to its end:
//                     selection grown, focus cell scrolled into view, status shown
//   select_edge_painted_ms  the same until the new screen of cells is painted
//                     (the repaint of a screen of unseen cells; glyph drawing in Qt)
//   fill_down_ms      Ctrl+D over 9,999 rows x 200 columns, undo record included
// ZENDRI_BENCH_DETAIL=1 also prints, per run, the time until the key was handled
// (the rest is painting).
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/main_window.hpp"
#include "bench/figures.hpp"
#include "bench/timing.hpp"
#include "bench/ui_settle.hpp"

using namespace zendri;
using bench::Clock;
using bench::ms_since;
using bench::settle;

namespace {

constexpr int ROWS = 10000;
constexpr int COLUMNS = 200;


void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods) {
  QKeyEvent down(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(target, &up);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"select_region_ms", "select_edge_ms", "select_edge_painted_ms", "fill_down_ms"}, [&] {
    QApplication app(argc, argv);
    ui::WindowOptions options;
    options.dialogs = std::make_shared<ui::ScriptedDialogs>();
    ui::SpreadsheetApp window(std::move(options));
    settle();
    ui::SheetGrid* grid = window.grid();
    grid->set_sheet_data(bench::filled_sheet(ROWS, COLUMNS));
    settle();
    if (window.document().max_rows() != ROWS || window.document().max_cols() != COLUMNS) {
      std::fprintf(stderr, "expected a %d x %d grid, have %d x %d\n", ROWS, COLUMNS, window.document().max_rows(), window.document().max_cols());
      return 1;
    }
    grid->setFocus();
    const QString region_text = QStringLiteral("연속 범위 선택: A1:GR10000");

    std::vector<double> region;
    for (int run = 0; run < 9; ++run) {
      grid->select_cell(5000, 100);
      settle();
      const auto start = Clock::now();
      press(grid, Qt::Key_A, Qt::ControlModifier);
      const double handled = ms_since(start);
      settle();
      region.push_back(ms_since(start));
      if (std::getenv("ZENDRI_BENCH_DETAIL")) std::fprintf(stderr, "region: key %.2f, total %.2f\n", handled, region.back());
      if (window.widgets().status_label->text() != region_text) {
        std::fprintf(stderr, "unexpected status: %s\n", window.widgets().status_label->text().toUtf8().constData());
        return 1;
      }
    }
    bench::print_figure("select_region_ms", bench::median(region));

    std::vector<double> edge;
    std::vector<double> edge_painted;
    for (int run = 0; run < 9; ++run) {
      grid->select_cell(0, 50 + run);
      grid->see_cell(0, 50 + run);
      settle();
      const auto start = Clock::now();
      press(grid, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
      edge.push_back(ms_since(start));
      settle();
      edge_painted.push_back(ms_since(start));
      if (std::getenv("ZENDRI_BENCH_DETAIL")) std::fprintf(stderr, "edge: key %.2f, total %.2f\n", edge.back(), edge_painted.back());
      const auto bounds = grid->selection_bounds();
      if (!bounds || (*bounds)[0] != 0 || (*bounds)[2] != ROWS) {
        std::fprintf(stderr, "Ctrl+Shift+Down did not reach the last row\n");
        return 1;
      }
    }
    bench::print_figure("select_edge_ms", bench::median(edge));
    bench::print_figure("select_edge_painted_ms", bench::median(edge_painted));
    std::vector<double> fill;
    for (int run = 0; run < 5; ++run) {
      grid->clear_cell_selection();
      grid->create_selection_box(0, 0, ROWS, COLUMNS);
      grid->see_cell(0, 0);
      settle();
      const auto start = Clock::now();
      press(grid, Qt::Key_D, Qt::ControlModifier);
      settle();
      fill.push_back(ms_since(start));
      if (grid->cell_text(ROWS - 1, COLUMNS - 1) != grid->cell_text(0, COLUMNS - 1) ||
          grid->undo_history()->count() != 1) {
        std::fprintf(stderr, "Ctrl+D did not fill the block as one step\n");
        return 1;
      }
      grid->undo();
      grid->undo_history()->clear();
      settle();
      if (grid->cell_text(ROWS - 1, COLUMNS - 1) == grid->cell_text(0, COLUMNS - 1)) {
        std::fprintf(stderr, "undo did not bring the old texts back\n");
        return 1;
      }
    }
    bench::print_figure("fill_down_ms", bench::median(fill));
    return 0;
  });
}
