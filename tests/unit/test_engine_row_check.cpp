// The after-row check in virtual time against a programmable form: after a row's
// last action the run waits until the form's spot looks ready again, and only then
// calls the row done; a form that refused the record fails the row and pauses the
// run before anything more is typed; a stop ends the wait at once; without the
// check a run is exactly what it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "app/automation/row_check.hpp"
#include "app/automation/run_outcomes.hpp"
#include "app/platform/fake_screen.hpp"
#include "app/platform/fake_windows.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using automation::AutomationSettings;
using automation::PlanEntry;
using automation::RowCheck;
using automation::RowData;
using automation::RowOutcome;
using automation::RowState;
using test_support::drain_into;
using test_support::timed_calls;
using Lines = std::vector<std::string>;

namespace {

common::PixelImage form_patch() {
  std::ifstream in(std::string(ZENDRI_SOURCE_DIR) + "/tests/unit/data/screen/field_ready.png", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto image = common::decode_png(bytes.str());
  if (!image) ADD_FAILURE() << "field_ready.png does not decode";
  return image.value_or(common::PixelImage{});
}

constexpr int32_t kX = 100, kY = 60;  // the form's first field, the check's spot
constexpr uint32_t kFilled = 0x5A6F8C;

// Outcomes as the run recorder hears them, with the virtual time of each.
struct TimedOutcomes : automation::RunRecorder {
  explicit TimedOutcomes(automation::VirtualClock& c) : clock(c) {}
  void row_outcome(const RowOutcome& o) override {
    std::lock_guard lock(mutex);
    std::string text = std::to_string(o.grid_row) + " " + test_support::row_state_name(o.state);
    if (!o.error.empty()) text += " " + o.error;
    lines.push_back(text);
    times.push_back(clock.now());
  }
  void action_sent(int, const automation::ActionPoint&) override {}
  void run_ended() override {}
  double time_of(const std::string& line) const {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1.0 : times[static_cast<size_t>(it - lines.begin())];
  }
  automation::VirtualClock& clock;
  std::mutex mutex;
  Lines lines;
  std::vector<double> times;
};

// A form of one field and Enter to save: A clicks the field, B presses Enter. On
// Enter the field shows the record; a record the form takes is gone `takes_after`
// seconds later (the field ready again), one it refuses stays (a box over it).
struct CheckedRun : test_support::VirtualRun {
  platform::FakeScreen screen{400, 300, 0xD9D9D9};
  common::PixelImage ready = form_patch();
  AutomationSettings settings;
  std::shared_ptr<TimedOutcomes> outcomes = std::make_shared<TimedOutcomes>(clock);
  automation::RunOutcomes marks;
  std::vector<int> refused;  // records by number (from 1) the form refuses
  double takes_after = 0.2;
  int records = 0;
  std::vector<double> enters;
  std::function<void(int)> on_enter;  // told each record's number as it is saved
  int32_t dx = 0, dy = 0;             // where the form has moved to

  CheckedRun() {
    engine.report_row_outcomes = true;
    engine.run_recorder = outcomes;
    engine.set_screen_reader(&screen);
    settings.delays[1] = 0.0;
    settings.delays[2] = 0.0;
    show_ready();
    input.set_key_sink([this](uint8_t key, bool up) {
      if (key != platform::vk::RETURN || up) return;
      enters.push_back(clock.now());
      show_filled();
      if (on_enter) on_enter(records + 1);
      if (std::find(refused.begin(), refused.end(), ++records) != refused.end()) return;
      if (takes_after <= 0.0) {
        show_ready();
      } else {
        clock.schedule(clock.now() + takes_after, [this] { show_ready(); });
      }
    });
  }
  void show_ready() { screen.put(kX + dx - 24, kY + dy - 24, ready); }
  void show_filled() { screen.fill(kX + dx - 20, kY + dy - 8, 40, 16, kFilled); }
  void check_on(double seconds = 10.0) {
    auto check = std::make_shared<RowCheck>();
    check->x = kX;
    check->y = kY;
    check->patch = std::make_shared<const common::PixelImage>(ready);
    check->seconds = seconds;
    check->spot_name = "A열 위치";
    check->window_key = 1;
    settings.row_check = std::move(check);
  }
  std::vector<PlanEntry> plan() const {
    return {PlanEntry{1, kX, kY, "클릭", "coord", "A"}, PlanEntry{2, kX, kY, "Enter", "coord", "B"}};
  }
  Lines run(int rows) {
    RowData data;
    std::vector<int> grid_rows;
    for (int r = 0; r < rows; ++r) {
      data.push_back({r + 2, {"x", "y"}});
      grid_rows.push_back(r + 2);
    }
    marks.start(grid_rows);
    engine.run_automation(data, plan(), false, settings, "", "");
    return drain_into(queue, marks);
  }
  // Virtual times (ms) of every input call from `from` seconds on.
  Lines calls_between(double from, double to) const {
    Lines out;
    for (const auto& c : input.calls()) {
      if (c.time >= from && c.time < to && c.text.rfind("key_state ", 0) != 0) out.push_back(c.text);
    }
    return out;
  }
};

}  // namespace

TEST(EngineRowCheck, RowIsDoneOnlyOnceTheFormIsReadyAgain) {
  CheckedRun r;
  r.check_on();
  r.takes_after = 0.7;
  const Lines all = r.run(2);
  EXPECT_EQ(r.outcomes->lines, (Lines{"2 running", "2 done", "3 running", "3 done"}));
  ASSERT_EQ(r.enters.size(), 2u);
  // Each row's 완료 waits for its form to come back, within one look of it.
  for (const auto& [row, enter] : {std::pair{std::string("2 done"), r.enters[0]}, {"3 done", r.enters[1]}}) {
    const double done = r.outcomes->time_of(row);
    EXPECT_GE(done, enter + 0.7) << row;
    EXPECT_LE(done, enter + 0.7 + automation::SCREEN_CHECK_INTERVAL_SECONDS + 0.001) << row;
  }
  // The next record starts after the check, not before.
  const auto calls = r.input.calls();
  const auto click = std::find_if(calls.begin(), calls.end(), [&](const auto& c) {
    return c.text == "mouse LEFTDOWN" && c.time > r.enters[0];
  });
  ASSERT_NE(click, calls.end());
  EXPECT_GE(click->time, r.outcomes->time_of("2 done"));
  EXPECT_NE(std::find(all.begin(), all.end(), "debug: 행 1: 행 확인 대기 (A열 위치)"), all.end());
}

TEST(EngineRowCheck, RefusedRecordFailsItsRowAndPausesBeforeAnythingMoreIsTyped) {
  CheckedRun r;
  r.check_on();
  r.refused = {2};  // the second record: grid row 3
  // The user closes the box while paused and goes on.
  r.clock.schedule(30.0, [&r] { r.show_ready(); });
  r.pause_at(30.0, false);
  const Lines all = r.run(4);
  const std::string failure = "행 확인 실패: A열 위치 화면이 10초 안에 돌아오지 않았습니다";
  EXPECT_EQ(r.outcomes->lines, (Lines{"2 running", "2 done", "3 running", "3 failed " + failure, "4 running", "4 done",
                                      "5 running", "5 done"}));
  ASSERT_EQ(r.enters.size(), 4u);  // one save per record: nothing went into the box
  const double failed_at = r.outcomes->time_of("3 failed " + failure);
  // Given up 10 s after the check began (the Enter stroke ends about 0.15 s after it went down).
  EXPECT_GE(failed_at, r.enters[1] + 10.0);
  EXPECT_LE(failed_at, r.enters[1] + 10.0 + 0.2);
  // Paused at once: no input from the failure until going on (30 s, then its lead-in).
  EXPECT_TRUE(r.calls_between(failed_at, 30.0 + automation::LEAD_IN_SECONDS).empty());
  const auto paused = std::find(all.begin(), all.end(), "paused: true");
  ASSERT_NE(paused, all.end());
  EXPECT_NE(std::find(all.begin(), paused, "row_state: 3 failed " + failure), paused);
  EXPECT_NE(std::find(all.begin(), all.end(), "debug: ⚠️ 행 2: 행 확인 실패 - 대상 화면을 확인한 뒤 계속하세요"),
            all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "showinfo: 완료 | Zendri 실행 완료!\n성공: 3행\n오류: 1행"), all.end());
  // Like every failed row: on offer to "오류 행만", run again from its first column.
  EXPECT_EQ(r.marks.state(3), RowState::failed);
  EXPECT_EQ(r.marks.failed_rows(), (std::vector<int>{3}));
  EXPECT_TRUE(r.marks.failed_starts().empty());
}

TEST(EngineRowCheck, StopDuringTheCheckEndsAtOnceAndTheRowIsNotDone) {
  CheckedRun r;
  r.check_on();
  r.refused = {1};
  r.stop_at(5.0);
  r.run(2);
  EXPECT_LE(r.clock.now(), 5.0 + 0.011);  // the next stop sample
  EXPECT_EQ(r.outcomes->lines, (Lines{"2 running", std::string("2 failed ") + automation::ROW_CHECK_STOPPED_TEXT}));
  EXPECT_EQ(r.marks.state(2), RowState::failed);
  EXPECT_EQ(r.marks.state(3), RowState::not_reached);
  EXPECT_TRUE(r.input.keys_down().empty());
}

TEST(EngineRowCheck, PauseDuringTheCheckStartsItsTimeAgain) {
  CheckedRun r;
  r.check_on(2.0);
  r.refused = {1};
  r.pause_at(4.0, true);   // checking from about 3.0: would give up at 5.0
  r.pause_at(6.0, false);  // a new lead-in, then 2 s of looking from 9.0
  r.clock.schedule(10.5, [&r] { r.show_ready(); });
  r.run(1);
  EXPECT_EQ(r.outcomes->lines, (Lines{"2 running", "2 done"}));
  EXPECT_GE(r.outcomes->time_of("2 done"), 10.5);
}

TEST(EngineRowCheck, WithoutTheCheckTheRunIsUnchanged) {
  // Off: a form refusing every record still gives done rows (what the check is for)
  // and the screen is never read.
  CheckedRun off;
  off.refused = {1, 2, 3};
  off.run(3);
  EXPECT_EQ(off.outcomes->lines,
            (Lines{"2 running", "2 done", "3 running", "3 done", "4 running", "4 done"}));
  EXPECT_EQ(off.screen.grabs(), 0);
  // On, with a form that is ready again at once: the same input at the same times.
  CheckedRun on;
  on.check_on();
  on.takes_after = 0.0;
  on.run(3);
  EXPECT_EQ(on.outcomes->lines, off.outcomes->lines);
  EXPECT_EQ(timed_calls(on.input), timed_calls(off.input));
  EXPECT_EQ(on.screen.grabs(), 3);  // one look per row
}

TEST(EngineRowCheck, BoundSpotFollowsItsWindowAndNothingIsRaised) {
  CheckedRun r;
  platform::FakeWindows& desk = r.input.enable_windows();
  platform::WindowInfo form;
  form.program = "python3 form.py";
  form.window_class = "Tk";
  form.title = "고객 등록";
  form.client = {0, 0, 400, 300};
  const auto form_window = desk.open(form);
  r.input.set_focused_window(form_window);
  r.check_on(1.0);
  auto check = std::make_shared<RowCheck>(*r.settings.row_check);
  check->window = common::WindowBinding{"python3 form.py", "Tk", "고객 등록", kX, kY};
  r.settings.row_check = check;
  // Saving the first record moves the form; saving the second opens another
  // program's window over the spot, which stays.
  platform::WindowInfo box;
  box.program = "other";
  box.window_class = "Other";
  box.title = "다른 창";
  box.client = {kX + 50 - 30, kY + 40 - 30, 60, 60};
  r.on_enter = [&](int record) {
    if (record == 1) {
      r.dx = 50;
      r.dy = 40;
      desk.move(form_window, 50, 40);
      r.show_filled();
    } else {
      desk.open(box, true);
    }
  };
  r.run(2);
  const std::string covered = std::string(automation::ROW_CHECK_FAILED_PREFIX) + "대상 창이 가려져 있습니다: ";
  ASSERT_EQ(r.outcomes->lines.size(), 4u);
  EXPECT_EQ(r.outcomes->lines[1], "2 done");
  EXPECT_EQ(r.outcomes->lines[3].rfind("3 failed " + covered, 0), 0u) << r.outcomes->lines[3];
  const Lines texts = r.input.texts();
  EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.rfind("raise ", 0) == 0 || t.rfind("restore ", 0) == 0;
  }));
}
