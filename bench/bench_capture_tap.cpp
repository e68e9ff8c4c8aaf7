// Captures of a click without any hold under X with the X11 backend: the user's
// own X connection arms a capture with a click (every other one a tap too, as
// the window sees it: the capture armed on the press, which the press watch may
// count only a moment later), then, after a random moment, moves the pointer and
// sends a button down and up at once (a touchpad tap). The capture is polled every 10 ms as the window polls
// it. A tap counts as captured when the capture ends at the tap's position
// within a second.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "app/automation/coordinate_capture.hpp"
#include "bench/figures.hpp"
#include "bench/x11_esc_run.hpp"

using namespace zendri;
using Steady = std::chrono::steady_clock;
using Step = automation::CoordinateCapture::Step;

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"capture_tap_ok", "capture_tap_taps"}, [] {
    Display* user = bench::open_user_display("bench_capture_tap");
    if (user == nullptr) return 1;
    const int taps = bench::env_count("ZENDRI_BENCH_CAPTURE_TAPS", 20);
    auto backend = platform::make_default_backend();
    automation::CoordinateCapture capture(backend.get());
    std::mt19937 rng(34);
    // From 80 ms after the arming on: no hand reaches a target sooner, and the
    // capture's first 50 ms belong to the arming press (ARMING_SETTLE_POLLS).
    std::uniform_int_distribution<int> wait_ms(80, 300);
    std::uniform_int_distribution<int> coord(50, 700);
    std::uniform_int_distribution<int> button_pick(0, 3);
    int ok = 0;
    for (int i = 0; i < taps; ++i) {
      // The arming click: as the window sees it, the capture is armed on the press.
      const bool arming_tap = i % 2 == 1;
      XTestFakeMotionEvent(user, -1, 20, 20, CurrentTime);
      XTestFakeButtonEvent(user, 1, True, CurrentTime);
      if (arming_tap) XTestFakeButtonEvent(user, 1, False, CurrentTime);
      XSync(user, False);
      capture.arm(1);
      const int x = coord(rng), y = coord(rng);
      const unsigned button = button_pick(rng) == 0 ? 3 : 1;
      const int after = wait_ms(rng);
      std::thread tapper([&] {
        if (!arming_tap) {
          std::this_thread::sleep_for(std::chrono::milliseconds(40));
          XTestFakeButtonEvent(user, 1, False, CurrentTime);
          XSync(user, False);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(after));
        XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(user, button, True, CurrentTime);
        XTestFakeButtonEvent(user, button, False, CurrentTime);
        XSync(user, False);
      });
      const auto start = Steady::now();
      Step step = Step::Continue;
      while (step == Step::Continue && Steady::now() - start < std::chrono::milliseconds(1300)) {
        step = capture.poll(1);
        if (step == Step::Continue) std::this_thread::sleep_for(std::chrono::milliseconds(automation::CAPTURE_POLL_INTERVAL_MS));
      }
      tapper.join();
      if (step == Step::Captured && capture.position() == platform::ScreenPoint{x, y}) ++ok;
      capture.finish();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(user);
    bench::print_figure("capture_tap_ok", ok, 0);
    bench::print_figure("capture_tap_taps", taps, 0);
    return ok == taps ? 0 : 1;
  });
}
