// A run never leaves a record doubled or half entered behind a "완료", in virtual
// time: resume points that outlive further stops, the keyboard focus checked
// before every input-mode action, input that reached this program instead of the
// target, a row that fails half entered (the run pauses), the log of what was
// sent, and cells edited during a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/automation/run_outcomes.hpp"
#include "app/platform/fake_screen.hpp"
#include "app/platform/fake_windows.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using automation::ActionPoint;
using automation::AutomationSettings;
using automation::PlanEntry;
using automation::RowData;
using automation::RowOutcome;
using automation::RowStarts;
using automation::RowState;
using automation::RunOutcomes;
using test_support::coord_entry;
using test_support::input_entry;
using test_support::pick;
using test_support::timed_calls;
using Lines = std::vector<std::string>;
namespace vk = platform::vk;

namespace {

// A form of two fields and a save button: A clicks the first field (10,20) and
// pastes its cell, B presses Tab, C pastes its cell where the caret is, D clicks
// save at 50,60.
const std::vector<PlanEntry> PLAN = {coord_entry(1, "A", "(셀)복사/붙여넣기", 10, 20), input_entry(2, "B", "Tab"),
                                     input_entry(3, "C", "(셀)복사/붙여넣기"), coord_entry(4, "D", "클릭", 50, 60)};
AutomationSettings plan_settings() {
  AutomationSettings s;
  s.delays = {{1, 0.3}, {2, 0.2}, {3, 0.3}, {4, 0.4}};
  return s;
}
const RowData ROWS = {{2, {"고객1", "", "메모1"}}, {3, {"고객2", "", "메모2"}}, {4, {"고객3", "", "메모3"}},
                      {5, {"고객4", "", "메모4"}}};

// What the target received: pasted texts, Tabs and save clicks.
Lines received(const platform::FakeInput& input) {
  Lines out;
  std::string clipboard, pointer;
  std::set<std::string> down;
  for (const auto& text : input.texts()) {
    if (text.rfind("clipboard ", 0) == 0) {
      clipboard = text.substr(10);
    } else if (text.rfind("move ", 0) == 0) {
      pointer = text.substr(5);
    } else if (text == "mouse LEFTDOWN") {
      if (pointer == "50,60") out.push_back("save");
    } else if (text.rfind("key ", 0) == 0) {
      const std::string key = text.substr(4, 4);
      if (text.find(" up") != std::string::npos) {
        down.erase(key);
        continue;
      }
      down.insert(key);
      if (key == "0x56" && down.count("0x11")) out.push_back("paste " + clipboard);
      if (key == "0x09") out.push_back("tab");
    }
  }
  return out;
}

struct FormRun : test_support::VirtualRun {
  Lines messages;
  FormRun() {
    engine.report_row_outcomes = true;
    engine.pause_key = vk::PAUSE;
    engine.pause_key_name = "Pause";
  }
  // A run as the window makes it: the marks start with the run's rows and its
  // resume points, the reports go to them.
  void go(RunOutcomes& outcomes, const RowData& data, bool chosen = false, const RowStarts& starts = {},
          const AutomationSettings& settings = plan_settings()) {
    std::vector<int> rows;
    for (const auto& [grid_row, cells] : data) rows.push_back(grid_row);
    outcomes.start(rows, chosen, starts);
    engine.run_automation(data, PLAN, true, settings, "", "", starts);
    for (auto& line : test_support::drain_into(queue, outcomes)) messages.push_back(std::move(line));
  }
  bool said(const std::string& line) const {
    return std::find(messages.begin(), messages.end(), line) != messages.end();
  }
  bool said_part(const std::string& part) const {
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.find(part) != m.npos; });
  }
};

// Row 1 (grid row 2) in time: A's click 3.00-3.25, its Ctrl+V at 3.35, 0.3 s; B's
// Tab at 3.80 (0.2 s); C's Ctrl+V at 4.15 (0.3 s); D's save down at 4.70, 0.4 s.

}  // namespace

// Two stops per resume: the first anywhere, the second anywhere in the run over
// the rest (its lead-in included), then the rest of that. Every record reaches
// the target exactly once and whole: a partly entered row keeps its point until
// a run actually goes on from it.
TEST(EngineIntegrity, TwoStopsPerResumeEnterEveryRecordOnce) {
  RunOutcomes reference_outcomes;
  FormRun reference;
  reference.go(reference_outcomes, ROWS);
  const Lines expected = received(reference.input);
  ASSERT_EQ(expected.size(), 4u * 4u);
  const double end = reference.clock.now();
  int kept = 0;
  for (double t = 3.05; t < end; t += 0.11) {
    for (const double second_stop : {1.0, 3.02, 3.4, 4.2, 5.0}) {
      RunOutcomes outcomes;
      FormRun first;
      first.stop_at(t);
      first.go(outcomes, ROWS);
      Lines got = received(first.input);
      const auto before = outcomes.resume_starts();
      FormRun second;
      second.stop_at(second_stop);
      const auto rest = outcomes.resume_rows();
      if (rest.empty()) continue;
      second.go(outcomes, pick(ROWS, rest), true, outcomes.resume_starts());
      const Lines more = received(second.input);
      got.insert(got.end(), more.begin(), more.end());
      if (more.empty() && !before.empty()) {
        EXPECT_EQ(outcomes.resume_starts(), before) << t << " / " << second_stop;
        ++kept;
      }
      if (const auto again = outcomes.resume_rows(); !again.empty()) {
        FormRun third;
        third.go(outcomes, pick(ROWS, again), true, outcomes.resume_starts());
        const Lines last = received(third.input);
        got.insert(got.end(), last.begin(), last.end());
      }
      ASSERT_EQ(got, expected) << "stops at " << t << " and " << second_stop;
      for (const auto& [grid_row, cells] : ROWS) EXPECT_EQ(outcomes.state(grid_row), RowState::done) << t;
    }
  }
  EXPECT_GT(kept, 5);  // some second stops came before the partly entered row
}

// The points of a new run's rows: kept when the run goes on from them, through a
// stop in its lead-in or an early end; dropped when the user chose to enter the
// rows from their first column.
TEST(RunOutcomesKeep, PointsLastUntilTheRowIsEntered) {
  const ActionPoint at_b{2, 0, "B", {}};
  RunOutcomes o;
  o.start({2, 3, 4});
  o.apply(RowOutcome{2, RowState::done, {}, {}});
  o.apply(RowOutcome{3, RowState::running, {}, {}});
  o.apply(RowOutcome{3, RowState::interrupted, {}, at_b});
  o.end_early();
  ASSERT_EQ(o.resume_starts().size(), 1u);

  RunOutcomes lead_in = o;
  lead_in.start({3, 4}, true, lead_in.resume_starts());
  lead_in.end_early();
  EXPECT_EQ(lead_in.resume_rows(), (std::vector<int>{3, 4}));
  ASSERT_TRUE(lead_in.resume_point(3));
  EXPECT_EQ(*lead_in.resume_point(3), at_b);

  RunOutcomes reached = o;  // reached, then stopped before it sent anything
  reached.start({3, 4}, true, reached.resume_starts());
  reached.apply(RowOutcome{3, RowState::running, {}, {}});
  reached.apply(RowOutcome{3, RowState::not_reached, {}, {}});
  reached.end_early();
  ASSERT_TRUE(reached.resume_point(3));

  RunOutcomes whole = o;  // "3행 처음부터"
  whole.start({3, 4}, true, {});
  whole.end_early();
  EXPECT_FALSE(whole.resume_point(3));
  EXPECT_EQ(whole.resume_rows(), (std::vector<int>{3, 4}));
}

// The focus hand-back takes "no focus" (the root window) for "give it back"; and
// before every input-mode action the focus must not be in this program, nor on
// the root with the pointer over this program: otherwise the row fails before
// typing and the run pauses.
TEST(EngineIntegrity, FocusCheckedBeforeEveryInputAction) {
  constexpr platform::WindowHandle OWN = 0x10, TARGET = 0x20;
  {  // No window has the focus at the end of the lead-in: it goes back to the target.
    FormRun run;
    run.input.set_focused_window(0);
    run.engine.set_focus_guard({{OWN}, TARGET});
    RunOutcomes o;
    run.go(o, {ROWS[0]});
    const Lines calls = timed_calls(run.input);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "focus 0x20@3000");
    EXPECT_EQ(o.state(2), RowState::done);
  }
  {  // No focus and no window known: a run that begins with a click goes on.
    FormRun run;
    run.input.set_focused_window(0);
    run.engine.set_focus_guard({{OWN}, 0});
    RunOutcomes o;
    run.go(o, {ROWS[0]});
    EXPECT_EQ(o.state(2), RowState::done);
    EXPECT_FALSE(run.said("paused: true"));
  }
  struct Case {
    const char* name;
    platform::WindowHandle focus;
    bool pointer_over_own;
  };
  for (const Case c : {Case{"own window", OWN, false}, Case{"root, pointer over Zendri", 0, true}}) {
    // A Zendri dialog takes the focus after row 1's paste of A, before B's Tab.
    FormRun run;
    auto& windows = run.input.enable_windows();
    const platform::WindowHandle own = windows.open({0, "zendri", "Zendri", "Zendri", {300, 300, 200, 100}, false, 0});
    const platform::WindowHandle target = windows.open({0, "form", "Tk", "form", {0, 0, 200, 100}, false, 0});
    run.input.set_focused_window(target);
    run.engine.set_focus_guard({{own}, target});
    run.clock.schedule(3.6, [&] {
      run.input.set_focused_window(c.focus == OWN ? own : 0);
      if (c.pointer_over_own) run.input.set_cursor_pos(350, 350);
    });
    run.clock.schedule(8.0, [&] {  // the user clicks the form and goes on
      run.input.set_focused_window(target);
      run.engine.request_pause(false);
    });
    RunOutcomes o;
    run.go(o, {ROWS[0], ROWS[1]});
    const Lines got = received(run.input);
    EXPECT_EQ(got, (Lines{"paste 고객1", "paste 고객2", "tab", "paste 메모2", "save"})) << c.name;
    EXPECT_EQ(o.state(2), RowState::failed) << c.name;
    EXPECT_NE(o.error(2).find("키보드 포커스"), std::string::npos) << c.name << ": " << o.error(2);
    EXPECT_EQ(o.state(3), RowState::done) << c.name;
    EXPECT_TRUE(run.said("paused: true")) << c.name;
    EXPECT_FALSE(run.said("debug: 행 1 완료")) << c.name;
  }
}

// Without a window manager a click leaves the keyboard focus where it was: with
// Zendri, when the user clicked it during the run. A column that clicks its field
// and pastes gives the clicked window the focus before it types; a window that
// holds the focus itself is left alone.
TEST(EngineIntegrity, AClickThatKeysFollowTakesTheFocusBackFromZendri) {
  for (const bool zendri_focused : {true, false}) {
    FormRun run;
    auto& windows = run.input.enable_windows();
    const platform::WindowHandle own = windows.open({0, "zendri", "Zendri", "Zendri", {300, 300, 200, 100}, false, 0});
    const platform::WindowHandle target = windows.open({0, "form", "Tk", "form", {0, 0, 200, 100}, false, 0});
    run.input.set_focused_window(target);
    run.engine.set_focus_guard({{own}, target});
    // After row 1's save click the user clicks into Zendri (or the form keeps it).
    run.clock.schedule(4.9, [&] { run.input.set_focused_window(zendri_focused ? own : target); });
    RunOutcomes o;
    run.go(o, {ROWS[0], ROWS[1]});
    EXPECT_EQ(o.state(2), RowState::done) << zendri_focused;
    EXPECT_EQ(o.state(3), RowState::done) << zendri_focused << ": " << o.error(3);
    EXPECT_FALSE(run.said("paused: true")) << zendri_focused;
    const Lines calls = run.input.texts();
    const auto second_click = std::find(std::find(calls.begin(), calls.end(), "move 10,20") + 1, calls.end(), "move 10,20");
    ASSERT_NE(second_click, calls.end());
    const auto focus = std::find_if(second_click, calls.end(), [](const std::string& c) { return c.rfind("focus ", 0) == 0; });
    const auto paste = std::find(second_click, calls.end(), "key 0x56 down");
    ASSERT_NE(paste, calls.end());
    EXPECT_EQ(focus < paste, zendri_focused);
  }
}

// A click at a point where Zendri's window shows would reach Zendri, not the
// target: the row fails before anything of it is sent and the run pauses; moved
// away, the run goes on with the next row.
TEST(EngineIntegrity, NoClickWhereZendriCoversThePoint) {
  FormRun run;
  auto& windows = run.input.enable_windows();
  const platform::WindowHandle target = windows.open({0, "form", "Tk", "form", {0, 0, 200, 100}, false, 0});
  const platform::WindowHandle own = windows.open({0, "zendri", "Zendri", "Zendri", {300, 300, 200, 100}, false, 0});
  run.input.set_focused_window(target);
  run.engine.set_focus_guard({{own}, target});
  run.clock.schedule(4.9, [&] { windows.move(own, 0, 0); });  // over the form after row 1's save
  run.clock.schedule(8.0, [&] {
    windows.move(own, 300, 300);
    run.engine.request_pause(false);
  });
  RunOutcomes o;
  run.go(o, {ROWS[0], ROWS[1], ROWS[2]});
  EXPECT_EQ(received(run.input), (Lines{"paste 고객1", "tab", "paste 메모1", "save", "paste 고객3", "tab", "paste 메모3",
                                        "save"}));
  EXPECT_EQ(o.state(3), RowState::failed);
  EXPECT_NE(o.error(3).find("A열의 위치를 가리고 있어"), std::string::npos) << o.error(3);
  EXPECT_EQ(o.state(4), RowState::done);
  EXPECT_TRUE(run.said("paused: true"));
}

// Input that reached this program during a row (the window refused it) makes the
// row fail, also when it shows only after the row's last action; the run pauses.
TEST(EngineIntegrity, RefusedInputFailsTheRow) {
  for (const double when : {3.9, 5.0}) {  // during B's Tab; in the wait after the save click
    FormRun run;
    run.clock.schedule(when, [&] { run.engine.note_refused_input(); });
    run.clock.schedule(9.0, [&] { run.engine.request_pause(false); });
    RunOutcomes o;
    run.go(o, {ROWS[0], ROWS[1]});
    EXPECT_EQ(o.state(2), RowState::failed) << when;
    EXPECT_NE(o.error(2).find("Zendri"), std::string::npos) << o.error(2);
    EXPECT_EQ(o.state(3), RowState::done) << when;
    EXPECT_TRUE(run.said("paused: true")) << when;
    EXPECT_TRUE(run.said_part("성공: 1행\n오류: 1행")) << when;
  }
}

// A row failing after some of its actions were sent pauses the run before the
// next record goes into the half-filled form; the failure names how far the row
// got, and "오류 행만" can go on from the first action not sent.
TEST(EngineIntegrity, MidRowFailurePausesAndResumesAtThePoint) {
  platform::FakeScreen screen{400, 300, 0xFFFFFF};
  AutomationSettings s = plan_settings();
  s.screen_patches[4] = std::make_shared<const common::PixelImage>(
      common::PixelImage{48, 48, std::vector<uint32_t>(48 * 48, 0xFFFFFF)});
  s.screen_check_timeout = 0.5;
  FormRun run;
  run.engine.set_screen_reader(&screen);
  run.clock.schedule(4.4, [&] { screen.set_unreadable(true); });  // row 1's save button goes away
  run.clock.schedule(6.0, [&] { screen.set_unreadable(false); });
  run.clock.schedule(20.0, [&] { run.engine.request_pause(false); });
  RunOutcomes o;
  run.go(o, {ROWS[0], ROWS[1]}, false, {}, s);
  const auto calls = timed_calls(run.input);
  EXPECT_EQ(received(run.input), (Lines{"paste 고객1", "tab", "paste 메모1", "paste 고객2", "tab", "paste 메모2", "save"}));
  // Nothing of row 2 before the user went on (20 s) and the new lead-in.
  for (const auto& call : calls) {
    if (call.find("고객2") != std::string::npos) {
      EXPECT_GE(std::stod(call.substr(call.find('@') + 1)), 23000.0) << call;
    }
  }
  EXPECT_EQ(o.state(2), RowState::failed);
  EXPECT_TRUE(run.said("paused: true"));
  EXPECT_TRUE(run.said_part("행 1: C열까지 입력된 채 오류"));
  const RowStarts starts = o.failed_starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts.at(2).col_label, "D");

  // "오류 행만", going on at D: just the save click.
  FormRun again;
  again.go(o, pick(ROWS, o.failed_rows()), true, starts);
  EXPECT_EQ(received(again.input), (Lines{"save"}));
  EXPECT_EQ(o.state(2), RowState::done);
  EXPECT_TRUE(o.failed_rows().empty());

  // The question names the row and how far it got.
  EXPECT_EQ(automation::row_scope_confirmation_text(automation::RowScope::failed, PLAN, {1}, {{1, starts.at(2)}})
                .substr(0, 140),
            std::string("오류가 난 1행을 다시 처리하시겠습니까?\n1행은 C열까지 입력되었습니다. 대상의 입력란을 비웠다면 "
                        "'1행 처음부터'를 누르세요.\n")
                .substr(0, 140));
}

// The log says what reached the target: an action cut by a stop in the pause
// after it is logged; the stop, a pause and the going-on have lines naming the
// row and the column the run stood at.
TEST(EngineIntegrity, LogTellsWhatWasSentAndWhereTheRunStood) {
  {
    FormRun run;
    run.stop_at(3.40);  // Ctrl+V of A held: the text is in
    RunOutcomes o;
    run.go(o, ROWS);
    EXPECT_TRUE(run.said("debug: A1: 붙여넣기 '고객1'"));
    EXPECT_TRUE(run.said("debug: 행 1: 중단 (B열 앞)"));
  }
  {
    FormRun run;
    run.stop_at(1.0);
    RunOutcomes o;
    run.go(o, ROWS);
    EXPECT_TRUE(run.said("debug: 시작 전: 중단"));
  }
  {
    FormRun run;
    run.pause_at(3.9, true);
    run.pause_at(6.0, false);
    RunOutcomes o;
    run.go(o, {ROWS[0]});
    EXPECT_TRUE(run.said("debug: 행 1: 일시정지 (C열 앞)"));
    EXPECT_TRUE(run.said("debug: 행 1: 다시 시작 (C열부터)"));
  }
}

// Cells edited while paused are what the rest of the run enters.
TEST(EngineIntegrity, EditsWhilePausedAreUsed) {
  FormRun run;
  run.pause_at(3.9, true);  // in row 1, before C
  run.clock.schedule(5.0, [&] {
    RowData now = ROWS;
    now[0].second = {"고객1", "", "고침1"};  // C1: not sent yet
    now[0].second[0] = "바뀐1";             // A1: already sent, stays as it was
    now[2].second = {"고침3", "", "메모3"};
    run.engine.use_rows_from_now(now);
    run.engine.request_pause(false);
  });
  RunOutcomes o;
  run.go(o, ROWS);
  const Lines got = received(run.input);
  EXPECT_EQ(got, (Lines{"paste 고객1", "tab", "paste 고침1", "save", "paste 고객2", "tab", "paste 메모2", "save",
                        "paste 고침3", "tab", "paste 메모3", "save", "paste 고객4", "tab", "paste 메모4", "save"}));
}
