// Undo figures of the window on the largest sheet a profile may hold (10,000 x 200,
// every cell filled):
//   undo_setting_ms      the undo of one column setting (a delay committed in the
//                        header), shown again, events processed;
//   undo_load_ms         the undo of a profile load of that size, the sheet,
//                        settings, sizes and alignments back and shown;
//   undo_history_rss_mb  the process's resident memory after 20 profile loads and
//                        20 "시트 초기화" of that sheet, alternating (the history
//                        keeps what its memory budget allows).
// Each timing is the median of several runs; every run is checked for its result.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/editor/document.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/setting_spinbox.hpp"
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
  std::fprintf(stderr, "bench_ui_undo: %s\n", what);
  return 1;
}

double rss_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"undo_setting_ms", "undo_load_ms", "undo_history_rss_mb"}, [&] {
    QApplication app(argc, argv);
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zendri-bench-ui-undo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Cleanup {
      fs::path dir;
      ~Cleanup() {
        std::error_code ec;
        fs::remove_all(dir, ec);
      }
    } cleanup{dir};
    auto dialogs = std::make_shared<ui::ScriptedDialogs>();
    ui::WindowOptions options;
    options.dialogs = dialogs;
    options.data_dir = dir;
    ui::SpreadsheetApp window(std::move(options));
    settle();
    ui::SheetGrid* grid = window.grid();
    grid->set_sheet_data(bench::filled_sheet(ROWS, COLUMNS));
    settle();
    const editor::EditorDocument& doc = window.document();
    if (doc.max_rows() != ROWS || doc.max_cols() != COLUMNS) return fail("the sheet did not reach 10,000 x 200");
    ui::ConfigHeader& header = window.config_header();

    // One setting, committed and undone.
    std::vector<double> setting;
    for (int run = 0; run < 15; ++run) {
      const QString delay = QString::number(2 + run % 5) + QStringLiteral(".5");
      header.delay_spinbox(7)->set_text_value(delay);
      header.on_delay_change(7, delay);
      settle();
      if (doc.column(7).delay != delay.toDouble()) return fail("setting result");
      const auto start = Clock::now();
      grid->undo();
      settle();
      setting.push_back(ms_since(start));
      if (doc.column(7).delay != 1.0 || header.delay_spinbox(7)->text_value() != QStringLiteral("1.0")) {
        return fail("setting undo");
      }
    }
    bench::print_figure("undo_setting_ms", bench::median(setting), 2);

    // A profile of the whole sheet, loaded over another sheet and undone.
    header.toggle_repeat_mode(1);
    grid->column_header()->resizeSection(3, 150);
    window.profile_card().profile_name_entry()->setText(QStringLiteral("큰 표"));
    window.save_profile();
    settle();
    QListWidget* list = window.profile_card().profile_listbox();
    if (list->count() != 1) return fail("the profile was not saved");
    list->setCurrentRow(0);
    grid->set_sheet_data(bench::filled_sheet(ROWS, COLUMNS, 7));
    settle();
    std::vector<double> load_undo;
    for (int run = 0; run < 5; ++run) {
      window.load_profile();
      settle();
      if (grid->cell_text(5, 0) != "v000-0005" || !doc.column(1).repeat_mode) return fail("load result");
      const auto start = Clock::now();
      grid->undo();
      settle();
      load_undo.push_back(ms_since(start));
      if (grid->cell_text(5, 0) != "v007-0005") return fail("load undo");
    }
    bench::print_figure("undo_load_ms", bench::median(load_undo));

    // 20 loads and 20 clears of the whole sheet, one after the other.
    for (int run = 0; run < 20; ++run) {
      window.load_profile();
      settle();
      dialogs->yes_no_answers = {true};
      window.clear_all();
      settle();
      if (grid->cell_text(5, 0) != "") return fail("clear result");
    }
    bench::print_figure("undo_history_rss_mb", rss_mb(), 0);
    return 0;
  });
}
