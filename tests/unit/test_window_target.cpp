// Positions bound to a window, replayed in virtual time against the fake desktop:
// the run follows a moved or minimised window, refuses a covered or missing one
// with the row's error, pauses after three such rows, and leaves plain positions
// exactly as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/automation/window_target.hpp"
#include "app/platform/fake_windows.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using automation::AutomationSettings;
using automation::PlanEntry;
using automation::RowData;
using common::WindowBinding;
using platform::ScreenRect;
using platform::WindowInfo;
using test_support::drain_messages;
using Lines = std::vector<std::string>;

namespace {

Lines with_prefix(const Lines& all, const std::string& prefix) {
  Lines out;
  for (const auto& m : all) {
    if (m.rfind(prefix, 0) == 0) out.push_back(m);
  }
  return out;
}

WindowInfo form_info(std::string title = "Form", ScreenRect client = {100, 100, 400, 300}) {
  WindowInfo info;
  info.program = "python3";
  info.window_class = "Tk";
  info.title = std::move(title);
  info.client = client;
  return info;
}

WindowBinding form_binding(int32_t dx, int32_t dy, std::string title = "Form") {
  return WindowBinding{"python3", "Tk", std::move(title), dx, dy};
}

// A desktop with the target form, and a plan that clicks a field (A) and pastes
// the row's text into another one (B), both bound to the form as captured at its
// first place (client origin 100,100).
struct BoundRun : test_support::VirtualRun {
  platform::FakeWindows& desk = input.enable_windows();
  platform::WindowHandle form = desk.open(form_info());
  std::vector<PlanEntry> plan{
      PlanEntry{1, 150, 140, "클릭", "coord", "A", form_binding(50, 40)},
      PlanEntry{2, 160, 180, "(셀)복사/붙여넣기", "coord", "B", form_binding(60, 80)},
  };
  AutomationSettings settings;

  BoundRun() {
    engine.report_row_outcomes = true;
    settings.delays = {{1, 0.1}, {2, 0.1}};
  }
  static RowData rows(int n) {
    RowData data;
    for (int i = 0; i < n; ++i) data.emplace_back(i + 2, std::vector<std::string>{"", "v" + std::to_string(i + 1)});
    return data;
  }
  Lines run(int n) {
    engine.run_automation(rows(n), plan, true, settings, "", "");
    return drain_messages(queue);
  }
  Lines moves() const { return with_prefix(input.texts(), "move "); }
};

TEST(WindowTarget, FollowsAMovedOrMinimisedWindow) {
  struct Case {
    const char* name;
    bool minimise;
    int32_t x, y;
  };
  for (const Case& c : {Case{"moved", false, 400, 300}, Case{"minimised", true, 100, 100},
                        Case{"moved and minimised", true, 700, 20}}) {
    SCOPED_TRACE(c.name);
    BoundRun r;
    r.desk.move(r.form, c.x, c.y);
    r.desk.set_minimized(r.form, c.minimise);
    const Lines messages = r.run(2);
    const std::string a = "move " + std::to_string(c.x + 50) + "," + std::to_string(c.y + 40);
    const std::string b = "move " + std::to_string(c.x + 60) + "," + std::to_string(c.y + 80);
    EXPECT_EQ(r.moves(), (Lines{a, b, a, b}));
    EXPECT_EQ(with_prefix(messages, "row_state: "),
              (Lines{"row_state: 2 running", "row_state: 2 done", "row_state: 3 running", "row_state: 3 done"}));
    const Lines log = r.input.texts();
    const auto restores = std::count(log.begin(), log.end(), "restore 0x1000");
    EXPECT_EQ(restores, c.minimise ? 1 : 0);
    EXPECT_EQ(r.desk.focused_window(), r.form);
  }
}

TEST(WindowTarget, PlainPositionsAreUntouchedByWindows) {
  BoundRun r;
  for (auto& e : r.plan) e.window.reset();
  r.desk.move(r.form, 400, 300);
  r.run(1);
  EXPECT_EQ(r.moves(), (Lines{"move 150,140", "move 160,180"}));
  const Lines log = r.input.texts();
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& t) { return t.rfind("raise", 0) == 0; }));
}

TEST(WindowTarget, WithoutWindowKnowledgeABoundPositionIsItsScreenPosition) {
  test_support::VirtualRun r;  // no desktop enabled
  std::vector<PlanEntry> plan{PlanEntry{1, 150, 140, "클릭", "coord", "A", form_binding(50, 40)}};
  r.engine.run_automation(RowData{{2, {"x"}}}, plan, false, AutomationSettings{}, "", "");
  EXPECT_EQ(with_prefix(r.input.texts(), "move "), (Lines{"move 150,140"}));
}

TEST(WindowTarget, CoveredRowsFailPauseAfterThreeAndTheRestGoesOn) {
  BoundRun r;
  // A window kept above the others covers the whole form from the start; the user
  // closes it while the run is paused and goes on.
  WindowInfo cover;
  cover.program = "zenity";
  cover.window_class = "Zenity";
  cover.title = "알림";
  cover.client = {80, 80, 500, 400};
  const auto cover_window = r.desk.open(cover, true);
  r.settings.window_wait_seconds = 2.0;
  bool resumed = false;
  std::function<void()> watch = [&] {
    if (r.engine.paused() && !resumed) {
      resumed = true;
      r.desk.close(cover_window);
      r.engine.request_pause(false);
    } else if (!resumed) {
      r.clock.schedule(r.clock.now() + 0.5, watch);
    }
  };
  r.clock.schedule(0.5, watch);
  const Lines messages = r.run(5);

  const std::string error = "대상 창이 가려져 있습니다: Form (python3) (A열)";
  EXPECT_EQ(with_prefix(messages, "row_state: "),
            (Lines{"row_state: 2 running", "row_state: 2 failed " + error, "row_state: 3 running",
                   "row_state: 3 failed " + error, "row_state: 4 running", "row_state: 4 failed " + error,
                   "row_state: 5 running", "row_state: 5 done", "row_state: 6 running", "row_state: 6 done"}));
  EXPECT_EQ(with_prefix(messages, "paused: "), (Lines{"paused: true", "paused: false"}));
  // Nothing went to the covering window: the only clicks are the two rows after it.
  EXPECT_EQ(r.moves(), (Lines{"move 150,140", "move 160,180", "move 150,140", "move 160,180"}));
  EXPECT_EQ(r.clipboard.text(), "v5");
}

TEST(WindowTarget, AMissingWindowFailsTheRowAfterTheWaitAndOneThatAppearsInTimeIsUsed) {
  BoundRun r;
  r.desk.close(r.form);
  r.settings.window_wait_seconds = 3.0;
  // Row 2 waits the whole 3 s in vain (from 3 s to 6 s); the form opens during row 3's wait.
  r.clock.schedule(7.0, [&] { r.desk.open(form_info("Form", {300, 200, 400, 300})); });
  const Lines messages = r.run(2);
  EXPECT_EQ(with_prefix(messages, "row_state: "),
            (Lines{"row_state: 2 running", "row_state: 2 failed 대상 창을 찾을 수 없습니다: Form (python3) (A열)",
                   "row_state: 3 running", "row_state: 3 done"}));
  EXPECT_EQ(r.moves(), (Lines{"move 350,240", "move 360,280"}));
  EXPECT_TRUE(with_prefix(messages, "paused: ").empty());
}

TEST(WindowTarget, ChoosesTheWindowByTitleElseTheFrontmost) {
  // A program that is its own executable (a renamed window is still its window).
  const auto info = [](std::string title, ScreenRect client) {
    WindowInfo w = form_info(std::move(title), client);
    w.program = "form.exe";
    return w;
  };
  const auto binding = [](std::string title = "Form") { return WindowBinding{"form.exe", "Tk", std::move(title), 5, 5}; };
  platform::FakeWindows desk;
  const auto first = desk.open(info("Form", {0, 0, 200, 200}));
  const auto other = desk.open(info("Other", {300, 0, 200, 200}));  // in front
  EXPECT_EQ(automation::find_bound_window(desk, binding("Form")), first);
  EXPECT_EQ(automation::find_bound_window(desk, binding("Renamed")), other);
  // The one found last time is kept while its title still matches.
  const auto twin = desk.open(info("Form", {600, 0, 200, 200}));
  EXPECT_EQ(automation::find_bound_window(desk, binding(), first), first);
  EXPECT_EQ(automation::find_bound_window(desk, binding()), twin);
  WindowBinding wrong_class = binding();
  wrong_class.window_class = "Gtk";
  EXPECT_EQ(automation::find_bound_window(desk, wrong_class), 0u);
}

TEST(WindowTarget, AWindowOfAnotherProgramIsNeverTaken) {
  // The bound form is closed; another window of the same class is open. Where the
  // program of either side cannot be told, only the same title makes it the window.
  struct Case {
    const char* name;
    const char* bound_program;
    const char* other_program;
    const char* other_title;
    bool taken;
  };
  for (const Case& c : {
           Case{"program unknown, other title", "", "", "메모장", false},
           Case{"program unknown, same title", "", "", "입력 양식", true},
           Case{"other script of one interpreter", "python3 form.py", "python3 memo.py", "메모장", false},
           Case{"other script, same title", "python3 form.py", "python3 memo.py", "입력 양식", false},
           Case{"window's program unknown, other title", "python3 form.py", "", "메모장", false},
           Case{"window's program unknown, same title", "python3 form.py", "", "입력 양식", true},
           Case{"bound before scripts were told, other title", "python3", "python3 memo.py", "메모장", false},
           Case{"bound before scripts were told, same title", "python3", "python3 form.py", "입력 양식", true},
           Case{"same program renamed", "python3 form.py", "python3 form.py", "입력 양식 - 저장됨", true},
           Case{"an interpreter that names no script, other title", "pythonw.exe", "pythonw.exe", "메모장", false},
           Case{"an interpreter that names no script, same title", "pythonw.exe", "pythonw.exe", "입력 양식", true},
           Case{"a program that is no interpreter, renamed", "notepad.exe", "notepad.exe", "제목 없음", true},
       }) {
    SCOPED_TRACE(c.name);
    platform::FakeWindows desk;
    WindowInfo other = form_info(c.other_title);
    other.program = c.other_program;
    const auto window = desk.open(other);
    const WindowBinding binding{c.bound_program, "Tk", "입력 양식", 50, 40};
    EXPECT_EQ(automation::find_bound_window(desk, binding), c.taken ? window : 0u);
    const auto target = automation::locate_window_target(desk, binding);
    EXPECT_EQ(target.state, c.taken ? automation::WindowTarget::State::Ready : automation::WindowTarget::State::Missing);
  }
}

TEST(WindowTarget, TheRunTypesNothingIntoAnotherProgramsWindow) {
  BoundRun r;
  for (auto& e : r.plan) e.window->program = "";  // a toolkit that publishes no program
  r.desk.close(r.form);
  WindowInfo memo = form_info("메모장");
  memo.program = "";
  r.desk.open(memo);
  r.settings.window_wait_seconds = 1.0;
  const Lines messages = r.run(1);
  EXPECT_EQ(with_prefix(messages, "row_state: "),
            (Lines{"row_state: 2 running", "row_state: 2 failed 대상 창을 찾을 수 없습니다: Form (Tk) (A열)"}));
  EXPECT_TRUE(r.moves().empty());
  const Lines log = r.input.texts();
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& t) { return t.rfind("raise", 0) == 0; }));
}

TEST(WindowTarget, AWindowItsProgramHidIsMissingAndNeverShownAgain) {
  BoundRun r;
  r.settings.window_wait_seconds = 3.0;
  r.desk.set_withdrawn(r.form, true);
  // Row 2 waits in vain; the program shows its window again during row 3's wait.
  r.clock.schedule(7.0, [&] { r.desk.set_withdrawn(r.form, false); });
  const Lines messages = r.run(2);
  EXPECT_EQ(with_prefix(messages, "row_state: "),
            (Lines{"row_state: 2 running", "row_state: 2 failed 대상 창을 찾을 수 없습니다: Form (python3) (A열)",
                   "row_state: 3 running", "row_state: 3 done"}));
  EXPECT_EQ(r.moves(), (Lines{"move 150,140", "move 160,180"}));
  const Lines log = r.input.texts();
  EXPECT_EQ(std::count(log.begin(), log.end(), "restore 0x1000"), 0);
}

TEST(WindowTarget, PopupsOfTheWindowCountAndOffScreenPointsDoNot) {
  platform::FakeWindows desk;
  const auto form = desk.open(form_info("Form", {100, 100, 400, 300}));
  WindowInfo menu = form_info("", {120, 120, 100, 100});
  menu.owner = form;
  desk.open(menu, true);
  auto target = automation::locate_window_target(desk, form_binding(50, 40));
  EXPECT_EQ(target.state, automation::WindowTarget::State::Ready);
  EXPECT_EQ(target.point, (platform::ScreenPoint{150, 140}));

  desk.move(form, 1900, 100);  // the point is past the right edge of the only screen
  target = automation::locate_window_target(desk, form_binding(50, 40));
  EXPECT_EQ(target.state, automation::WindowTarget::State::OffScreen);
  EXPECT_EQ(automation::window_error_text(target.state, form_binding(50, 40), "B열"),
            "대상 위치가 화면 밖에 있습니다: Form (python3) (B열)");
}

TEST(WindowTarget, ARaiseTheSystemRefusesLeavesTheWindowCovered) {
  platform::FakeWindows desk;
  const auto form = desk.open(form_info());
  desk.open(form_info("Other", {0, 0, 800, 600}));  // same program, in front, covers the form
  desk.set_raise_ignored(true);
  auto target = automation::locate_window_target(desk, form_binding(50, 40));
  EXPECT_EQ(target.window, form);
  EXPECT_EQ(target.state, automation::WindowTarget::State::Covered);
  desk.set_raise_ignored(false);
  target = automation::locate_window_target(desk, form_binding(50, 40));
  EXPECT_EQ(target.state, automation::WindowTarget::State::Ready);
}

TEST(WindowTarget, CaptureNotesTheWindowUnderThePoint) {
  platform::FakeWindows desk;
  desk.open(form_info("Form", {100, 100, 400, 300}));
  EXPECT_EQ(automation::binding_at(desk, {130, 150}), form_binding(30, 50));
  EXPECT_FALSE(automation::binding_at(desk, {10, 10}).has_value());  // the bare desktop
}

TEST(WindowTarget, AFirstActionAtABoundPositionNeedsNoFocusHandBack) {
  // Zendri holds the keyboard focus and knows no window to give it back to: a
  // plain first action would pause the run; a bound one brings its window forward.
  for (bool bound : {true, false}) {
    SCOPED_TRACE(bound ? "bound" : "plain");
    BoundRun r;
    if (!bound) {
      for (auto& e : r.plan) e.window.reset();
    }
    r.input.set_focused_window(0x77);
    r.engine.set_focus_guard({{0x77}, 0});
    r.stop_at(20.0);
    const Lines messages = r.run(1);
    EXPECT_EQ(with_prefix(messages, "paused: ").empty(), bound);
    EXPECT_EQ(r.moves().size(), bound ? 2u : 0u);
  }
}

TEST(WindowTarget, ABoundStartCoordinateFollowsItsWindow) {
  BoundRun r;
  r.desk.move(r.form, 500, 500);
  r.settings.start_window = form_binding(10, 10);
  r.engine.run_automation(BoundRun::rows(1), r.plan, true, r.settings, "110,110", "클릭");
  const Lines moves = r.moves();
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front(), "move 510,510");
}

}  // namespace
