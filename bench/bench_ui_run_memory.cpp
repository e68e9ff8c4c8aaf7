// Memory over a long run through the window's feedback path: 20,000 rows (two
// runs over a 10,000-row sheet), each row as the engine reports it (running, the
// run-log lines of its actions, status, progress, done) drained by the window
// (run log, marks) and written to the run journal, in virtual time: nothing waits.
//   run_rss_growth_kb_per_1000_rows: resident memory at the end minus after the
//     first 2,000 rows, per 1,000 rows.
#include <QApplication>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/automation/engine.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/recovery_keeper.hpp"
#include "app/ui/run_outcomes.hpp"
#include "bench/figures.hpp"

using namespace zendri;
namespace fs = std::filesystem;
using automation::RowOutcome;
using automation::RowState;

namespace {

constexpr int DATA_ROWS = 10000;

double rss_kb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"run_rss_growth_kb_per_1000_rows"}, [&] {
    QApplication app(argc, argv);
    const fs::path dir = fs::temp_directory_path() / ("zendri-bench-run-memory-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ui::WindowOptions options;
    options.dialogs = std::make_shared<ui::ScriptedDialogs>();
    options.data_dir = dir;
    ui::SpreadsheetApp window(std::move(options));
    ui::SheetRows data(DATA_ROWS + 1);
    for (int r = 1; r <= DATA_ROWS; ++r) data[static_cast<size_t>(r)] = {"고객 " + std::to_string(r), "010-0000", "메모"};
    window.grid()->set_sheet_data(std::move(data));
    ui::RecoveryKeeper* keeper = ui::attach_recovery(window, dir);
    QApplication::processEvents();
    auto recorder = window.engine()->run_recorder;
    if (!recorder || window.run_marks() == nullptr) {
      std::fprintf(stderr, "no journal or no marks\n");
      return 1;
    }
    auto& queue = *window.ui_queue();
    std::vector<int> rows;
    for (int g = 2; g <= DATA_ROWS + 1; ++g) rows.push_back(g);
    double base = 0;
    int done = 0;
    for (int run = 0; run < 2; ++run) {
      window.run_marks()->start(rows);
      for (int g : rows) {
        const std::string n = std::to_string(g - 1);
        const RowOutcome running{g, RowState::running, {}, {}};
        recorder->row_outcome(running);
        queue.put("row_state", running);
        queue.put("status", "진행 중: " + n + "행 - ESC: 중단");
        queue.put("debug", "A" + n + ": 붙여넣기 '고객 " + n + "'");
        queue.put("debug", "B" + n + ": Tab");
        queue.put("debug", "C" + n + ": 붙여넣기 '010-0000'");
        recorder->action_sent(g, automation::ActionPoint{2, 0, "B", {}});
        queue.put("progress", automation::ProgressPayload{static_cast<double>(done), 20000.0, "진행"});
        const RowOutcome finished{g, RowState::done, {}, {}};
        recorder->row_outcome(finished);
        queue.put("row_state", finished);
        queue.put("debug", "행 " + n + " 완료");
        window._poll_ui_queue();
        if (++done % 20 == 0) QApplication::processEvents();
        if (done == 2000) base = rss_kb();
      }
      recorder->run_ended();
    }
    QApplication::processEvents();
    const double end = rss_kb();
    std::fprintf(stderr, "rss after 2,000 rows %.0f KB, after 20,000 %.0f KB\n", base, end);
    bench::print_figure("run_rss_growth_kb_per_1000_rows", (end - base) / 18.0, 1);
    delete keeper;
    fs::remove_all(dir);
    return 0;
  });
}
