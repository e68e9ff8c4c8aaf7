// Bound positions.
//   window_lookup_ms / window_lookup_ms_p99: one action's look-up on the real X11
//     window system (find the bound window among 50 top-level windows of the same
//     class, check its focus, read its client area and check the point shows it),
//     median and 99th percentile over 500 look-ups.
//   pace_overhead_bound_pct: the pace figure of bench_automation_stop (200
//     zero-delay actions) with every position bound to a window of the recording
//     desktop, so the engine's look-up path is taken before every click.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/automation/window_target.hpp"
#include "app/platform/x11/x11_display.hpp"
#include "app/platform/fake_input.hpp"
#include "bench/figures.hpp"

using namespace zendri;
using Steady = std::chrono::steady_clock;

namespace {

// 50 plain top-level windows of one class and this process, side by side and
// overlapping; the target is the 25th.
struct Desk {
  Display* d = XOpenDisplay(nullptr);
  std::vector<Window> windows;

  Desk() {
    if (d == nullptr) return;
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    for (int i = 0; i < 50; ++i) {
      Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 20 * i, 10 * i, 400, 300, 0, 0, 0xFFFFFF);
      XClassHint hint;
      std::string name = "bench", cls = "ZendriBench";
      hint.res_name = name.data();
      hint.res_class = cls.data();
      XSetClassHint(d, w, &hint);
      const std::string title = "창 " + std::to_string(i);
      XStoreName(d, w, title.c_str());
      XChangeProperty(d, w, pid_atom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
      XMapWindow(d, w);
      windows.push_back(w);
    }
    XSync(d, False);
  }
  // Every window on the screen, and managed when a window manager runs (it lists
  // them in _NET_CLIENT_LIST); false after `seconds`.
  bool wait_shown(double seconds) {
    const Atom list_atom = XInternAtom(d, "_NET_CLIENT_LIST", False);
    const auto until = Steady::now() + std::chrono::duration<double>(seconds);
    while (Steady::now() < until) {
      bool all = true;
      for (Window w : windows) {
        XWindowAttributes a{};
        all = all && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
      }
      if (platform::has_window_manager(d)) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, DefaultRootWindow(d), list_atom, 0, 4096, False, XA_WINDOW, &type, &format, &items,
                           &after, &data);
        size_t listed = 0;
        if (data != nullptr && format == 32) {
          const auto* ids = reinterpret_cast<const unsigned long*>(data);
          for (Window w : windows) listed += std::find(ids, ids + items, w) != ids + items ? 1 : 0;
        }
        if (data != nullptr) XFree(data);
        all = all && listed == windows.size();
      }
      if (all) return true;
      usleep(10000);
    }
    return false;
  }
  ~Desk() {
    if (d != nullptr) XCloseDisplay(d);
  }
};

std::vector<double> lookups(int samples) {
  std::vector<double> out;
  Desk desk;
  if (desk.d == nullptr) return out;
  if (!desk.wait_shown(10)) {
    std::fprintf(stderr, "window_lookup_ms: the 50 windows did not all show\n");
    return out;
  }
  auto backend = platform::make_default_backend();
  platform::WindowSystem* windows = backend ? backend->windows() : nullptr;
  if (windows == nullptr) return out;
  const auto target = windows->window_info(desk.windows[25]);
  if (!target) return out;
  const common::WindowBinding binding{target->program, target->window_class, target->title, 30, 40};
  platform::WindowHandle found = 0;
  // A window manager takes a moment to frame, place and stack 50 new windows (the
  // target is raised by the first look-ups): measured from when the desktop has
  // settled, that is after 20 look-ups in a row found the target ready.
  const auto settle_until = Steady::now() + std::chrono::seconds(10);
  for (int ready_in_a_row = 0; ready_in_a_row < 20;) {
    if (Steady::now() > settle_until) {
      std::fprintf(stderr, "window_lookup_ms: the desktop never settled\n");
      return {};
    }
    const auto result = automation::locate_window_target(*windows, binding, found);
    found = result.window;
    const bool ready = result.state == automation::WindowTarget::State::Ready && found == desk.windows[25];
    ready_in_a_row = ready ? ready_in_a_row + 1 : 0;
    if (!ready) usleep(1000);
  }
  for (int i = 0; i < samples; ++i) {
    const auto start = Steady::now();
    const auto result = automation::locate_window_target(*windows, binding, found);
    const double ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    found = result.window;
    if (result.state != automation::WindowTarget::State::Ready || found != desk.windows[25]) {
      std::fprintf(stderr, "look-up %d: state %d, window 0x%llx\n", i, static_cast<int>(result.state),
                   static_cast<unsigned long long>(found));
    }
    out.push_back(ms);
  }
  return out;
}

double pace_overhead_bound_pct() {
  automation::RealClock clock;
  platform::FakeInput input;
  platform::FakeClipboard clipboard;
  automation::InputController controller{input, clock, &clipboard};
  automation::UiQueue queue;
  automation::AutomationEngine engine{queue, nullptr, controller};
  engine.report_row_outcomes = true;
  engine.pause_key = automation::DEFAULT_PAUSE_KEY;
  engine.pause_key_name = automation::DEFAULT_PAUSE_KEY_NAME;
  platform::FakeWindows& desk = input.enable_windows();
  // The form among 49 other windows of other programs.
  for (int i = 0; i < 49; ++i) {
    platform::WindowInfo other;
    other.program = "other" + std::to_string(i);
    other.window_class = "Other";
    other.client = {1000 + i, 600, 300, 200};
    desk.open(other);
  }
  platform::WindowInfo form;
  form.program = "form.exe";
  form.window_class = "Form";
  form.title = "입력";
  form.client = {0, 0, 800, 500};
  desk.open(form);
  const common::WindowBinding bound{"form.exe", "Form", "입력", 10, 10};
  std::vector<automation::PlanEntry> plan = {
      automation::PlanEntry{1, std::nullopt, std::nullopt, "Tab", "input", "A"},
      automation::PlanEntry{2, std::nullopt, std::nullopt, "붙여넣기", "input", "B"},
      automation::PlanEntry{3, 10, 10, "클릭", "coord", "C", bound}};
  automation::AutomationSettings s;
  s.repeat_mode = {{1, true}, {2, true}, {3, true}};
  s.repeat_count = {{1, 100}, {2, 50}, {3, 50}};
  s.delays = {{1, 0.0}, {2, 0.0}, {3, 0.0}};
  const double fixed = 100 * 0.15 + 50 * 0.15 + 50 * 0.25;
  engine.run_automation({{2, {}}}, plan, false, s, "", "");
  const double action_phase = clock.now() - engine.automation_start_time;
  return (action_phase / fixed - 1.0) * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"window_lookup_ms", "window_lookup_ms_p99", "pace_overhead_bound_pct"}, [] {
    const auto ms = lookups(500);
    if (ms.empty()) {
      std::fprintf(stderr, "window_lookup_ms: no X display or window system\n");
    } else {
      bench::print_figure("window_lookup_ms", bench::median(ms), 3);
      bench::print_figure("window_lookup_ms_p99", bench::percentile(ms, 99), 3);
    }
    std::vector<double> pace;
    for (int i = 0; i < 3; ++i) pace.push_back(pace_overhead_bound_pct());
    bench::print_figure("pace_overhead_bound_pct", bench::median(pace), 3);
    return ms.empty() ? 1 : 0;
  });
}
