// ESC stop latency under X with the X11 backend: a second X connection presses
// ESC with XTest at a random moment of a run's action phase; measured from the
// press to the end of the run.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/platform/fake_input.hpp"
#include "bench/figures.hpp"

using namespace zendri;
using automation::PlanEntry;
using Steady = std::chrono::steady_clock;

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"esc_stop_latency_ms_p99"}, [] {
    Display* user = XOpenDisplay(nullptr);
    if (user == nullptr) {
      std::fprintf(stderr, "bench_esc_stop: no X display\n");
      return 1;
    }
    const KeyCode esc = XKeysymToKeycode(user, XK_Escape);
    const char* env = std::getenv("ZENDRI_BENCH_ESC_SAMPLES");
    const int samples = env != nullptr && *env ? std::atoi(env) : 40;

    auto backend = platform::make_default_backend();
    automation::RealClock clock;
    platform::FakeClipboard clipboard;
    automation::InputController controller(*backend, clock, &clipboard);
    automation::UiQueue queue;
    automation::AutomationEngine engine(queue, nullptr, controller);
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
      XTestFakeKeyEvent(user, esc, True, CurrentTime);
      XSync(user, False);
      worker.join();
      XTestFakeKeyEvent(user, esc, False, CurrentTime);
      XSync(user, False);
      while (queue.try_get()) {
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
