// Profile commands through the window, message boxes answered at once.
//
//   profile_save_ms      "저장" of a 1,000-row x 30-column sheet, every cell filled,
//                        over an existing name (the question answered yes) in a store
//                        of 20 such profiles; from the click to the closed info box
//   profile_load_ms      loading one of those 20 profiles into a freshly started
//                        window (the grid grows from 101 x 10 to 1,001 x 30 on the
//                        way), until the grid, header and start action show it
//   profile_load_max_ms  loading a 10,000-row x 200-column profile (every cell 8
//                        characters) into a freshly started window, header included
//
// Medians of several runs; the run-by-run times and a breakdown of the maximal load
// go to standard error. ZENDRI_BENCH_RUNS sets the number of runs.
#include <QApplication>
#include <QListWidget>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/editor/document.hpp"
#include "app/editor/profile_record.hpp"
#include "app/profiles/repository.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "bench/figures.hpp"
#include "bench/timing.hpp"
#include "bench/ui_settle.hpp"

using namespace zendri;
using bench::Clock;
using bench::ms_since;
using bench::settle;
namespace fs = std::filesystem;

namespace {



// Sheet texts of `rows` sheet rows (the note row first) by `cols` columns, every
// cell 8 characters.
editor::SheetTexts full_sheet(int rows, int cols, int seed) {
  editor::SheetTexts sheet(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols)));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      char cell[16];
      std::snprintf(cell, sizeof cell, "v%03d-%03d", (r + seed) % 1000, c % 1000);
      sheet[static_cast<size_t>(r)][static_cast<size_t>(c)] = cell;
    }
  }
  return sheet;
}

// A profile record as the save command writes it: every column configured, a few
// sizes and alignments, the start action.
profiles::Json make_record(int rows, int cols, int seed) {
  editor::EditorDocument doc(rows, cols);
  auto& v = doc.views();
  for (int c = 1; c <= cols; ++c) {
    v.column_coordinates[c] = std::to_string(100 + c) + "," + std::to_string(200 + c);
    v.column_events[c] = c % 3 == 0 ? "(셀)복사/붙여넣기" : "클릭";
    v.column_delays[c] = 0.25 * (c % 8);
    v.column_increment_mode[c] = c % 2 == 0;
    doc.set_column_width(c, 100 + c % 40);
  }
  doc.set_row_height(2, 40);
  doc.set_column_alignment(0, "left");
  doc.set_cell_alignment(3, 1, "right");
  doc.set_start_coordinate("10,20");
  doc.set_start_event("클릭");
  return editor::build_profile_record(doc, full_sheet(rows, cols, seed)).record;
}

struct Window {
  std::shared_ptr<ui::ScriptedDialogs> dialogs = std::make_shared<ui::ScriptedDialogs>();
  std::unique_ptr<ui::SpreadsheetApp> app;

  explicit Window(const fs::path& data_dir) {
    ui::WindowOptions options;
    options.dialogs = dialogs;
    options.data_dir = data_dir;
    options.show = false;
    app = std::make_unique<ui::SpreadsheetApp>(std::move(options));
    settle();
  }
  ui::ProfileCard& card() { return app->profile_card(); }
  void select(const QString& name) {
    QListWidget* list = card().profile_listbox();
    const auto found = list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) {
      std::fprintf(stderr, "no list entry %s\n", qPrintable(name));
      std::exit(1);
    }
    list->setCurrentItem(found.front());
  }
  // True when the last box was the command's "완료".
  bool done() const { return !dialogs->shown.empty() && dialogs->shown.back().title == QStringLiteral("완료"); }
};

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"profile_save_ms", "profile_load_ms", "profile_load_max_ms"}, [&] {
    QApplication app(argc, argv);
    const int runs = std::getenv("ZENDRI_BENCH_RUNS") ? std::atoi(std::getenv("ZENDRI_BENCH_RUNS")) : 7;
    const fs::path dir = fs::temp_directory_path() / ("zendri-bench-ui-profiles-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path regular = dir / "regular";
    const fs::path maximal = dir / "maximal";
    fs::create_directories(regular);
    fs::create_directories(maximal);

    profiles::ProfileStore store = profiles::Json::object();
    for (int i = 0; i < 20; ++i) store["업무 " + std::to_string(i + 1)] = make_record(1001, 30, i);
    profiles::save_profiles(regular / profiles::STORE_FILE_NAME, store);
    store = profiles::Json::object();
    store["최대"] = make_record(10000, 200, 7);
    profiles::save_profiles(maximal / profiles::STORE_FILE_NAME, store);
    store = profiles::Json();
    std::fprintf(stderr, "stores: %.1f MB and %.1f MB\n",
                 static_cast<double>(fs::file_size(regular / profiles::STORE_FILE_NAME)) / 1e6,
                 static_cast<double>(fs::file_size(maximal / profiles::STORE_FILE_NAME)) / 1e6);

    // Loading into a freshly started window.
    std::vector<double> load;
    for (int i = 0; i < runs; ++i) {
      Window w(regular);
      w.select(QStringLiteral("업무 %1").arg(i % 20 + 1));
      const auto start = Clock::now();
      w.card().load_profile();
      settle();
      load.push_back(ms_since(start));
      if (!w.done() || w.app->document().max_rows() != 1001 || w.app->document().max_cols() != 30) {
        std::fprintf(stderr, "load did not complete: %s\n", qPrintable(w.dialogs->shown.back().text));
        return 1;
      }
      std::fprintf(stderr, "load %.1f ms\n", load.back());
    }

    // Saving the loaded sheet over an existing name.
    std::vector<double> save;
    {
      Window w(regular);
      w.select(QStringLiteral("업무 3"));
      w.card().load_profile();
      settle();
      for (int i = 0; i < runs; ++i) {
        w.dialogs->yes_no_answers.push_back(true);
        const auto start = Clock::now();
        w.card().save_profile();
        settle();
        save.push_back(ms_since(start));
        if (!w.done()) {
          std::fprintf(stderr, "save did not complete: %s\n", qPrintable(w.dialogs->shown.back().text));
          return 1;
        }
        std::fprintf(stderr, "save %.1f ms\n", save.back());
      }
    }

    // The maximal profile.
    std::vector<double> load_max;
    const int max_runs = std::max(3, runs / 2);
    for (int i = 0; i < max_runs; ++i) {
      Window w(maximal);
      w.select(QStringLiteral("최대"));
      const auto start = Clock::now();
      w.card().load_profile();
      settle();
      load_max.push_back(ms_since(start));
      if (!w.done() || w.app->document().max_rows() != 10000 || w.app->document().max_cols() != 200) {
        std::fprintf(stderr, "maximal load did not complete: %s\n", qPrintable(w.dialogs->shown.back().text));
        return 1;
      }
      std::fprintf(stderr, "maximal load %.1f ms\n", load_max.back());
    }
    fs::remove_all(dir);

    bench::print_figure("profile_save_ms", bench::median(save));
    bench::print_figure("profile_load_ms", bench::median(load));
    bench::print_figure("profile_load_max_ms", bench::median(load_max));
    return 0;
  });
}
