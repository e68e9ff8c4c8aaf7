// A short ESC tap under X with the X11 backend: a second X connection presses ESC
// with XTest and releases it 5 ms later, at a random moment of a run's action
// phase; measured from the press to the end of the run. A tap that has not ended
// the run within 2 s counts as missed (the run is then stopped by request).
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "bench/figures.hpp"
#include "bench/x11_esc_run.hpp"

using namespace zendri;
using automation::PlanEntry;
using Steady = std::chrono::steady_clock;

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"esc_tap_stop_ms_p50", "esc_tap_stop_ms", "esc_tap_stopped", "esc_tap_taps"}, [] {
    Display* user = bench::open_user_display("bench_esc_tap");
    if (user == nullptr) return 1;
    const KeyCode esc = XKeysymToKeycode(user, XK_Escape);
    const int taps = bench::env_count("ZENDRI_BENCH_ESC_TAPS", 50);

    bench::RealRun run;
    auto& engine = run.engine;
    // Key strokes only (nothing to click), 0.2 s apart: a run of 40 rows lasts far
    // longer than any tap needs.
    const std::vector<PlanEntry> plan = {PlanEntry{1, std::nullopt, std::nullopt, "(+)Shift", "input", "A"},
                                         PlanEntry{2, std::nullopt, std::nullopt, "(-)Shift", "input", "B"}};
    automation::AutomationSettings s;
    s.delays = {{1, 0.2}, {2, 0.2}};
    automation::RowData rows;
    for (int r = 0; r < 40; ++r) rows.emplace_back(r + 2, std::vector<std::string>{});

    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> moment(3.2, 4.5);
    std::vector<double> lat;
    int stopped = 0;
    for (int i = 0; i < taps; ++i) {
      std::atomic<bool> ended{false};
      Steady::time_point ended_at{};
      const auto start = Steady::now();
      std::thread worker([&] {
        engine.run_automation(rows, plan, false, s, "", "");
        ended_at = Steady::now();
        ended = true;
      });
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Steady::duration>(
                                                std::chrono::duration<double>(moment(rng))));
      const auto pressed = Steady::now();
      bench::user_key(user, esc, true);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      bench::user_key(user, esc, false);
      while (!ended && Steady::now() - pressed < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      if (!ended) {
        engine.set_automation_stop_requested(true);
        engine.release_all_inputs();
      }
      worker.join();
      if (ended_at - pressed < std::chrono::seconds(2)) {
        ++stopped;
        lat.push_back(std::chrono::duration<double, std::milli>(ended_at - pressed).count());
      }
      while (run.queue.try_get()) {
      }
    }
    XCloseDisplay(user);
    if (!lat.empty()) {
      bench::print_figure("esc_tap_stop_ms_p50", bench::median(lat));
      bench::print_figure("esc_tap_stop_ms", bench::percentile(lat, 99));
    }
    bench::print_figure("esc_tap_stopped", stopped, 0);
    bench::print_figure("esc_tap_taps", taps, 0);
    return stopped == taps ? 0 : 1;
  });
}
