// Row outcome marks on a 10,000-row grid.
//   outcome_mark_ms: for one row of a run, its two reports (running, then done),
//     each from the UI queue drain until the window has painted it, the running
//     row kept in view; the median over 600 rows walked as a run walks them.
//   outcome_mark_ms_p95: the 95th percentile of the same (rows that scroll the
//     grid to keep the running row in view).
#include <QApplication>
#include <QEvent>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_outcomes.hpp"
#include "bench/figures.hpp"
#include "bench/timing.hpp"

using namespace zendri;
using bench::Clock;
using bench::ms_since;

namespace {

constexpr int DATA_ROWS = 10000;
constexpr int MARKED_ROWS = 600;

// Counts the paints of the row index, to make sure each drain was painted.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Drains the queue the way the window's timer does, then lets the window paint.
double drain_and_paint(ui::SpreadsheetApp& window) {
  const auto start = Clock::now();
  window._poll_ui_queue();
  QApplication::processEvents();
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"outcome_mark_ms", "outcome_mark_ms_p95"}, [&] {
    QApplication app(argc, argv);
    ui::WindowOptions options;
    options.dialogs = std::make_shared<ui::ScriptedDialogs>();
    ui::SpreadsheetApp window(std::move(options));
    // The note row and 10,000 data rows of text.
    ui::SheetRows data(DATA_ROWS + 1);
    for (int r = 1; r <= DATA_ROWS; ++r) data[static_cast<size_t>(r)] = {"값 " + std::to_string(r), "b", "c"};
    window.grid()->set_sheet_data(std::move(data));
    QApplication::processEvents();
    if (window.document().max_rows() != DATA_ROWS + 1 || window.run_marks() == nullptr) {
      std::fprintf(stderr, "expected %d rows and the marks, have %d\n", DATA_ROWS + 1, window.document().max_rows());
      return 1;
    }
    std::vector<int> rows;
    for (int g = 2; g <= DATA_ROWS + 1; ++g) rows.push_back(g);
    window.run_marks()->start(rows);
    QApplication::processEvents();

    // A run in the middle of the sheet.
    PaintCounter counter;
    window.grid()->row_index()->viewport()->installEventFilter(&counter);
    std::vector<double> per_row;
    const int first = 5000;
    for (int g = first; g < first + MARKED_ROWS; ++g) {
      window.ui_queue()->put("row_state", automation::RowOutcome{g, automation::RowState::running, {}, {}});
      double ms = drain_and_paint(window);
      window.ui_queue()->put("row_state", automation::RowOutcome{g, automation::RowState::done, {}, {}});
      ms += drain_and_paint(window);
      per_row.push_back(ms);
    }
    if (window.run_marks()->outcomes().state(first + MARKED_ROWS - 1) != automation::RowState::done ||
        counter.paints < 2 * MARKED_ROWS) {
      std::fprintf(stderr, "the marks did not arrive or were not painted (%d paints)\n", counter.paints);
      return 1;
    }
    bench::print_figure("outcome_mark_ms", bench::median(per_row), 3);
    bench::print_figure("outcome_mark_ms_p95", bench::percentile(per_row, 95), 3);
    return 0;
  });
}
