// Pastes confirmed by the target's read, in virtual time: the run does not touch
// the clipboard again or go on before the focused program read the text; a paste
// nobody read fails its row and pauses the run; the two paces; the clipboard's
// content before the run comes back however the run ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/automation_harness.hpp"

using namespace zendri;
using automation::AutomationSettings;
using automation::PlanEntry;
using automation::RowData;
using automation::RunPace;
using test_support::drain_messages;
using Lines = std::vector<std::string>;

namespace {

PlanEntry paste_at(int col, std::string label, int32_t x) {
  return PlanEntry{col, x, 100, "(셀)복사/붙여넣기", "coord", std::move(label)};
}

// The form of the figures: three click-and-paste columns and a click on "save".
std::vector<PlanEntry> form_plan() {
  return {paste_at(1, "A", 10), paste_at(2, "B", 20), paste_at(3, "C", 30),
          PlanEntry{4, 40, 200, "클릭", "coord", "D"}};
}

AutomationSettings no_delays(RunPace pace) {
  AutomationSettings s;
  for (int col = 1; col <= 4; ++col) s.delays[col] = 0.0;
  s.pace = pace;
  return s;
}

RowData rows(int n) {
  RowData data;
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i + 1);
    data.push_back({i + 2, {"a" + k, "b" + k, "c" + k, ""}});
  }
  return data;
}

// Times of the calls starting with `prefix`, in seconds.
std::vector<double> times_of(const platform::FakeInput& input, const std::string& prefix) {
  std::vector<double> out;
  for (const auto& c : input.calls()) {
    if (c.text.rfind(prefix, 0) == 0) out.push_back(c.time);
  }
  return out;
}

bool contains(const Lines& all, const std::string& line) { return std::find(all.begin(), all.end(), line) != all.end(); }
bool contains_prefix(const Lines& all, const std::string& prefix) {
  return std::any_of(all.begin(), all.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

struct ReadRun : test_support::VirtualRun {
  explicit ReadRun(double read_delay) {
    engine.report_row_outcomes = true;
    clipboard.set_target_reads([this] { return clock.now(); }, read_delay);
    input.set_focused_window(0x2A);
  }
  Lines go(const RowData& data, const AutomationSettings& s) {
    engine.run_automation(data, form_plan(), true, s, "", "");
    return drain_messages(queue);
  }
};

}  // namespace

// Each paste waits for its read before the next clipboard text; at the standard
// pace the fixed pauses cover a quick read, so a row costs what it always did,
// and at the fast pace a row costs its reads and the short settles.
TEST(EnginePasteRead, EachPasteWaitsForItsReadAtBothPaces) {
  struct Case {
    RunPace pace;
    double read_delay;
    int64_t row_us;
  };
  // Standard: 3 x (click 0.25 + 0.1 + Ctrl+V 0.15) + click 0.25. Fast: 3 x (click
  // 0.015 + 0.005 + the read at 0.02 after Ctrl+V) + click 0.015.
  for (const Case c : {Case{RunPace::standard, 0.02, 1'750'000}, Case{RunPace::fast, 0.02, 135'000},
                       Case{RunPace::fast, 0.3, 3 * 320'000 + 15'000}}) {
    SCOPED_TRACE(automation::pace_name(c.pace) + std::string(" read after ") + std::to_string(c.read_delay));
    ReadRun run(c.read_delay);
    const Lines messages = run.go(rows(4), no_delays(c.pace));
    EXPECT_TRUE(contains(messages, "debug: 완료: 성공 4, 오류 0"));
    EXPECT_NEAR(static_cast<double>(run.clock.now_us()), 3'000'000.0 + 4.0 * static_cast<double>(c.row_us), 4'000.0);
    const std::vector<double> texts = times_of(run.input, "clipboard ");
    const std::vector<double> pastes = times_of(run.input, "key 0x56 down");
    ASSERT_EQ(texts.size(), 12u);
    ASSERT_EQ(pastes.size(), 12u);
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
      // The Ctrl+V goes down right after Ctrl; the read comes read_delay after Ctrl.
      EXPECT_GE(texts[i + 1] + 1e-9, pastes[i] + c.read_delay - 0.0001) << "paste " << i;
    }
    EXPECT_EQ(run.clipboard.expected_reader(), 0x2Au);
    EXPECT_TRUE(run.input.keys_down().empty());
  }
}

// A paste the target never reads (a field that takes no paste) fails its row
// with the cell named and pauses the run; the text stays on the clipboard for the
// whole wait. A read by another program (a clipboard manager) changes nothing.
// Without the confirmation the same run calls the row done.
TEST(EnginePasteRead, AnUnreadPasteFailsItsRowAndPauses) {
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "confirmed" : "not confirmed");
    ReadRun run(0.01);
    run.controller.set_paste_confirmation(confirm);
    run.clipboard.ignore_text("b3");
    run.clipboard.set_manager_reads(true);
    run.pause_at(8.0, false);  // the user goes on after looking
    AutomationSettings s = no_delays(RunPace::fast);
    const Lines messages = run.go(rows(4), s);
    if (!confirm) {
      EXPECT_TRUE(contains(messages, "debug: 완료: 성공 4, 오류 0"));
      continue;
    }
    // A3 went in before: the row goes on at its unread paste.
    EXPECT_TRUE(contains(messages, "row_state: 4 failed 붙여넣기가 대상에 전달되지 않았습니다: B3 at B#0"));
    EXPECT_TRUE(contains(messages, "debug: 완료: 성공 3, 오류 1"));
    const auto paused = std::find(messages.begin(), messages.end(), "paused: true");
    const auto row4 = std::find(messages.begin(), messages.end(), "row_state: 5 running");
    ASSERT_NE(paused, messages.end());
    EXPECT_LT(paused, row4);  // paused before the next row
    // Nothing new on the clipboard until the wait of 2 s after the Ctrl+V of B3 ran out.
    const std::vector<double> texts = times_of(run.input, "clipboard ");
    const std::vector<double> pastes = times_of(run.input, "key 0x56 down");
    ASSERT_EQ(texts.size(), 11u);  // row 3 stops at B3
    EXPECT_GE(texts[8], pastes[7] + automation::DEFAULT_PASTE_READ_SECONDS - 1e-9);
    EXPECT_GE(texts[8], 8.0);  // and then only once the user went on
  }
}

// The time a paste waits is the run's setting.
TEST(EnginePasteRead, TheReadWaitIsTheSetting) {
  ReadRun run(0.01);
  run.clipboard.ignore_text("a1");
  AutomationSettings s = no_delays(RunPace::fast);
  s.paste_read_seconds = 0.5;
  const std::vector<PlanEntry> plan = {PlanEntry{1, std::nullopt, std::nullopt, "(셀)복사/붙여넣기", "input", "A"}};
  run.engine.run_automation({{2, {"a1"}}}, plan, true, s, "", "");
  const Lines messages = drain_messages(run.queue);
  EXPECT_TRUE(contains(messages, "row_state: 2 failed 붙여넣기가 대상에 전달되지 않았습니다: A1"));
  const std::vector<double> pastes = times_of(run.input, "key 0x56 down");
  ASSERT_EQ(pastes.size(), 1u);
  // 3 s lead-in, the paste, 0.5 s of waiting; the row error's wait ends at once
  // for the pause the lost paste asked for.
  EXPECT_NEAR(run.clock.now(), 3.0 + 0.5, 0.003);
}

// A stop while a paste waits for its read ends the run at once, nothing held.
TEST(EnginePasteRead, AStopInTheReadWaitIsImmediate) {
  ReadRun run(0.01);
  run.clipboard.ignore_text("a1");
  run.stop_at(3.3);
  run.go(rows(2), no_delays(RunPace::fast));
  EXPECT_LT(run.clock.now(), 3.3 + 0.011);
  EXPECT_TRUE(run.input.keys_down().empty());
  EXPECT_TRUE(run.input.buttons_down().empty());
  EXPECT_FALSE(run.engine.automation_running);
}

// What the clipboard held comes back when the run ends, whichever way; a
// clipboard that held no text is emptied; a run that pasted nothing leaves it.
TEST(EnginePasteRead, TheClipboardComesBackAfterTheRun) {
  struct Case {
    std::optional<std::string> held;
    double stop_at;  // 0: no stop
    bool pastes;
    std::string last_line;
  };
  for (const Case& c : {Case{"before", 0, true, "clipboard restored before"},
                        Case{"before", 3.05, true, "clipboard restored before"},
                        Case{std::nullopt, 0, true, "clipboard emptied"},
                        Case{"before", 0, false, "mouse LEFTUP"}}) {
    SCOPED_TRACE(c.last_line + " stop " + std::to_string(c.stop_at));
    ReadRun run(0.01);
    run.clipboard.set_held(c.held);
    if (c.stop_at > 0) run.stop_at(c.stop_at);
    const std::vector<PlanEntry> plan =
        c.pastes ? form_plan() : std::vector<PlanEntry>{PlanEntry{4, 40, 200, "클릭", "coord", "D"}};
    run.engine.run_automation(rows(2), plan, true, no_delays(RunPace::fast), "", "");
    const Lines texts = run.input.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), c.last_line);
    EXPECT_EQ(run.clipboard.text(), c.held.value_or(""));
    EXPECT_EQ(run.clipboard.holds_text(), c.held.has_value());
  }
}

// The estimate before the run follows the pace: the operations' own time.
TEST(EnginePasteRead, TheEstimateFollowsThePace) {
  for (const auto& [pace, text] : {std::pair{RunPace::standard, "progress: 0/400 준비 중 (예상: 2:58)"},
                                   std::pair{RunPace::fast, "progress: 0/400 준비 중 (예상: 16초)"}}) {
    ReadRun run(0.01);
    run.stop_at(0.5);
    const Lines messages = run.go(rows(100), no_delays(pace));
    EXPECT_TRUE(contains(messages, text)) << automation::pace_name(pace);
  }
}

// A pause asked for while a paste waits for its read takes effect at once, with
// nothing held; the read that came meanwhile confirms the paste after it.
TEST(EnginePasteRead, APauseInTheReadWaitIsImmediate) {
  ReadRun run(1.0);  // the form reads a second after Ctrl+V
  run.pause_at(3.1, true);
  run.pause_at(6.0, false);
  bool paused_in_wait = false;
  run.clock.schedule(3.2, [&] { paused_in_wait = run.engine.paused(); });
  const Lines messages = run.go(rows(1), no_delays(RunPace::fast));
  EXPECT_TRUE(paused_in_wait);
  EXPECT_TRUE(contains_prefix(messages, "debug: 행 1: 일시정지"));
  EXPECT_TRUE(contains(messages, "debug: 완료: 성공 1, 오류 0"));
  const std::vector<double> texts = times_of(run.input, "clipboard ");
  ASSERT_EQ(texts.size(), 3u);
  // Paused at 3.1 s until 6 s, then the 3 s lead-in: the next text only after it.
  EXPECT_GE(texts[1], 9.0);
  EXPECT_TRUE(run.input.keys_down().empty());
}

// While no window has the focus for a moment, a paste still waits for the program
// that had it last, not for any program's read.
TEST(EnginePasteRead, AMomentWithoutFocusKeepsTheLastReader) {
  ReadRun run(0.01);
  run.clock.schedule(3.05, [&] { run.input.set_focused_window(0); });
  run.go(rows(1), no_delays(RunPace::fast));
  EXPECT_EQ(run.clipboard.expected_reader(), 0x2Au);
}

// The plain 붙여넣기 (whatever the clipboard holds) waits for its read while the
// clipboard holds the run's own text: a late read holds the next action back, a
// missing one fails the row. After a copy shortcut the target may hold the
// clipboard, and before any paste of the run it holds the user's text: those
// reads cannot be seen, so the paste goes out unconfirmed and the row is done.
TEST(EnginePasteRead, APlainPasteIsConfirmedWhileTheRunsTextIsOnTheClipboard) {
  const PlanEntry cell_paste{1, 10, 100, "(셀)복사/붙여넣기", "coord", "A"};
  const PlanEntry copy{2, std::nullopt, std::nullopt, "복사", "input", "B"};
  const PlanEntry plain_b{2, std::nullopt, std::nullopt, "붙여넣기", "input", "B"};
  const PlanEntry plain_c{3, std::nullopt, std::nullopt, "붙여넣기", "input", "C"};
  const PlanEntry click_d{4, 40, 200, "클릭", "coord", "D"};
  struct Case {
    std::string name;
    std::vector<PlanEntry> plan;
    int unread;  // the expectation the target does not read (0: none)
    double read_delay;
    std::string outcome;  // the row's state line
    int expectations;     // pastes that waited for a read
  };
  const std::vector<Case> cases = {
      {"run text read late", {cell_paste, plain_b, click_d}, 0, 0.3, "row_state: 2 done", 2},
      {"run text never read", {cell_paste, plain_b, click_d}, 2, 0.01,
       "row_state: 2 failed 붙여넣기가 대상에 전달되지 않았습니다: B1 at B#0", 2},
      {"after a copy", {cell_paste, copy, plain_c, click_d}, 2, 0.01, "row_state: 2 done", 1},
      {"the user's text", {plain_b, click_d}, 1, 0.01, "row_state: 2 done", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadRun run(c.read_delay);
    if (c.unread > 0) run.clipboard.ignore_expectation(c.unread);
    run.pause_at(8.0, false);
    run.engine.run_automation({{2, {"a1", "", "", ""}}}, c.plan, true, no_delays(RunPace::fast), "", "");
    const Lines messages = drain_messages(run.queue);
    EXPECT_TRUE(contains(messages, c.outcome));
    EXPECT_EQ(run.clipboard.expectations(), c.expectations);
    if (c.read_delay > 0.2) {
      const std::vector<double> pastes = times_of(run.input, "key 0x56 down");
      const std::vector<double> clicks = times_of(run.input, "mouse LEFTDOWN");
      ASSERT_EQ(pastes.size(), 2u);
      ASSERT_EQ(clicks.size(), 2u);
      EXPECT_GE(clicks[1], pastes[1] + c.read_delay - 0.0001);  // D only after B's read
    }
  }
}
