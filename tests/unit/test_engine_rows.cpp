// Runs over chosen rows and pauses, in virtual time: the row outcomes the engine
// reports, what a stopped or partly failed run leaves to run again, and what a
// pause does to the input and the estimate.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "app/automation/run_outcomes.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using automation::AutomationSettings;
using automation::PlanEntry;
using automation::RowData;
using automation::RowState;
using automation::RunOutcomes;
using test_support::drain_messages;
using test_support::input_entry;
using test_support::pick;
using test_support::timed_calls;
using Lines = std::vector<std::string>;
namespace vk = platform::vk;

namespace {

Lines only(const Lines& all, const std::string& kind) {
  Lines out;
  for (const auto& m : all) {
    if (m.rfind(kind + ": ", 0) == 0) out.push_back(m);
  }
  return out;
}

bool contains(const Lines& all, const std::string& line) { return std::find(all.begin(), all.end(), line) != all.end(); }

// A run configured the way the window configures it.
struct WindowRun : test_support::VirtualRun {
  WindowRun() {
    engine.report_row_outcomes = true;
    engine.pause_key = vk::PAUSE;
    engine.pause_key_name = "Pause";
  }
  // Runs, feeds every row report into `outcomes` (as the window does) and returns
  // the messages. `chosen` is a run over chosen rows, which keeps the other marks.
  Lines go(RunOutcomes& outcomes, const RowData& data, const std::vector<PlanEntry>& plan, bool row_mode,
           const AutomationSettings& settings, bool chosen = false, const automation::RowStarts& starts = {}) {
    std::vector<int> rows;
    for (const auto& [grid_row, cells] : data) rows.push_back(grid_row);
    outcomes.start(rows, chosen);
    engine.run_automation(data, plan, row_mode, settings, "", "", starts);
    std::vector<automation::UiMessage> all;
    while (auto m = queue.try_get()) all.push_back(std::move(*m));
    for (auto& m : all) {
      if (m.kind == "row_state") outcomes.apply(std::get<automation::RowOutcome>(m.payload));
      if (m.kind == "rows_ended") outcomes.end_early();
      queue.put(std::move(m));  // back, in order, for the dump below
    }
    return drain_messages(queue);
  }
};

// Row data keyed by grid row, for running chosen rows again.

int count_of(const Lines& calls, const std::string& prefix) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

}  // namespace

TEST(RunOutcomesText, RowRangesAndConfirmation) {
  EXPECT_EQ(automation::row_ranges_text({7, 3, 4, 5, 9, 10, 12}), "3~5, 7, 9~10, 12");
  EXPECT_EQ(automation::row_ranges_text({1, 3, 5, 7}, 2), "1, 3 외 2행");
  EXPECT_EQ(automation::row_ranges_text({}), "");
  const std::vector<PlanEntry> plan = {input_entry(1, "A", "(셀)복사/붙여넣기"), input_entry(2, "B", "Enter")};
  const std::string rest =
      "설정된 열: A((셀)복사/붙여넣기), B(Enter)\n\n3초 후 시작됩니다.\n\n💡 실행 중 ESC 키를 누르면 중단할 수 있습니다.";
  EXPECT_EQ(automation::row_scope_confirmation_text(automation::RowScope::resume, plan, {12, 13, 14}),
            "12행부터 이어서 3행을 처리하시겠습니까?\n대상 행: 12~14\n" + rest);
  EXPECT_EQ(automation::row_scope_confirmation_text(automation::RowScope::failed, plan, {3, 8}),
            "오류가 난 2행을 다시 처리하시겠습니까?\n대상 행: 3, 8\n" + rest);
  EXPECT_EQ(automation::row_scope_confirmation_text(automation::RowScope::selected, plan, {2}),
            "선택한 1행을 처리하시겠습니까?\n대상 행: 2\n" + rest);
}

// Stopped in the middle of a repeated column: the row is interrupted at the
// repetition not yet sent, and the rest of the run goes on from there; the rows
// of the first run keep their marks.
TEST(EngineRows, ResumeAfterAStopInARepeatedColumn) {
  AutomationSettings s;
  s.repeat_mode = {{2, true}};
  s.repeat_count = {{2, 3}};
  s.delays = {{1, 0.0}, {2, 0.2}};
  const std::vector<PlanEntry> plan = {input_entry(1, "A", "(셀)복사/붙여넣기"), input_entry(2, "B", "Tab")};
  const RowData all = {{2, {"a"}}, {3, {"b"}}, {4, {""}}, {5, {"d"}}};

  RunOutcomes outcomes;
  WindowRun first;
  // Row 1: paste 3.00-3.15, Tab x3 to 4.20. Row 2: paste 4.20-4.35, Tab at 4.35 and
  // 4.70; the stop comes in the wait before the third.
  first.stop_at(4.9);
  const Lines messages = first.go(outcomes, all, plan, true, s);
  EXPECT_EQ(only(messages, "row_state"), (Lines{"row_state: 2 running", "row_state: 2 done", "row_state: 3 running",
                                                "row_state: 3 interrupted at B#2"}));
  EXPECT_TRUE(contains(messages, "status: 진행 중: 1행 완료 (1/4) - ESC: 중단, Pause: 일시정지"));
  EXPECT_TRUE(contains(messages, "rows_ended: "));
  EXPECT_EQ(count_of(first.input.texts(), "key 0x09 down"), 3 + 2);
  EXPECT_EQ(outcomes.state(2), RowState::done);
  EXPECT_EQ(outcomes.state(3), RowState::interrupted);
  EXPECT_EQ(outcomes.state(4), RowState::not_reached);
  EXPECT_EQ(outcomes.resume_rows(), (std::vector<int>{3, 4, 5}));
  ASSERT_TRUE(outcomes.resume_point(3));
  EXPECT_EQ(automation::action_point_text(*outcomes.resume_point(3)), "B열 3번째 반복");
  EXPECT_TRUE(outcomes.failed_rows().empty());

  WindowRun rest;
  const Lines resumed =
      rest.go(outcomes, pick(all, outcomes.resume_rows()), plan, true, s, true, outcomes.resume_starts());
  const Lines calls = timed_calls(rest.input);
  ASSERT_GE(calls.size(), 3u);
  // Row 2 goes on with its third Tab; no second paste of "b".
  EXPECT_EQ(Lines(calls.begin(), calls.begin() + 3), (Lines{"key 0x09 down@3000", "key 0x09 up@3050", "clipboard d@3350"}));
  EXPECT_EQ(count_of(calls, "clipboard "), 1);
  EXPECT_EQ(count_of(calls, "key 0x09 down"), 1 + 3);
  // Row 2's first three actions are not counted: 1 + 4 + 4 actions, not 12.
  // The lead-in 3 s, then row 2's last Tab and row 4 (row 3 is empty: skipped, so
  // not in the time): delays 0.8 s, keys and the paste 0.75 s.
  EXPECT_TRUE(contains(resumed, "progress: 0/9 준비 중 (예상: 4초)"));
  EXPECT_EQ(only(resumed, "row_state"), (Lines{"row_state: 3 running", "row_state: 3 done", "row_state: 4 skipped",
                                               "row_state: 5 running", "row_state: 5 done"}));
  EXPECT_TRUE(contains(resumed, "status: 진행 중: 2행 완료 (1/3) - ESC: 중단, Pause: 일시정지"));
  EXPECT_TRUE(outcomes.resume_rows().empty());
  EXPECT_EQ(outcomes.state(4), RowState::skipped);
  EXPECT_EQ(outcomes.state(2), RowState::done);  // kept from the first run
}

// A row that fails keeps its error; running the failed rows alone performs that
// row only.
TEST(EngineRows, FailedRowsOnly) {
  AutomationSettings s;
  s.delays = {{1, 0.5}};
  const std::vector<PlanEntry> plan = {input_entry(1, "A", "(셀)복사/붙여넣기")};
  const RowData all = {{2, {"a"}}, {3, {"b"}}, {4, {"c"}}};

  RunOutcomes outcomes;
  WindowRun first;
  // Row 2's paste finds the clipboard held for all its attempts.
  first.clock.schedule(3.3, [&first] { first.clipboard.set_busy(automation::CLIPBOARD_ATTEMPTS); });
  const Lines messages = first.go(outcomes, all, plan, true, s);
  const std::string error = "클립보드를 사용할 수 없습니다 (다른 프로그램이 점유 중): OpenClipboard: 액세스가 거부되었습니다.";
  EXPECT_TRUE(contains(messages, "row_state: 3 failed " + error));
  EXPECT_EQ(outcomes.failed_rows(), (std::vector<int>{3}));
  EXPECT_EQ(outcomes.error(3), error);
  EXPECT_EQ(outcomes.state(4), RowState::done);
  EXPECT_TRUE(outcomes.resume_rows().empty());  // the run reached its end

  WindowRun again;
  const Lines rerun = again.go(outcomes, pick(all, outcomes.failed_rows()), plan, true, s);
  EXPECT_EQ(again.input.texts(), (Lines{"clipboard b", "key 0x11 down", "key 0x56 down", "key 0x56 up", "key 0x11 up"}));
  EXPECT_TRUE(contains(rerun, "showinfo: 완료 | Zendri 실행 완료!\n성공: 1행\n오류: 0행"));
  EXPECT_TRUE(outcomes.failed_rows().empty());
  EXPECT_EQ(outcomes.state(3), RowState::done);
  EXPECT_EQ(outcomes.error(3), "");
}

// Chosen rows keep their own numbers: increment mode repeats by the row's label,
// and a plan without row data still runs once per chosen row.
TEST(EngineRows, SelectedRowsKeepTheirNumbers) {
  AutomationSettings s;
  s.increment_mode = {{1, true}};
  s.delays = {{1, 0.0}};
  RunOutcomes outcomes;
  WindowRun run;
  const Lines messages = run.go(outcomes, {{3, {}}, {5, {}}}, {input_entry(1, "A", "Tab")}, false, s);
  EXPECT_EQ(count_of(run.input.texts(), "key 0x09 down"), 2 + 4);
  EXPECT_EQ(only(messages, "debug"),
            (Lines{"debug: A2: 키 Tab", "debug: A2: 키 Tab", "debug: 행 2 완료", "debug: A4: 키 Tab", "debug: A4: 키 Tab",
                   "debug: A4: 키 Tab", "debug: A4: 키 Tab", "debug: 행 4 완료", "debug: 완료: 성공 2, 오류 0"}));
  EXPECT_TRUE(contains(messages, "status: 진행 중: 4행 완료 (2/2) - ESC: 중단, Pause: 일시정지"));
  EXPECT_EQ(outcomes.state(3), RowState::done);
  EXPECT_EQ(outcomes.state(4), RowState::none);
}

namespace {

// Shift held by column A, Tab twice in B (0.5 s apart), Shift let go in C.
const std::vector<PlanEntry> SHIFT_PLAN = {input_entry(1, "A", "(+)Shift"), input_entry(2, "B", "Tab"),
                                           input_entry(3, "C", "(-)Shift")};
AutomationSettings shift_settings() {
  AutomationSettings s;
  s.repeat_mode = {{2, true}};
  s.repeat_count = {{2, 2}};
  s.delays = {{1, 0.0}, {2, 0.5}, {3, 0.0}};
  return s;
}

}  // namespace

// Paused in the wait after the first Tab (by the window's request or by the pause
// key), resumed at 8 s: Shift goes up at once, nothing is sent while paused, and
// after a new 3 s lead-in Shift goes down again before the second Tab. The pause
// does not count in the estimate.
TEST(EnginePause, NothingIsPressedWhilePaused) {
  const bool by_key[] = {false, true};
  for (const bool key : by_key) {
    WindowRun run;
    if (key) {
      run.input.add_physical_press(vk::PAUSE, 3.3, 3.4);
      run.input.add_physical_press(vk::PAUSE, 8.0, 8.1);
    } else {
      run.engine.pause_key = 0;
      run.pause_at(3.3, true);
      run.pause_at(8.0, false);
    }
    RunOutcomes outcomes;
    const Lines messages = run.go(outcomes, {{2, {}}}, SHIFT_PLAN, false, shift_settings());
    EXPECT_EQ(timed_calls(run.input), (Lines{"key 0x10 down@3000", "key 0x09 down@3050", "key 0x09 up@3100",
                                             "key 0x10 up@3300", "key 0x10 down@11000", "key 0x09 down@11050",
                                             "key 0x09 up@11100", "key 0x10 up@11700"}))
        << "by key: " << key;
    const std::string hint = key ? "Pause 키나 계속 버튼으로 재개" : "계속 버튼으로 재개";
    const Lines tail = [&] {
      const auto at = std::find(messages.begin(), messages.end(), "paused: true");
      return at == messages.end() ? Lines{} : Lines(at, at + 9);
    }();
    EXPECT_EQ(tail, (Lines{
                        "paused: true",
                        "status: ⏸️ 일시정지됨 - " + hint + " (ESC: 중단)",
                        "debug: 행 1: 일시정지 (B열 2번째 반복 앞)",
                        "progress: 2/4 일시정지 - 50% (2/4)",
                        "paused: false",
                        "status: 3초 후 다시 시작합니다... (ESC: 중단" + std::string(key ? ", Pause: 일시정지)" : ")"),
                        "debug: 행 1: 다시 시작 (B열 2번째 반복부터)",
                        "debug: B1: 키 Tab",
                        // The time paused does not count: what is left is the
                        // last Tab's delay.
                        "progress: 3/4 75% (3/4) 남음: 0초",
                    }))
        << "by key: " << key;
    EXPECT_TRUE(contains(messages, "showinfo: 완료 | Zendri 실행 완료!\n성공: 1행\n오류: 0행"));
    EXPECT_FALSE(run.engine.paused());
    EXPECT_FALSE(run.engine.pause_requested());
  }
}

// The same press seen twice (the window's key binding and the run's key test)
// toggles once.
TEST(EnginePause, ToggleIgnoresAnEchoOfTheSamePress) {
  test_support::VirtualRun run;
  EXPECT_TRUE(run.engine.toggle_pause());
  EXPECT_TRUE(run.engine.toggle_pause());
  run.clock.wait_for(automation::PAUSE_TOGGLE_DEBOUNCE_SECONDS, {});
  EXPECT_FALSE(run.engine.toggle_pause());
  EXPECT_FALSE(run.engine.pause_requested());
}

// ESC, or the stop button, while paused ends the run at once; nothing more is
// pressed and the interrupted row is reported.
TEST(EnginePause, StopWhilePaused) {
  const bool by_esc[] = {true, false};
  for (const bool esc : by_esc) {
    WindowRun run;
    run.pause_at(3.3, true);
    if (esc) {
      run.input.add_physical_press(vk::ESCAPE, 5.0, 5.1);
    } else {
      run.stop_at(5.0);
    }
    RunOutcomes outcomes;
    const Lines messages = run.go(outcomes, {{2, {}}}, SHIFT_PLAN, false, shift_settings());
    EXPECT_EQ(timed_calls(run.input),
              (Lines{"key 0x10 down@3000", "key 0x09 down@3050", "key 0x09 up@3100", "key 0x10 up@3300"}))
        << "esc: " << esc;
    EXPECT_EQ(run.clock.now_us(), 5'000'000) << "esc: " << esc;
    EXPECT_EQ(Lines(messages.end() - 5, messages.end()),
              (Lines{"rows_ended: ", "status: ⚠️ 자동화 중단됨 - 0행 완료",
                     "showinfo: 중단됨 | 자동화가 중단되었습니다.\n\n완료: 0행\n오류: 0행", "buttons_state: false",
                     "progress: 0/100 대기 중"}))
        << "esc: " << esc;
    EXPECT_EQ(outcomes.state(2), RowState::interrupted);
    EXPECT_EQ(outcomes.resume_rows(), (std::vector<int>{2}));
    EXPECT_FALSE(run.engine.paused());
    EXPECT_TRUE(run.controller.pressed_keys().empty());
    EXPECT_TRUE(run.input.keys_down().empty());
  }
}

// Pause, go on and stop requested from the main thread while a run goes on in its
// own thread on the real clock. Also the case ThreadSanitizer watches.
TEST(EngineThreads, PauseAndStopFromTheMainThread) {
  automation::RealClock clock;
  platform::FakeInput input;
  platform::FakeClipboard clipboard;
  automation::InputController controller(input, clock, &clipboard);
  automation::UiQueue queue;
  automation::AutomationEngine engine(queue, nullptr, controller);
  engine.report_row_outcomes = true;
  engine.pause_key = vk::PAUSE;
  engine.pause_key_name = "Pause";
  AutomationSettings s;
  s.delays = {{1, 0.0}, {2, 0.2}};
  const std::vector<PlanEntry> plan = {input_entry(1, "A", "(+)Ctrl"), input_entry(2, "B", "Tab")};
  RowData rows;
  for (int r = 2; r < 40; ++r) rows.push_back({r, {}});

  std::thread worker([&] { engine.run_automation(rows, plan, false, s, "", ""); });
  const auto wait_until = [](const std::function<bool()>& what, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!what() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return what();
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(3300));
  engine.request_pause(true);
  ASSERT_TRUE(wait_until([&] { return engine.paused(); }, 1000));
  const size_t sent = input.texts().size();  // key state reads go on; input does not
  EXPECT_TRUE(input.keys_down().empty());  // Ctrl let go while paused
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(input.texts().size(), sent);
  engine.request_pause(false);
  ASSERT_TRUE(wait_until([&] { return !engine.paused(); }, 1000));
  // The new lead-in: still nothing for a while, then Ctrl held again.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(input.texts().size(), sent);
  ASSERT_TRUE(wait_until([&] { return !input.keys_down().empty(); }, 4000));
  engine.set_automation_stop_requested(true);
  controller.release_all_inputs();
  worker.join();
  EXPECT_TRUE(input.keys_down().empty());
  EXPECT_FALSE(engine.paused());
  const Lines messages = drain_messages(queue);
  EXPECT_TRUE(contains(messages, "paused: true"));
  EXPECT_TRUE(contains(messages, "paused: false"));
  EXPECT_EQ(messages.back(), "progress: 0/100 대기 중");
}
