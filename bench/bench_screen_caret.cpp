// A screen check on a ready Tk entry whose caret blinks inside the patch, on the
// real X server (a Tk entry with the focus, a 6 px caret blinking every 0.3 s and a
// 2 px focus ring; the point is 20 px into the field, so the 48 x 48 square holds
// the caret and the field's edge). The patch is taken as the window does (the form given the focus, time to
// draw, then SCREEN_PATCH_GRABS grabs SCREEN_PATCH_GRAB_INTERVAL_MS apart); then,
// at random moments, the run's wait is measured: grab and compare every
// SCREEN_CHECK_INTERVAL_SECONDS until the spot matches, as the engine does.
// - caret_check_extra_ms: that wait's median (the extra time a row spends).
// - caret_check_extra_ms_p90, and caret_check_single_grab_ms (_p90): the wait with
//   a patch of one grab (every pixel compared), side by side.
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "app/automation/screen_check.hpp"
#include "app/platform/input_backend.hpp"
#include "app/platform/screen_pixels.hpp"
#include "app/platform/window_system.hpp"
#include "bench/figures.hpp"

using namespace zendri;
using Steady = std::chrono::steady_clock;

namespace {

double ms_since(Steady::time_point t) { return std::chrono::duration<double, std::milli>(Steady::now() - t).count(); }

// Waits as the engine does, up to 3 s; the time until the spot matched.
double wait_for_match(platform::ScreenReader& screen, const common::PixelImage& patch, automation::PatchRect r) {
  const auto start = Steady::now();
  while (ms_since(start) < 3000) {
    const auto shown = screen.grab(r.x, r.y, r.width, r.height);
    if (shown && automation::compare_patch(patch, *shown).matches) return ms_since(start);
    std::this_thread::sleep_for(std::chrono::duration<double>(automation::SCREEN_CHECK_INTERVAL_SECONDS));
  }
  return 3000;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(
      argc, argv, {"caret_check_extra_ms", "caret_check_extra_ms_p90", "caret_check_single_grab_ms",
                       "caret_check_single_grab_ms_p90"}, [] {
        char tmpl[] = "/tmp/zendri-bench-caret-XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        static const char* const form = R"(
import os, sys, tkinter as tk
root = tk.Tk()
root.title("CaretForm")
root.geometry("240x80+300+200")
entry = tk.Entry(root, insertwidth=6, insertontime=300, insertofftime=300, highlightthickness=2,
                 highlightcolor="#3070e0", font=("DejaVu Sans", 20))
entry.place(x=10, y=10, width=200, height=44)
entry.focus_set()
def report():
    root.update_idletasks()
    with open(sys.argv[1] + ".part", "w") as out:
        out.write("FIELD1_X=%d\nFIELD1_Y=%d\n" % (entry.winfo_rootx() + 100, entry.winfo_rooty() + 20))
    os.replace(sys.argv[1] + ".part", sys.argv[1])
root.after(500, report)
root.mainloop()
)";
        const pid_t pid = fork();
        if (pid == 0) {
          execlp("python3", "python3", "-c", form, (dir + "/form.sh").c_str(), static_cast<char*>(nullptr));
          _exit(127);
        }
        std::map<std::string, int> pos;
        for (int i = 0; i < 200 && pos.size() < 2; ++i) {
          std::ifstream in(dir + "/form.sh");
          std::string line;
          while (std::getline(in, line)) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) pos[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const auto stop_form = [&] {
          kill(pid, SIGTERM);
          waitpid(pid, nullptr, 0);
        };
        if (pos.size() < 2) {
          std::fprintf(stderr, "bench_screen_caret: the form did not open\n");
          stop_form();
          return 1;
        }
        // The field is 200 px wide around its centre: 20 px into it.
        const int32_t x = pos["FIELD1_X"] - 80, y = pos["FIELD1_Y"];
        auto backend = platform::make_default_backend();
        auto screen = platform::make_default_screen_reader();
        platform::WindowSystem* windows = backend->windows();
        backend->set_cursor_pos(x, y - 60);  // over the form, off the patch (the focus may follow it)
        if (windows != nullptr) {
          if (const auto w = windows->window_at({x, y}); w != 0) backend->focus_window(w);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const auto rect = automation::patch_rect_around(x, y);
        std::vector<common::PixelImage> grabs;
        for (int i = 0; i < automation::SCREEN_PATCH_GRABS; ++i) {
          if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(automation::SCREEN_PATCH_GRAB_INTERVAL_MS));
          auto g = screen->grab(rect.x, rect.y, rect.width, rect.height);
          if (!g) {
            std::fprintf(stderr, "bench_screen_caret: the screen could not be read\n");
            stop_form();
            return 1;
          }
          grabs.push_back(std::move(*g));
        }
        const common::PixelImage patch = automation::patch_from_grabs(grabs);
        std::fprintf(stderr, "bench_screen_caret: %.1f %% of the patch left out\n",
                     automation::ignored_fraction(patch) * 100.0);
        // The old way: one grab, taken at a random phase of the blink.
        std::mt19937 rng(99);
        std::uniform_int_distribution<int> pause_ms(0, 700);
        std::vector<double> masked, single;
        for (int i = 0; i < 30; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(rng)));
          masked.push_back(wait_for_match(*screen, patch, rect));
          const common::PixelImage& one = grabs[static_cast<size_t>(i) % grabs.size()];
          common::PixelImage plain = one;
          plain.ignored.clear();
          std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(rng)));
          single.push_back(wait_for_match(*screen, plain, rect));
        }
        stop_form();
        bench::print_figure("caret_check_extra_ms", bench::median(masked));
        bench::print_figure("caret_check_extra_ms_p90", bench::percentile(masked, 90));
        bench::print_figure("caret_check_single_grab_ms", bench::median(single));
        bench::print_figure("caret_check_single_grab_ms_p90", bench::percentile(single, 90));
        return 0;
      });
}
