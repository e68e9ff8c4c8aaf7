#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>

#include "app/common/utils.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using automation::AutomationEngine;
using automation::AutomationSettings;
using automation::PlanEntry;
using automation::RowData;
using test_support::coord_entry;
using test_support::drain_messages;
using test_support::input_entry;
using test_support::timed_calls;
using Lines = std::vector<std::string>;

namespace {

struct EngineFixture : ::testing::Test {
  test_support::VirtualRun run;

  Lines go(const RowData& data, const std::vector<PlanEntry>& plan, bool row_mode, const AutomationSettings& settings,
           const std::string& start_coord = "", const std::string& start_event = "") {
    // Returns only when the run has ended, so the drained messages are complete and the queue is
    // empty for a second call in the same test.
    run.engine.run_automation(data, plan, row_mode, settings, start_coord, start_event);
    return drain_messages(run.queue);
  }
  // Messages of one kind only.
  static Lines only(const Lines& all, const std::string& kind) {
    Lines out;
    for (const auto& m : all) {
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test; the ": " keeps a kind from matching a longer one.
      if (m.rfind(kind + ": ", 0) == 0) out.push_back(m);
    }
    return out;
  }
};

const Lines CANCELLED_TAIL_0 = {
    "debug: 시작 전: 중단",
    "status: ⚠️ 자동화 중단됨 - 0행 완료",
    "showinfo: 중단됨 | 자동화가 중단되었습니다.\n\n완료: 0행\n오류: 0행",
    "buttons_state: false",
    "progress: 0/100 대기 중",
};

}  // namespace

TEST(EngineText, DurationAndProgress) {
  const std::pair<double, const char*> durations[] = {
      {0, "0초"}, {59.9, "59초"}, {60, "1:00"}, {185.7, "3:05"}, {3725, "62:05"}};
  for (const auto& [t, text] : durations) EXPECT_EQ(automation::format_duration(t), text) << t;

  // The percentage rounded down, the count and the time left (see RunEstimate).
  EXPECT_EQ(automation::progress_text(5, 100, 208.4), "5% (5/100) 남음: 3:28");
  EXPECT_EQ(automation::progress_text(1, 1000, 99.9), "0% (1/1000) 남음: 1:39");
  EXPECT_EQ(automation::progress_text(3, 7, -2), "42% (3/7) 남음: 0초");
  EXPECT_EQ(automation::progress_text(0, 0, 10), "100% (0/0) 남음: 0초");

  EXPECT_EQ(automation::value_preview("가나다라마바사아자차카타파하ABCDEFGHIJK"), "가나다라마바사아자차카타파하ABCDEF...");
  EXPECT_EQ(automation::value_preview("12345678901234567890"), "12345678901234567890");
}

TEST(EngineText, RepeatCount) {
  AutomationSettings s;
  // Each column reaches a different branch: 1 has both modes on, 2 has a repeat entry that is off,
  // 3 has none, and 4 repeats without a count.
  s.repeat_mode = {{1, true}, {2, false}, {4, true}};
  s.increment_mode = {{1, true}, {2, true}};
  s.repeat_count = {{1, 3}};
  EXPECT_EQ(AutomationEngine::repeat_count_for(s, 1, 5), 3);  // repeat wins over increment
  EXPECT_EQ(AutomationEngine::repeat_count_for(s, 2, 4), 4);  // increment: the display row
  EXPECT_EQ(AutomationEngine::repeat_count_for(s, 2, 1), 1);
  EXPECT_EQ(AutomationEngine::repeat_count_for(s, 3, 7), 1);  // neither
  EXPECT_EQ(AutomationEngine::repeat_count_for(s, 4, 7), 1);  // repeat without a count
  // A column without a configured delay waits one second.
  EXPECT_EQ(AutomationEngine::delay_for(s, 9), 1.0);
}

TEST_F(EngineFixture, WholeRunMessagesAndTiming) {
  std::ostringstream log;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  // Lines end in "\n" here on every system (spdlog's own default is CRLF on Windows).
  sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%l %v", spdlog::pattern_time_type::local, "\n"));
  run.engine.logger = std::make_shared<spdlog::logger>("run", sink);

  AutomationSettings s;
  s.delays = {{1, 0.5}, {2, 0.0}};
  const auto messages =
      go({{2, {"x", "y"}}}, {coord_entry(1, "A", "클릭", 10, 20), input_entry(2, "B", "Tab")}, false, s);
  EXPECT_EQ(messages, (Lines{
                          "buttons_state: true",
                          "progress: 0/2 준비 중 (예상: 3초)",  // the whole 3.9 s run
                          "status: 3초 후 시작됩니다... (ESC 또는 강제 종료 버튼으로 중단)",
                          "debug: A1: 클릭 (10,20)",
                          "progress: 1/2 50% (1/2) 남음: 0초",
                          "debug: B1: 키 Tab",
                          "progress: 2/2 100% (2/2) 남음: 0초",
                          "status: 진행 중: 1행 완료 (1/1) - ESC: 중단",
                          "debug: 행 1 완료",
                          "progress: 2/2 100% 완료! (2/2)",
                          "showinfo: 완료 | Zendri 실행 완료!\n성공: 1행\n오류: 0행",
                          "status: Zendri 실행 완료: 1행 성공, 0행 오류",
                          "debug: 완료: 성공 1, 오류 0",
                          "buttons_state: false",
                          "progress: 0/100 대기 중",
                      }));
  // 3 s lead-in; click: move, 0.1, down, 0.05, up, 0.1; the column's 0.5 s; the key stroke.
  EXPECT_EQ(timed_calls(run.input), (Lines{"move 10,20@3000", "mouse LEFTDOWN@3100", "mouse LEFTUP@3150",
                                           "key 0x09 down@3750", "key 0x09 up@3800"}));
  EXPECT_EQ(run.clock.now_us(), 3'900'000);
  EXPECT_EQ(log.str(), "info A1: 클릭 (10,20)\ninfo B1: 키 Tab\ninfo 행 1 완료\ninfo 완료: 성공 1, 오류 0\n");
  EXPECT_FALSE(run.engine.automation_running);
  EXPECT_FALSE(run.engine.automation_stop_requested());
}

TEST_F(EngineFixture, RepetitionsWaitBetweenAndAfter) {
  AutomationSettings s;
  s.repeat_mode = {{1, true}};
  s.increment_mode = {{1, true}};
  s.repeat_count = {{1, 3}};
  s.delays = {{1, 0.2}};
  const auto messages = go({{2, {}}}, {input_entry(1, "A", "Tab")}, false, s);
  // The 3 s lead-in, delays 0.6 s, keys 0.45 s: the run's 4.05 s.
  EXPECT_EQ(only(messages, "progress").front(), "progress: 0/3 준비 중 (예상: 4초)");
  EXPECT_EQ(timed_calls(run.input), (Lines{"key 0x09 down@3000", "key 0x09 up@3050", "key 0x09 down@3350",
                                           "key 0x09 up@3400", "key 0x09 down@3700", "key 0x09 up@3750"}));
  EXPECT_EQ(run.clock.now_us(), 4'050'000);  // the delay follows the last repetition too
}

TEST_F(EngineFixture, StartActions) {
  struct Case {
    const char* coord;
    const char* event;
    Lines start_calls;      // input before the first row's key stroke
    int64_t first_row_ms;   // when the row's key stroke starts
    const char* status;     // the start status, or "" for none
  };
  // The start action has a 0.5 s pause of its own before the first row. A plain click ends at 3250
  // ms, so the row begins at 3750; Enter adds 100 ms before the stroke, 50 held and 100 after,
  // hence 4000. A point may be written "5,6" or "X:5, Y:6". An empty event means a click,
  // "(+)Shift" sends nothing but still costs the pause, and the padded copy and paste event is
  // trimmed and reduced to a click.
  const Case cases[] = {
      {"abc", "클릭", {}, 3000, ""},  // malformed: nothing at all, not even the 0.5 s
      {"5,6", "", {"move 5,6@3000", "mouse LEFTDOWN@3100", "mouse LEFTUP@3150"}, 3750,
       "첫 시작 좌표로 이동: (X:5, Y:6)"},
      {"X:5, Y:6", "(+)Shift", {}, 3500, ""},
      {"5,6", "더블클릭",
       {"move 5,6@3000", "mouse LEFTDOWN@3100", "mouse LEFTUP@3150", "mouse LEFTDOWN@3200", "mouse LEFTUP@3250"},
       3850, "첫 시작: 더블클릭 (X:5, Y:6)"},
      {"5,6", "Enter",
       {"move 5,6@3000", "mouse LEFTDOWN@3100", "mouse LEFTUP@3150", "key 0x0D down@3350", "key 0x0D up@3400"},
       4000, "첫 시작: Enter (X:5, Y:6)"},
      {"5,6", " 복사/붙여넣기 ", {"move 5,6@3000", "mouse LEFTDOWN@3100", "mouse LEFTUP@3150"}, 3750,
       "첫 시작: 클릭 (X:5, Y:6)"},
      {"5,6", "붙여넣기",
       {"move 5,6@3000", "mouse LEFTDOWN@3100", "mouse LEFTUP@3150", "key 0x11 down@3350", "key 0x56 down@3350",
        "key 0x56 up@3400", "key 0x11 up@3400"},
       4000, "첫 시작: 붙여넣기 (Ctrl+V) (X:5, Y:6)"},
  };
  AutomationSettings s;
  s.delays = {{1, 0.0}};
  for (const auto& c : cases) {
    // Every case needs its own clock and input record, since the expected times count from zero.
    test_support::VirtualRun r;
    r.engine.run_automation({{2, {}}}, {input_entry(1, "A", "Tab")}, false, s, c.coord, c.event);
    // The row's own Tab stroke is added to the start calls, so the comparison also proves that
    // nothing else was sent.
    Lines want = c.start_calls;
    want.push_back("key 0x09 down@" + std::to_string(c.first_row_ms));
    want.push_back("key 0x09 up@" + std::to_string(c.first_row_ms + 50));
    EXPECT_EQ(timed_calls(r.input), want) << c.coord << " " << c.event;
    const auto messages = drain_messages(r.queue);
    // Three messages precede this one: buttons, progress and the lead-in status. Without a start
    // status, the first row's debug line takes its place.
    EXPECT_EQ(messages[3], std::string(*c.status ? std::string("status: ") + c.status : "debug: A1: 키 Tab"))
        << c.coord << " " << c.event;
  }
}

TEST_F(EngineFixture, RowModeSkipsEmptyRowsAndPastesCells) {
  AutomationSettings s;
  s.delays = {{1, 0.0}};
  const std::string long_value = "가나다라마바사아자차카타파하ABCDEFGHIJK";  // 25 code points
  const auto messages =
      go({{2, {long_value}}, {3, {"", ""}}, {4, {"b"}}}, {coord_entry(1, "A", "(셀)복사/붙여넣기", 7, 8)}, true, s);
  EXPECT_EQ(only(messages, "debug"), (Lines{
                                         "debug: A1: 붙여넣기 '가나다라마바사아자차카타파하ABCDEF...'",
                                         "debug: 행 1 완료",
                                         "debug: 행 2: 빈 행 건너뜀",
                                         "debug: A3: 붙여넣기 'b'",
                                         "debug: 행 3 완료",
                                         "debug: 완료: 성공 2, 오류 0",
                                     }));
  const Lines statuses = only(messages, "status");
  EXPECT_EQ(statuses[1], "status: 진행 중: 1행 완료 (1/3) - ESC: 중단");
  EXPECT_EQ(statuses[2], "status: 진행 중: 3행 완료 (2/3) - ESC: 중단");
  const Lines progress = only(messages, "progress");
  EXPECT_EQ(progress[0], "progress: 0/3 준비 중 (예상: 4초)");  // the lead-in, three pastes of 0.5 s
  EXPECT_EQ(progress[2], "progress: 2/2 100% (2/2) 남음: 0초");  // the total was lowered by the skipped row
  EXPECT_EQ(progress[3], "progress: 2/2 100% 완료! (2/2)");
  // Click, 0.1 s, clipboard, Ctrl+V.
  const Lines calls = timed_calls(run.input);
  EXPECT_EQ(Lines(calls.begin(), calls.begin() + 8),
            (Lines{"move 7,8@3000", "mouse LEFTDOWN@3100", "mouse LEFTUP@3150", "clipboard " + long_value + "@3350",
                   "key 0x11 down@3350", "key 0x56 down@3350", "key 0x56 up@3400", "key 0x11 up@3400"}));
  EXPECT_EQ(run.clipboard.text(), "b");
}

TEST_F(EngineFixture, RowFailingInItsSecondColumn) {
  // No delays set: every column waits the default 1.0 s.
  const auto messages = go({{2, {}}}, {input_entry(1, "A", "Tab"), input_entry(2, "B", "더블클릭")}, false, {});
  EXPECT_EQ(Lines(messages.begin() + 3, messages.end()),
            (Lines{
                "debug: A1: 키 Tab",
                "progress: 1/2 50% (1/2) 남음: 2초",  // A's delay, B and its delay
                "status: 오류 발생 (행 1): 더블클릭 좌표가 없습니다.",
                "debug: 행 1 오류: 더블클릭 좌표가 없습니다.",
                // Half entered: the run would pause before the next row.
                "debug: ⚠️ 행 1: A열까지 입력된 채 오류 - 대상의 입력란을 확인한 뒤 계속하세요",
                "progress: 2/2 100% 완료! (2/2)",
                "showinfo: 완료 | Zendri 실행 완료!\n성공: 0행\n오류: 1행",
                "status: Zendri 실행 완료: 0행 성공, 1행 오류",
                "debug: 완료: 성공 0, 오류 1",
                "buttons_state: false",
                "progress: 0/100 대기 중",
            }));
  EXPECT_EQ(messages[1], "progress: 0/2 준비 중 (예상: 5초)");
  EXPECT_EQ(run.clock.now_us(), 4'150'000);  // Tab 0.15 + delay 1.0; the pause asked for ends the wait after it
}

TEST_F(EngineFixture, ClipboardFailureCostsTheRowAndCutsTheLogLine) {
  AutomationSettings s;
  s.delays = {{1, 0.0}};
  // Long enough to push the full message past the 120 limit of the log line.
  const std::string error(150, 'e');
  run.clipboard.set_busy(-1, error);
  const auto messages = go({{2, {"v"}}, {3, {"w"}}}, {input_entry(1, "A", "(셀)복사/붙여넣기")}, true, s);
  const std::string full = "클립보드를 사용할 수 없습니다 (다른 프로그램이 점유 중): " + error;
  const Lines debug = only(messages, "debug");
  // Two lines for each of the two rows, one for the clipboard and one for the row, plus the
  // closing summary.
  ASSERT_EQ(debug.size(), 5u);
  EXPECT_EQ(debug[0], "debug: 클립보드 오류: " + full);
  // Only this line is shortened; the clipboard line and the status carry the whole text.
  EXPECT_EQ(debug[1], "debug: 행 1 오류: " + common::utf8_prefix(full, 120));
  EXPECT_EQ(only(messages, "status")[1], "status: 오류 발생 (행 1): " + full);
  EXPECT_EQ(debug[4], "debug: 완료: 성공 0, 오류 2");
  // Ten attempts for each of the two rows.
  EXPECT_EQ(run.clipboard.attempts(), 20);
  // After the lead-in each row costs one second: half of it for the attempts, half for the pause
  // after a failed row. No column delay is added.
  EXPECT_EQ(run.clock.now_us(), 3'000'000 + 2 * (500'000 + 500'000));
}

TEST_F(EngineFixture, InputModeRightClickUsesThePointer) {
  // A negative coordinate is a valid screen position and must pass through unchanged.
  run.input.set_cursor_pos_reading(platform::ScreenPoint{7, -8});
  AutomationSettings s;
  s.delays = {{1, 0.0}};
  const auto messages = go({{2, {}}}, {input_entry(1, "C", "우클릭")}, false, s);
  EXPECT_EQ(messages[3], "debug: C1: 우클릭 (현재위치 7,-8)");
  // The position is read once, then the pointer is moved to that same point before the button is
  // pressed.
  EXPECT_EQ(run.input.texts(), (Lines{"get_cursor", "move 7,-8", "mouse RIGHTDOWN", "mouse RIGHTUP"}));
}

TEST_F(EngineFixture, StopInTheLeadIn) {
  run.stop_at(1.0);
  const auto messages = go({{2, {}}}, {input_entry(1, "A", "Tab")}, false, {});
  EXPECT_EQ(Lines(messages.begin() + 3, messages.end()), CANCELLED_TAIL_0);
  // The stop ends the lead-in at the very moment it arrives, without waiting for the remaining two
  // seconds.
  EXPECT_EQ(run.clock.now_us(), 1'000'000);
  EXPECT_TRUE(run.input.texts().empty());
  EXPECT_FALSE(run.engine.automation_stop_requested());  // cleared by the last step
}

TEST_F(EngineFixture, PhysicalEscStopsButOwnEscStrokeDoesNot) {
  AutomationSettings s;
  s.delays = {{1, 0.0}, {2, 0.0}};
  const std::vector<PlanEntry> plan = {input_entry(1, "A", "ESC"), input_entry(2, "B", "Tab")};
  // The fake reports its own ESC as down, as the system does: the run still completes.
  auto messages = go({{2, {}}}, plan, false, s);
  EXPECT_EQ(only(messages, "showinfo").at(0), "showinfo: 완료 | Zendri 실행 완료!\n성공: 1행\n오류: 0행");

  // A tap between two samples of the key stops the run at the next sample.
  test_support::VirtualRun tap;
  tap.input.add_physical_press(platform::vk::ESCAPE, 1.503, 1.507);
  tap.engine.run_automation({{2, {}}}, plan, false, s, "", "");
  messages = drain_messages(tap.queue);
  EXPECT_EQ(Lines(messages.begin() + 3, messages.end()), CANCELLED_TAIL_0);
  EXPECT_EQ(tap.clock.now_us(), 1'510'000);

  // A press during the lead-in stops the run at the sample that sees it.
  test_support::VirtualRun press;
  press.input.add_physical_press(platform::vk::ESCAPE, 1.5, 1.6);
  press.engine.run_automation({{2, {}}}, plan, false, s, "", "");
  messages = drain_messages(press.queue);
  EXPECT_EQ(Lines(messages.begin() + 3, messages.end()), CANCELLED_TAIL_0);
  EXPECT_EQ(press.clock.now_us(), 1'500'000);

  // A press during a fixed pause of a click: the button goes up at once.
  test_support::VirtualRun click;
  click.input.add_physical_press(platform::vk::ESCAPE, 3.12, 3.2);
  click.engine.run_automation({{2, {}}}, {coord_entry(1, "A", "클릭", 1, 1)}, false, s, "", "");
  EXPECT_EQ(timed_calls(click.input), (Lines{"move 1,1@3000", "mouse LEFTDOWN@3100", "mouse LEFTUP@3120"}));

  // Outside a run the key means nothing to the engine.
  press.input.set_physical_down(platform::vk::ESCAPE, true);
  EXPECT_FALSE(press.engine.automation_stop_requested());
}

TEST_F(EngineFixture, HeldShiftIsReleasedByTheLastStep) {
  run.stop_at(3.5);
  const auto messages = go({{2, {}}}, {input_entry(1, "A", "(+)Shift"), input_entry(2, "B", "Tab")}, false, {});
  Lines tail = CANCELLED_TAIL_0;
  tail.front() = "debug: 행 1: 중단 (B열 앞)";
  EXPECT_EQ(Lines(messages.end() - 5, messages.end()), tail);
  EXPECT_EQ(timed_calls(run.input), (Lines{"key 0x10 down@3000", "key 0x10 up@3500"}));
  EXPECT_TRUE(run.controller.pressed_keys().empty());
  EXPECT_TRUE(run.input.keys_down().empty());
}

TEST_F(EngineFixture, FailingStartActionEndsTheRun) {
  // Makes the pointer move fail, which is the first thing the start action does.
  run.input.set_cursor_fails(true);
  const auto messages = go({{2, {}}}, {input_entry(1, "A", "Tab")}, false, {}, "1,2", "클릭");
  const std::string e = "마우스 포인터를 (1, 2)(으)로 옮길 수 없습니다 (SetCursorPos 실패)";
  // Unlike a failing row, a failing start action ends the whole run with an error box and no row
  // is tried. The status is queued before the move, so it appears even though the click never
  // happens.
  EXPECT_EQ(Lines(messages.begin() + 3, messages.end()),
            (Lines{"status: 첫 시작: 클릭 (X:1, Y:2)", "status: 오류로 자동화 종료: " + e, "debug: 오류: " + e,
                   "showerror: 오류 | 자동화 실행 중 오류가 발생했습니다:\n" + e, "buttons_state: false",
                   "progress: 0/100 대기 중"}));
}

// A run on the real clock in its own thread, stopped from this thread the way the
// window does it. Also the case ThreadSanitizer watches.
TEST(EngineThreads, StopFromTheMainThreadEndsTheRunAtOnce) {
  automation::RealClock clock;
  platform::FakeInput input;
  platform::FakeClipboard clipboard;
  automation::InputController controller(input, clock, &clipboard);
  automation::UiQueue queue;
  AutomationEngine engine(queue, nullptr, controller);
  AutomationSettings s;
  s.delays = {{1, 0.0}, {2, 0.5}};
  // Column A leaves Ctrl held and column B pastes, so the stop arrives while there is a key to let
  // go.
  const std::vector<PlanEntry> plan = {input_entry(1, "A", "(+)Ctrl"), input_entry(2, "B", "(셀)복사/붙여넣기")};

  // The worker uses this function's locals by reference, so it must be joined before they go out
  // of scope.
  std::thread worker([&] { engine.run_automation({{2, {"", "a"}}, {3, {"", "b"}}}, plan, true, s, "", ""); });
  // Past the 3 s lead-in, so the stop meets a run that is already working on its rows.
  std::this_thread::sleep_for(std::chrono::milliseconds(3300));
  const auto requested = std::chrono::steady_clock::now();
  // The request is set before the inputs are released. The other way round, the worker could press
  // a key between the two calls.
  engine.set_automation_stop_requested(true);
  controller.release_all_inputs();
  // Only after the join are the queue and the key states final.
  worker.join();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requested).count();
  // Well below the 0.5 s delay of column B, so a worker that waited its delay out in full could
  // miss the limit.
  EXPECT_LT(ms, 150.0);
  const auto messages = drain_messages(queue);
  // Protects the unsigned subtraction below from wrapping around when there are too few messages.
  ASSERT_GE(messages.size(), 4u);
  // Compares only the beginning, because the number of completed rows depends on real timing.
  EXPECT_EQ(messages[messages.size() - 4].rfind("status: ⚠️ 자동화 중단됨 - ", 0), 0u);
  EXPECT_EQ(messages.back(), "progress: 0/100 대기 중");
  EXPECT_TRUE(controller.pressed_keys().empty());
  EXPECT_TRUE(input.keys_down().empty());
  EXPECT_TRUE(input.buttons_down().empty());
}
