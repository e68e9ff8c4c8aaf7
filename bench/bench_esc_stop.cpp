// ESC stop latency under X with the X11 backend: a second X connection presses
// ESC with XTest at a random moment of a run's action phase; measured from the
// press to the end of the run.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "bench/figures.hpp"
#include "bench/x11_esc_run.hpp"

using namespace zendri;
using automation::PlanEntry;
using Steady = std::chrono::steady_clock;

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"esc_stop_latency_ms_p99"}, [] {
    Display* user = bench::open_user_display("bench_esc_stop");
    if (user == nullptr) return 1;
    const KeyCode esc = XKeysymToKeycode(user, XK_Escape);
    const int samples = bench::env_count("ZENDRI_BENCH_ESC_SAMPLES", 40);

    bench::RealRun run;
    auto& engine = run.engine;
    const std::vector<PlanEntry> plan = {PlanEntry{1, 50, 50, "클릭", "coord", "A"},
                                         PlanEntry{2, std::nullopt, std::nullopt, "Tab", "input", "B"},
                                         PlanEntry{3, std::nullopt, std::nullopt, "(+)Shift", "input", "C"},
                                         PlanEntry{4, std::nullopt, std::nullopt, "(-)Shift", "input", "D"}};
    automation::AutomationSettings s;
    s.delays = {{1, 0.5}, {2, 0.5}, {3, 0.5}, {4, 0.5}};

    std::mt19937 rng(777);
    std::uniform_real_distribution<double> moment(3.0, 5.0);
    std::vector<double> lat;
    for (int i = 0; i < samples; ++i) {
      Steady::time_point pressed{}, ended{};
      const auto start = Steady::now();
      std::thread worker([&] {
        engine.run_automation({{2, {}}}, plan, false, s, "", "");
        ended = Steady::now();
      });
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Steady::duration>(
                                                std::chrono::duration<double>(moment(rng))));
      pressed = Steady::now();
      bench::user_key(user, esc, true);
      worker.join();
      bench::user_key(user, esc, false);
      while (run.queue.try_get()) {
      }
      lat.push_back(std::chrono::duration<double, std::milli>(ended - pressed).count());
    }
    XCloseDisplay(user);
    bench::print_figure("esc_stop_latency_ms_p50", bench::percentile(lat, 50));
    bench::print_figure("esc_stop_latency_ms_p99", bench::percentile(lat, 99));
    bench::print_figure("esc_stop_latency_ms_max", *std::max_element(lat.begin(), lat.end()));
    return 0;
  });
}
