// Shape figures of the window on the largest sheet a profile may hold (10,000 x 200,
// every cell filled):
//   insert_column_ms  one column inserted before column A through the window's
//                     command, header rebuilt and lined up, events processed;
//   undo_insert_ms    the undo of that insertion, everything consistent again;
//   delete_rows_ms    1,000 selected whole rows scattered over the grid deleted
//                     through delete_row's path, the question answered yes.
// Each is the median of several runs; every run is checked for its result.
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/editor/document.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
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


int fail(const char* what) {
  std::fprintf(stderr, "bench_ui_shape: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"insert_column_ms", "undo_insert_ms", "delete_rows_ms"}, [&] {
    QApplication app(argc, argv);
    auto dialogs = std::make_shared<ui::ScriptedDialogs>();
    ui::WindowOptions options;
    options.dialogs = dialogs;
    ui::SpreadsheetApp window(std::move(options));
    settle();
    ui::SheetGrid* grid = window.grid();
    grid->set_sheet_data(bench::filled_sheet(ROWS, COLUMNS));
    settle();
    const editor::EditorDocument& doc = window.document();
    if (doc.max_rows() != ROWS || doc.max_cols() != COLUMNS) return fail("the sheet did not reach 10,000 x 200");
    // Column A told apart, so that every run can check where it went.
    window.config_header().toggle_repeat_mode(1);
    settle();

    std::vector<double> insert;
    std::vector<double> undo;
    for (int run = 0; run < 7; ++run) {
      auto start = Clock::now();
      window.insert_column_before(1);
      settle();
      insert.push_back(ms_since(start));
      if (doc.max_cols() != COLUMNS + 1 || !doc.column(2).repeat_mode || grid->cell_text(5, 0) != "" ||
          window.config_header().cell_count() != COLUMNS + 1) {
        return fail("insertion result");
      }
      start = Clock::now();
      grid->undo();
      settle();
      undo.push_back(ms_since(start));
      if (doc.max_cols() != COLUMNS || !doc.column(1).repeat_mode || grid->cell_text(5, 0) != "v000-0005" ||
          window.config_header().cell_count() != COLUMNS) {
        return fail("undo result");
      }
    }
    bench::print_figure("insert_column_ms", bench::median(insert));
    bench::print_figure("undo_insert_ms", bench::median(undo));

    // 1,000 whole rows, every ninth from row 1, selected; deleted; undone again.
    std::vector<double> remove;
    for (int run = 0; run < 5; ++run) {
      grid->clear_cell_selection();
      for (int k = 0; k < 1000; ++k) {
        const int row = 1 + 9 * k;
        grid->create_selection_box(row, 0, row + 1, grid->column_count());
      }
      dialogs->yes_no_answers = {true};
      const auto start = Clock::now();
      window.delete_row(2);  // grid row number 2: grid index 1, among the selection
      settle();
      remove.push_back(ms_since(start));
      if (doc.max_rows() != ROWS - 1000 || grid->row_count() != ROWS - 1000 ||
          grid->cell_text(1, 0) != "v000-0002") {
        return fail("deletion result");
      }
      grid->undo();
      settle();
      if (grid->row_count() != ROWS || doc.max_rows() != ROWS) return fail("deletion undo");
    }
    bench::print_figure("delete_rows_ms", bench::median(remove));
    return 0;
  });
}
