// Evidence pictures on the real X server.
// - evidence_worker_ms: the time a run's worker spends on one row's picture
//   (finding the target window and grabbing it; encoding and writing happen on
//   the records' own thread) for a 1366 x 768 window, median over 60 rows with a
//   picture after every row.
// - evidence_writer_ms: for comparison, the writer's time per picture (PNG
//   encoding and the write), median.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/automation/run_records_recorder.hpp"
#include "app/common/pixel_image.hpp"
#include "app/platform/screen_pixels.hpp"
#include "app/platform/input_backend.hpp"
#include "bench/figures.hpp"

// After the program's own headers: Xlib's macros (None, Status) would reach them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace zendri;
using Steady = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int ROWS = 60;

// A window of 1366 x 768 with something drawn in it.
struct FormWindow {
  Display* d = XOpenDisplay(nullptr);
  Window w = 0;
  FormWindow() {
    if (d == nullptr) return;
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1366, 768, 0, 0, 0xF0F0F0);
    XClassHint hint;
    std::string name = "bench", cls = "ZendriEvidence";
    hint.res_name = name.data();
    hint.res_class = cls.data();
    XSetClassHint(d, w, &hint);
    XMapWindow(d, w);
    XSync(d, False);
    GC gc = XCreateGC(d, w, 0, nullptr);
    for (int i = 0; i < 40; ++i) {
      XSetForeground(d, gc, 0x204080u + static_cast<unsigned>(i) * 0x030303u);
      XFillRectangle(d, w, gc, 20 + (i % 8) * 160, 20 + (i / 8) * 140, 140, 28);
    }
    XFreeGC(d, gc);
    XSync(d, False);
  }
  ~FormWindow() {
    if (d != nullptr) XCloseDisplay(d);
  }
};

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"evidence_worker_ms", "evidence_writer_ms"}, [] {
    FormWindow form;
    if (form.d == nullptr) {
      std::fprintf(stderr, "evidence_worker_ms: no X display\n");
      return 1;
    }
    usleep(200000);  // mapped and drawn
    auto backend = platform::make_default_backend();
    auto screen = platform::make_default_screen_reader();
    if (!backend || !screen) return 1;
    const fs::path folder = fs::temp_directory_path() / ("zendri-bench-evidence-" + std::to_string(getpid()));
    fs::create_directories(folder);
    automation::RunRecordsSetup setup;
    setup.folder = folder;
    setup.evidence = common::EvidenceMode::every_row;
    setup.plan = {automation::PlanEntry{1, 300, 200, "클릭", "coord", "A"},
                  automation::PlanEntry{2, 600, 400, "(셀)복사/붙여넣기", "coord", "B"}};
    for (int r = 0; r < ROWS; ++r) setup.rows.push_back({r + 2, {"값", "값"}});
    setup.screen = screen.get();
    setup.windows = backend->windows();
    automation::RunRecords records(std::move(setup));
    std::vector<double> worker;
    int small = 0;
    for (int r = 0; r < ROWS; ++r) {
      const int grid_row = r + 2;
      records.row_outcome({grid_row, automation::RowState::running, {}, {}});
      records.row_outcome({grid_row, automation::RowState::done, {}, {}});
      const double before = records.worker_seconds();
      records.row_settled(grid_row);
      worker.push_back((records.worker_seconds() - before) * 1000.0);
      // The writer keeps up at a realistic pace (a row takes a second or more).
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    records.run_ended();
    records.wait_finished(std::chrono::seconds(60));
    // The writer's own cost per picture, measured apart on the same picture.
    std::vector<double> writer;
    const auto image = screen->grab(0, 0, 1366, 768);
    for (int i = 0; image && i < 10; ++i) {
      const auto t0 = Steady::now();
      const std::string png = common::encode_png(*image);
      common::write_file(folder / "again.png", png, false);
      writer.push_back(std::chrono::duration<double, std::milli>(Steady::now() - t0).count());
    }
    const auto summary = records.summary();
    if (summary.pictures != ROWS) {
      std::fprintf(stderr, "evidence_worker_ms: %d pictures of %d rows (%s)\n", summary.pictures, ROWS,
                   summary.problem.c_str());
      small = 1;
    }
    if (const auto picture = records.picture_of(2)) {
      std::fprintf(stderr, "picture: %s, %ju bytes\n", picture->string().c_str(), fs::file_size(*picture));
    }
    fs::remove_all(folder);
    bench::print_figure("evidence_worker_ms", bench::median(worker));
    bench::print_figure("evidence_writer_ms", bench::median(writer));
    return small;
  });
}
