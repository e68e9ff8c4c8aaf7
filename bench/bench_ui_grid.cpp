// Grid figures on the largest sheet a profile may hold (10,000 x 200).
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>

#include "app/common/sheet_clipboard.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "bench/figures.hpp"
#include "bench/timing.hpp"

using namespace zendri;
using bench::Clock;
using bench::ms_since;

namespace {

constexpr int ROWS = 10000;
constexpr int COLUMNS = 200;

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(
      argc, argv, {"sheet_replace_ms", "paste_100k_ms", "copy_2m_ms", "grid_rss_mb", "paint_ms"}, [&] {
        QApplication app(argc, argv);
        ui::SheetGrid grid(ROWS, COLUMNS);
        grid.resize(1300, 900);
        grid.show();
        QApplication::processEvents();

        // Replacing the whole sheet: the caller keeps its own copy, as a profile
        // record does, so the copy into the grid is part of the time.
        std::vector<double> replace;
        for (int run = 0; run < 5; ++run) {
          const ui::SheetRows data = bench::filled_sheet(ROWS, COLUMNS, run);
          const auto start = Clock::now();
          grid.set_sheet_data(data);
          QApplication::processEvents();
          replace.push_back(ms_since(start));
        }
        bench::print_figure("sheet_replace_ms", bench::median(replace));

        malloc_trim(0);
        bench::print_figure("grid_rss_mb", resident_mb(), 1);

        // Paste a 1,000 x 100 block from the clipboard at a cell, undo record
        // included; undone between runs.
        std::string block;
        for (int r = 0; r < 1000; ++r) {
          for (int c = 0; c < 100; ++c) {
            if (c > 0) block += '\t';
            block += (r % 50 == 0 && c == 3) ? "\"two\nlines\"" : "p" + std::to_string(r * 100 + c);
          }
          block += "\r\n";
        }
        QApplication::clipboard()->setText(QString::fromStdString(block));
        std::vector<double> paste;
        for (int run = 0; run < 7; ++run) {
          grid.select_cell(2000, 50);
          const auto start = Clock::now();
          grid.paste_from_clipboard();
          QApplication::processEvents();
          paste.push_back(ms_since(start));
          grid.undo();
        }
        bench::print_figure("paste_100k_ms", bench::median(paste));

        std::vector<double> copy;
        grid.select_all_cells();
        for (int run = 0; run < 5; ++run) {
          const auto start = Clock::now();
          grid.copy_selection();
          copy.push_back(ms_since(start));
        }
        bench::print_figure("copy_2m_ms", bench::median(copy));
        grid.clear_cell_selection();

        // Painting 40 x 15 visible cells of mixed alignment and multi-line text.
        ui::SheetGrid view(200, 30);
        view.set_column_widths(std::vector<int>(30, 80));
        view.resize(50 + 15 * 80 + 14, 30 + 40 * 28 + 14);
        ui::SheetRows mixed(200, std::vector<std::string>(30));
        for (int r = 0; r < 200; ++r) {
          for (int c = 0; c < 30; ++c) {
            mixed[static_cast<size_t>(r)][static_cast<size_t>(c)] =
                (r + c) % 3 == 0 ? "두 줄\n텍스트 " + std::to_string(c) : "셀 " + std::to_string(r * 30 + c);
          }
        }
        view.set_sheet_data(mixed);
        for (int c = 0; c < 30; ++c) {
          view.set_column_alignment(c, c % 3 == 0   ? ui::CellAlignment::Left
                                       : c % 3 == 1 ? ui::CellAlignment::Right
                                                    : ui::CellAlignment::Center);
        }
        view.set_row_alignment(5, ui::CellAlignment::Right);
        view.show();
        QApplication::processEvents();
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> paint;
        for (int run = 0; run < 40; ++run) {
          const auto start = Clock::now();
          view.viewport()->render(&image);
          paint.push_back(ms_since(start));
        }
        bench::print_figure("paint_ms", bench::median(paint));
        return 0;
      });
}
