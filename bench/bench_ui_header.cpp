// Configuration header figures: the first build of the header for 200 columns
// (until it shows: the cells out of view are made afterwards, while the window is
// idle), how long until every cell is made, rebuilding it once all are made, and
// how long after a horizontal grid scroll of 500 px the header strip stands above
// the grid's columns again.
#include <QApplication>
#include <QScrollBar>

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

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"header_build_ms", "header_first_build_ms", "header_fill_ms", "header_scroll_lag_ms"}, [&] {
    QApplication app(argc, argv);
    ui::WindowOptions options;
    options.dialogs = std::make_shared<ui::ScriptedDialogs>();
    ui::SpreadsheetApp window(std::move(options));
    settle();
    // The first build of the cells for 190 new columns (later builds keep them).
    const auto first = Clock::now();
    window.grid()->raw_insert_columns(window.document().max_cols(), 200 - window.document().max_cols(), {}, {});
    settle();
    const double first_build = ms_since(first);
    if (window.document().max_cols() != 200 || window.config_header().cell_count() != 200) {
      std::fprintf(stderr, "expected 200 header cells, have %d\n", window.config_header().cell_count());
      return 1;
    }
    // The rest of the cells, made while the window is idle.
    while (window.config_header().made_cell_count() < 200 && ms_since(first) < 10000) QApplication::processEvents();
    const double fill = ms_since(first);
    if (window.config_header().made_cell_count() != 200) {
      std::fprintf(stderr, "only %d of 200 header cells made\n", window.config_header().made_cell_count());
      return 1;
    }

    // Rebuild, lay out and paint once.
    std::vector<double> build;
    for (int i = 0; i < 7; ++i) {
      const auto start = Clock::now();
      window._setup_config_headers();
      const double t1 = ms_since(start);
      settle();
      const double t2 = ms_since(start);
      window.config_header().strip()->parentWidget()->repaint();
      build.push_back(ms_since(start));
      if (std::getenv("ZENDRI_BENCH_DETAIL")) std::fprintf(stderr, "build %.1f settle %.1f paint %.1f\n", t1, t2 - t1, build.back() - t2);
    }
    bench::print_figure("header_build_ms", bench::median(build));
    bench::print_figure("header_first_build_ms", first_build);
    bench::print_figure("header_fill_ms", fill);

    // Scroll by 500 px, then run the event loop until the strip is in place.
    const auto until = Clock::now() + std::chrono::milliseconds(100);
    while (Clock::now() < until) QApplication::processEvents();
    QScrollBar* bar = window.grid()->horizontalScrollBar();
    std::vector<double> lag;
    for (int i = 0; i < 9; ++i) {
      const int target = (i % 2 == 0) ? 500 * (i / 2 + 1) : 0;
      const auto start = Clock::now();
      bar->setValue(target);
      const int offset = window.grid()->horizontal_scroll_offset();
      while (window.config_header().strip()->x() != -offset && ms_since(start) < 1000) QApplication::processEvents();
      window.config_header().strip()->parentWidget()->repaint();
      lag.push_back(ms_since(start));
    }
    bench::print_figure("header_scroll_lag_ms", bench::median(lag));
    return 0;
  });
}
