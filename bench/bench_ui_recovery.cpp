// The recovery file of a 10,000 x 200 sheet (cells of 8 characters, about 16 MB
// of text) against the profile store's save of the same work.
//   autosave_ui_ms: time on the window's thread for one autosave after a cell
//     edit (the document's copy and the grid's shared rows); median of 30 edits.
//   autosave_ui_full_ms: the same right after a paste over the whole sheet (every
//     row copied once); median of 3.
//   autosave_write_ms: the writer thread's whole work for that sheet (file text,
//     temporary file, flush to disk, rename); median of 10.
//   autosave_store_save_ms: the profile store's save of a profile of the same
//     work (profile record built from the document and the sheet, save_profiles);
//     median of 3, in the same run.
//   autosave_store_write_ms: of that, save_profiles alone (the record already
//     built: JSON text, temporary file, flush, rename); median of 3.
#include <QApplication>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/editor/profile_record.hpp"
#include "app/profiles/repository.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/recovery_keeper.hpp"
#include "bench/figures.hpp"
#include "bench/timing.hpp"

using namespace zendri;
namespace fs = std::filesystem;

namespace {

constexpr int DATA_ROWS = 10000;
constexpr int COLUMNS = 200;

ui::SheetRows sheet(int seed) {
  ui::SheetRows data(DATA_ROWS + 1);
  char cell[16];
  for (int r = 1; r <= DATA_ROWS; ++r) {
    auto& row = data[static_cast<size_t>(r)];
    row.reserve(COLUMNS);
    for (int c = 0; c < COLUMNS; ++c) {
      std::snprintf(cell, sizeof cell, "v%03d-%03d", (r + seed) % 1000, c);
      row.emplace_back(cell);
    }
  }
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(
      argc, argv, {"autosave_ui_ms", "autosave_ui_full_ms", "autosave_write_ms", "autosave_store_save_ms", "autosave_store_write_ms"}, [&] {
        QApplication app(argc, argv);
        const fs::path dir = fs::temp_directory_path() / ("zendri-bench-recovery-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ui::WindowOptions options;
        options.dialogs = std::make_shared<ui::ScriptedDialogs>();
        options.data_dir = dir;
        options.show = false;
        ui::SpreadsheetApp window(std::move(options));
        window.grid()->insert_columns(window.grid()->column_count(), COLUMNS - window.grid()->column_count());
        window.grid()->set_sheet_data(sheet(0));
        QApplication::processEvents();
        if (window.document().max_rows() != DATA_ROWS + 1 || window.document().max_cols() != COLUMNS) {
          std::fprintf(stderr, "expected %d x %d, have %d x %d\n", DATA_ROWS + 1, COLUMNS, window.document().max_rows(),
                       window.document().max_cols());
          return 1;
        }
        ui::RecoveryKeeper* keeper = ui::attach_recovery(window, dir);

        std::vector<double> full_ui, ui_ms, write_ms;
        for (int i = 0; i < 3; ++i) {
          window.grid()->set_sheet_data(sheet(i + 1));  // every row new
          keeper->save_now();
          full_ui.push_back(keeper->last_snapshot_ms());
          keeper->wait_idle();
          write_ms.push_back(keeper->last_write_ms());
        }
        for (int i = 0; i < 30; ++i) {
          window.grid()->commit_edit(1 + (i * 331) % DATA_ROWS, i % COLUMNS, QStringLiteral("편집 %1").arg(i));
          keeper->save_now();
          ui_ms.push_back(keeper->last_snapshot_ms());
          keeper->wait_idle();
          if (i % 4 == 0) write_ms.push_back(keeper->last_write_ms());
        }
        const auto size = fs::file_size(keeper->session().work_file());
        std::fprintf(stderr, "recovery file: %.1f MB, write failures %d\n", static_cast<double>(size) / 1e6,
                     keeper->write_failures());
        if (keeper->write_failures() != 0) return 1;

        std::vector<double> store_ms, store_write_ms;
        const fs::path store = dir / "event_profiles.json";
        for (int i = 0; i < 3; ++i) {
          const auto t0 = bench::Clock::now();
          const editor::SheetTexts texts = window.grid()->get_sheet_data();
          editor::ProfileRecordBuild build = editor::build_profile_record(window.document(), texts);
          profiles::ProfileStore profiles = profiles::Json::object();
          profiles["작업"] = std::move(build.record);
          const auto t1 = bench::Clock::now();
          profiles::save_profiles(store, profiles);
          store_write_ms.push_back(bench::ms_since(t1));
          store_ms.push_back(bench::ms_since(t0));
        }
        bench::print_figure("autosave_ui_ms", bench::median(ui_ms), 3);
        bench::print_figure("autosave_ui_full_ms", bench::median(full_ui), 2);
        bench::print_figure("autosave_write_ms", bench::median(write_ms), 1);
        bench::print_figure("autosave_store_save_ms", bench::median(store_ms), 1);
        bench::print_figure("autosave_store_write_ms", bench::median(store_write_ms), 1);
        delete keeper;
        fs::remove_all(dir);
        return 0;
      });
}
