// The screen check meets the target as its patch shows it: a field that looks ready
// only while its window has the keyboard focus (a web page's focus ring), with the
// focus elsewhere when the run starts. The window at the point is given the focus
// before the wait, as a click there would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/automation/screen_check.hpp"
#include "app/platform/fake_screen.hpp"
#include "app/platform/fake_windows.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using test_support::drain_messages;
using Lines = std::vector<std::string>;

TEST(ScreenCheckFocus, TheWindowAtThePointGetsTheFocusBeforeTheWait) {
  test_support::VirtualRun r;
  r.engine.report_row_outcomes = true;
  platform::FakeScreen screen{400, 300, 0xFFFFFF};
  r.engine.set_screen_reader(&screen);
  platform::FakeWindows& desk = r.input.enable_windows();
  platform::WindowInfo page;
  page.program = "chromium";
  page.window_class = "Chromium";
  page.title = "WebForm";
  page.client = {0, 0, 400, 300};
  const auto browser = desk.open(page);
  r.input.set_focused_window(0x77);  // Zendri's own window
  // The field draws its ring only while the page has the focus.
  std::function<void()> draw = [&] {
    screen.fill(76, 36, 48, 48, 0xFFFFFF);
    screen.fill(80, 40, 40, 30, r.input.focused_window() == browser ? 0x3070E0 : 0xB0B0B0);
    screen.fill(82, 42, 36, 26, 0xFFFFFF);
    r.clock.schedule(r.clock.now() + 0.05, draw);
  };
  r.input.set_focused_window(browser);
  draw();
  automation::AutomationSettings settings;
  settings.delays[1] = 0.0;
  const auto rect = automation::patch_rect_around(100, 60);
  settings.screen_patches[1] =
      std::make_shared<const common::PixelImage>(*screen.grab(rect.x, rect.y, rect.width, rect.height));
  r.input.set_focused_window(0x77);
  settings.screen_check_timeout = 2.0;
  r.engine.run_automation({{2, {}}}, {automation::PlanEntry{1, 100, 60, "클릭", "coord", "A"}}, false, settings, "", "");
  const Lines messages = drain_messages(r.queue);
  EXPECT_NE(std::find(messages.begin(), messages.end(), "row_state: 2 done"), messages.end());
  const Lines calls = r.input.texts();
  const auto focus = std::find(calls.begin(), calls.end(), "focus 0x1000");
  const auto move = std::find(calls.begin(), calls.end(), "move 100,60");
  ASSERT_NE(focus, calls.end());
  EXPECT_LT(focus, move);
}
