// Resuming a stopped run where it stopped, in virtual time: the first action not
// yet sent wherever the stop comes (lead-in, between actions, inside an action,
// between repetitions, in the wait after a row's last action); marks of runs over
// chosen rows merged with the earlier ones; the keyboard focus handed back at the
// end of a lead-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/automation/run_outcomes.hpp"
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
using test_support::drain_messages;
using test_support::input_entry;
using test_support::pick;
using test_support::timed_calls;
using Lines = std::vector<std::string>;
namespace vk = platform::vk;

namespace {

// A form: A pastes its cell into a field (click at 10,20, then Ctrl+V), B holds
// Shift, C presses Tab twice, D lets Shift go, E clicks the save button at 50,60.
const std::vector<PlanEntry> FORM_PLAN = {coord_entry(1, "A", "(셀)복사/붙여넣기", 10, 20), input_entry(2, "B", "(+)Shift"),
                                          input_entry(3, "C", "Tab"), input_entry(4, "D", "(-)Shift"),
                                          coord_entry(5, "E", "클릭", 50, 60)};
AutomationSettings form_settings() {
  AutomationSettings s;
  s.repeat_mode = {{3, true}};
  s.repeat_count = {{3, 2}};
  s.delays = {{1, 0.3}, {2, 0.0}, {3, 0.2}, {4, 0.0}, {5, 0.4}};
  return s;
}
const RowData FORM_ROWS = {{2, {"고객1"}}, {3, {"고객2"}}, {4, {"고객3"}}};

// What the target received that counts as entering data: pasted texts, key
// strokes (with Shift held or not) and clicks on the save button. Clicks that only
// put the caret into a field may repeat harmlessly and are left out.
Lines received(const platform::FakeInput& input) {
  Lines out;
  std::string clipboard;
  std::set<std::string> down;
  std::string pointer;
  for (const auto& text : input.texts()) {
    if (text.rfind("clipboard ", 0) == 0) {
      clipboard = text.substr(10);
    } else if (text.rfind("move ", 0) == 0) {
      pointer = text.substr(5);
    } else if (text == "mouse LEFTDOWN") {
      if (pointer == "50,60") out.push_back("save" + std::string(down.count("0x10") ? "+shift" : ""));
    } else if (text.rfind("key ", 0) == 0) {
      const std::string key = text.substr(4, 4);
      const bool up = text.find(" up") != std::string::npos;
      if (up) {
        down.erase(key);
        continue;
      }
      down.insert(key);
      if (key == "0x10" || key == "0x11") continue;
      if (key == "0x56" && down.count("0x11")) {
        out.push_back("paste " + clipboard);
      } else {
        out.push_back("key " + key + (down.count("0x10") ? "+shift" : ""));
      }
    }
  }
  return out;
}

struct WindowRun : test_support::VirtualRun {
  WindowRun() {
    engine.report_row_outcomes = true;
    engine.pause_key = vk::PAUSE;
    engine.pause_key_name = "Pause";
  }
  Lines go(RunOutcomes& outcomes, const RowData& data, bool chosen = false, const RowStarts& starts = {}) {
    std::vector<int> rows;
    for (const auto& [grid_row, cells] : data) rows.push_back(grid_row);
    outcomes.start(rows, chosen);
    engine.run_automation(data, FORM_PLAN, true, form_settings(), "", "", starts);
    return test_support::drain_into(queue, outcomes);
  }
};

}  // namespace

// A stop at any moment, then "이어서 실행" with the resume point: the target
// receives every field, Tab and save of every row exactly once, in order. The
// stop moments sweep the whole run in steps shorter than any pause of the input
// operations, so every boundary is hit: the lead-in, inside a click before and
// after its button went down, between the click and the paste of a cell, inside
// the Ctrl+V, between the Tabs, and in the wait after a row's save click.
TEST(EngineResume, StopAnywhereThenResumeEntersEveryRecordOnce) {
  RunOutcomes reference_outcomes;
  WindowRun reference;
  reference.go(reference_outcomes, FORM_ROWS);
  const Lines expected = received(reference.input);
  ASSERT_EQ(expected.size(), 3u * 4u);  // per row: paste, two Shift+Tabs, save
  const double end = reference.clock.now();

  int interrupted_rows = 0;
  for (double t = 2.95; t < end; t += 0.013) {
    RunOutcomes outcomes;
    WindowRun first;
    first.stop_at(t);
    first.go(outcomes, FORM_ROWS);
    Lines got = received(first.input);
    EXPECT_TRUE(first.input.keys_down().empty()) << "stop at " << t;
    const auto rest = outcomes.resume_rows();
    if (!outcomes.resume_starts().empty()) ++interrupted_rows;
    if (!rest.empty()) {
      WindowRun second;
      second.go(outcomes, pick(FORM_ROWS, rest), true, outcomes.resume_starts());
      const Lines more = received(second.input);
      got.insert(got.end(), more.begin(), more.end());
      EXPECT_TRUE(second.input.keys_down().empty()) << "stop at " << t;
    }
    ASSERT_EQ(got, expected) << "stop at " << t;
    EXPECT_TRUE(outcomes.resume_rows().empty()) << "stop at " << t;
    for (const auto& [grid_row, cells] : FORM_ROWS) EXPECT_EQ(outcomes.state(grid_row), RowState::done) << t;
  }
  EXPECT_GT(interrupted_rows, 100);  // the sweep did stop inside rows
}

// What a stop at a given moment of row 1 leaves: (moment, state of row 1, where it
// goes on, state of row 2). Row 1: A's click 3.00-3.25, gap to 3.35, Ctrl+V
// 3.35-3.50 (V down at 3.35), 0.3 s; B at 3.80; C's Tabs at 3.85 and 4.20 (0.2 s
// between and after); D at 4.55; E's click 4.60-4.85 (button down at 4.70), 0.4 s
// to 5.25.
TEST(EngineResume, ResumePointAtEachBoundary) {
  struct Case {
    double stop;
    RowState row1;
    std::string from;  // "" when no resume point
    RowState row2;
  };
  const Case cases[] = {
      {1.0, RowState::not_reached, "", RowState::not_reached},   // lead-in
      {3.30, RowState::not_reached, "", RowState::not_reached},  // after the field's click, before its paste
      {3.40, RowState::interrupted, "B#0", RowState::not_reached},  // Ctrl+V held: the text is in
      {3.60, RowState::interrupted, "B#0", RowState::not_reached},  // wait after the paste
      {4.10, RowState::interrupted, "C#1", RowState::not_reached},  // between the two Tabs
      {4.65, RowState::interrupted, "E#0", RowState::not_reached},  // moving to save, not clicked yet
      {4.72, RowState::done, "", RowState::not_reached},            // save button down: the row is in
      {5.00, RowState::done, "", RowState::not_reached},            // the wait after the save click
  };
  for (const auto& c : cases) {
    RunOutcomes outcomes;
    WindowRun run;
    run.stop_at(c.stop);
    const Lines messages = run.go(outcomes, FORM_ROWS);
    EXPECT_EQ(outcomes.state(2), c.row1) << c.stop;
    EXPECT_EQ(outcomes.state(3), c.row2) << c.stop;
    const auto point = outcomes.resume_point(2);
    EXPECT_EQ(point ? point->col_label + "#" + std::to_string(point->repetition) : "", c.from) << c.stop;
    const bool done = c.row1 == RowState::done;
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "debug: 행 1 완료"), done ? 1 : 0) << c.stop;
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "showinfo: 중단됨 | 자동화가 중단되었습니다.\n\n완료: " + std::string(done ? "1" : "0") +
                            "행\n오류: 0행"),
              messages.end())
        << c.stop;
  }
  // Between the Tabs Shift is held by B: the point carries it, and going on from
  // there presses it again before the second Tab.
  RunOutcomes outcomes;
  WindowRun run;
  run.stop_at(4.10);
  run.go(outcomes, FORM_ROWS);
  ASSERT_TRUE(outcomes.resume_point(2));
  EXPECT_EQ(outcomes.resume_point(2)->held_keys, (std::vector<uint8_t>{vk::SHIFT}));
  WindowRun rest;
  rest.go(outcomes, pick(FORM_ROWS, outcomes.resume_rows()), true, outcomes.resume_starts());
  const Lines calls = timed_calls(rest.input);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(Lines(calls.begin(), calls.begin() + 3), (Lines{"key 0x10 down@3000", "key 0x09 down@3050", "key 0x09 up@3100"}));
}

// Runs over chosen rows update only their own rows' marks: the failed rows run
// after a stopped run leave its rest on offer, and the rest run leaves the failed
// rows; a stopped run over chosen rows adds its own partly entered row.
TEST(RunOutcomesMerge, ChosenRunsKeepTheOtherMarks) {
  const auto report = [](RunOutcomes& o, int row, RowState state, int col = 0, int repetition = 0) {
    ActionPoint at;
    if (col != 0) at = ActionPoint{col, repetition, std::string(1, static_cast<char>('A' + col - 1)), {}};
    o.apply(RowOutcome{row, state, state == RowState::failed ? "err" : "", at});
  };
  RunOutcomes o;
  o.start({2, 3, 4, 5, 6, 7, 8});
  report(o, 2, RowState::done);
  report(o, 3, RowState::failed);
  report(o, 4, RowState::done);
  report(o, 5, RowState::failed);
  report(o, 6, RowState::running);
  report(o, 6, RowState::interrupted, 2);
  o.end_early();
  EXPECT_EQ(o.resume_rows(), (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(o.failed_rows(), (std::vector<int>{3, 5}));

  // "오류 행만": row 3 now done, row 5 fails again; the rest stays on offer.
  RunOutcomes a = o;
  a.start({3, 5}, true);
  EXPECT_TRUE(a.resume_rows().empty());  // a run goes on
  report(a, 3, RowState::done);
  report(a, 5, RowState::failed);
  report(a, 6, RowState::done);  // not a row of this run: ignored
  EXPECT_EQ(a.resume_rows(), (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(a.resume_starts().at(6).col, 2);
  EXPECT_EQ(a.failed_rows(), (std::vector<int>{5}));
  EXPECT_EQ(a.error(5), "err");

  // "이어서 실행": the rest done; the failed rows stay on offer.
  RunOutcomes b = o;
  b.start({6, 7, 8}, true);
  for (int row : {6, 7, 8}) report(b, row, RowState::done);
  EXPECT_TRUE(b.resume_rows().empty());
  EXPECT_EQ(b.failed_rows(), (std::vector<int>{3, 5}));
  EXPECT_EQ(b.state(2), RowState::done);

  // The failed rows run stopped in row 3 after its first column: two partly
  // entered rows, each with its own point.
  RunOutcomes c = o;
  c.start({3, 5}, true);
  report(c, 3, RowState::running);
  report(c, 3, RowState::interrupted, 2, 0);
  c.end_early();
  EXPECT_EQ(c.resume_rows(), (std::vector<int>{3, 5, 6, 7, 8}));
  EXPECT_EQ(c.resume_starts().size(), 2u);
  EXPECT_TRUE(c.failed_rows().empty());

  // A run over the whole sheet starts over.
  RunOutcomes d = o;
  d.start({2, 3});
  EXPECT_EQ(d.state(6), RowState::none);
  EXPECT_TRUE(d.failed_rows().empty());

  // Replaced data: the marks of those rows go, even of the current run.
  RunOutcomes e = o;
  EXPECT_TRUE(e.forget(5, 6));
  EXPECT_EQ(e.resume_rows(), (std::vector<int>{7, 8}));
  EXPECT_EQ(e.failed_rows(), (std::vector<int>{3}));
  EXPECT_FALSE(e.forget(50, 60));
  e.start({7, 8}, true);
  e.forget(8, 8);
  report(e, 8, RowState::done);
  EXPECT_EQ(e.state(8), RowState::none);
}

TEST(RunOutcomesText, PartlyEnteredRowsInTheQuestion) {
  const std::string rest =
      "설정된 열: A((셀)복사/붙여넣기), B((+)Shift), C(Tab), D((-)Shift), E(클릭)\n\n3초 후 시작됩니다.\n\n💡 실행 중 ESC 키를 누르면 중단할 수 있습니다.";
  const ActionPoint at_c{3, 0, "C", {}};
  const ActionPoint at_c2{3, 1, "C", {}};
  EXPECT_EQ(automation::row_scope_confirmation_text(automation::RowScope::resume, FORM_PLAN, {9, 10, 11}, {{9, at_c}}),
            "9행 C열부터 이어서 3행을 처리하시겠습니까?\n9행은 B열까지 입력되었습니다. 대상의 입력란을 비웠다면 "
            "'9행 처음부터'를 누르세요.\n대상 행: 9~11\n" + rest);
  EXPECT_EQ(automation::row_scope_confirmation_text(automation::RowScope::resume, FORM_PLAN, {3, 9, 10},
                                                    {{3, at_c2}, {9, at_c}}),
            "3행 C열 2번째 반복부터 이어서 3행을 처리하시겠습니까?\n3행은 C열 1번째 반복까지, 9행은 B열까지 입력되었습니다. "
            "대상의 입력란을 비웠다면 '해당 행 처음부터'를 누르세요.\n대상 행: 3, 9~10\n" + rest);
  EXPECT_EQ(automation::partial_resume_answers({{9, at_c}}), (Lines{"이어서 실행", "9행 처음부터", "취소"}));
}

// At the end of the lead-in, when Zendri's own window still holds the focus, the
// window that was in front before gets it back before the first action; a user
// who clicked elsewhere during the lead-in keeps that window; the same after a
// pause. Refusals and an unknown window are logged, and the run goes on.
TEST(EngineFocus, HandedBackAtTheEndOfEveryLeadIn) {
  constexpr platform::WindowHandle OWN = 0x10, TARGET = 0x20, ELSEWHERE = 0x30;
  const RowData one_row = {{2, {"x"}}};
  const std::vector<PlanEntry> plan = {input_entry(1, "A", "(셀)복사/붙여넣기"), input_entry(2, "B", "Enter")};
  AutomationSettings s;
  s.delays = {{1, 0.0}, {2, 0.5}};
  const auto first_calls = [](const platform::FakeInput& input, size_t n) {
    const Lines all = timed_calls(input);
    return Lines(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())));
  };

  {  // Zendri still has the focus: the target gets it back, then the paste.
    test_support::VirtualRun run;
    run.input.set_focused_window(OWN);
    run.input.set_focus_delay(0.03);
    run.engine.set_focus_guard({{OWN}, TARGET});
    run.engine.run_automation(one_row, plan, true, s, "", "");
    EXPECT_EQ(first_calls(run.input, 2), (Lines{"focus 0x20@3000", "clipboard x@3030"}));
    EXPECT_EQ(run.input.focused_window(), TARGET);
    const Lines messages = drain_messages(run.queue);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "debug: 키보드 포커스를 이전 창으로 돌려줌"), messages.end());
  }
  {  // The user clicked into another window during the lead-in.
    test_support::VirtualRun run;
    run.input.set_focused_window(OWN);
    run.clock.schedule(1.5, [&run] { run.input.set_focused_window(ELSEWHERE); });
    run.engine.set_focus_guard({{OWN}, TARGET});
    run.engine.run_automation(one_row, plan, true, s, "", "");
    EXPECT_EQ(first_calls(run.input, 1), (Lines{"clipboard x@3000"}));
    EXPECT_EQ(run.input.focused_window(), ELSEWHERE);
  }
  {  // Paused, and "계속" clicked on Zendri: the focus goes back after the new lead-in.
    test_support::VirtualRun run;
    run.input.set_focused_window(TARGET);
    run.engine.set_focus_guard({{OWN}, TARGET});
    run.pause_at(3.05, true);
    run.clock.schedule(5.0, [&run] {
      run.input.set_focused_window(OWN);
      run.engine.request_pause(false);
    });
    run.engine.run_automation({{2, {"x"}}, {3, {"y"}}}, plan, true, s, "", "");
    const Lines calls = timed_calls(run.input);
    const auto focus = std::find(calls.begin(), calls.end(), "focus 0x20@8000");
    ASSERT_NE(focus, calls.end());
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("focus ", 0) == 0; }), 1);
    EXPECT_EQ(*(focus + 1), "key 0x0D down@8000");  // row 1's Enter, where the pause took effect
  }
  {  // Refused, or no window known: rather than typing into its own window the
     // run pauses; the user clicks the target and goes on.
    for (const platform::WindowHandle back : {TARGET, platform::WindowHandle{0}}) {
      test_support::VirtualRun run;
      run.input.set_focused_window(OWN);
      run.input.set_focus_refused(true);
      run.engine.set_focus_guard({{OWN}, back});
      run.clock.schedule(6.0, [&run] {
        run.input.set_focused_window(ELSEWHERE);
        run.engine.request_pause(false);
      });
      run.engine.run_automation(one_row, plan, true, s, "", "");
      const Lines messages = drain_messages(run.queue);
      const std::string line = back != 0 ? "debug: ⚠️ 키보드 포커스를 이전 창으로 돌려주지 못해 일시정지합니다"
                                         : "debug: ⚠️ 키보드 포커스가 Zendri에 있고 돌려줄 창을 알 수 없어 일시정지합니다";
      EXPECT_NE(std::find(messages.begin(), messages.end(), line), messages.end()) << back;
      EXPECT_NE(std::find(messages.begin(), messages.end(), "paused: true"), messages.end()) << back;
      // Nothing typed before the user went on: the paste follows the new lead-in.
      const Lines expected = back != 0 ? Lines{"focus 0x20@3000", "clipboard x@9000"} : Lines{"clipboard x@9000"};
      EXPECT_EQ(first_calls(run.input, expected.size()), expected) << back;
      EXPECT_NE(std::find(messages.begin(), messages.end(), "debug: 행 1 완료"), messages.end()) << back;
    }
  }
}
