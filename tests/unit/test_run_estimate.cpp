// The run's time in virtual time over a platform that takes time for each input
// call (as the X server's and Windows' round trips do): the estimate before the
// run against the run's real length, and "남음" along the run against the time the
// run really still took.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/automation/run_estimate.hpp"
#include "app/platform/fake_input.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using automation::AutomationSettings;
using automation::RowData;
using automation::RunPace;
using test_support::coord_entry;

namespace {

// Every pointer move, button and key takes `cost` seconds of the clock.
class SlowInput : public platform::FakeInput {
 public:
  SlowInput(automation::VirtualClock& clock, double cost)
      : FakeInput([&clock] { return clock.now(); }), clock_(clock), cost_(cost) {}
  bool set_cursor_pos(int32_t x, int32_t y) override {
    spend();
    return FakeInput::set_cursor_pos(x, y);
  }
  void mouse_event(uint32_t flags) override {
    spend();
    FakeInput::mouse_event(flags);
  }
  void keybd_event(uint8_t key, uint32_t flags) override {
    spend();
    FakeInput::keybd_event(key, flags);
  }

 private:
  void spend() { clock_.wait_until(clock_.now() + cost_, {}); }
  automation::VirtualClock& clock_;
  double cost_;
};

struct TimedRun {
  automation::VirtualClock clock;
  SlowInput input;
  platform::FakeClipboard clipboard{&input};
  automation::InputController controller{input, clock, &clipboard};
  automation::UiQueue queue;
  automation::AutomationEngine engine{queue, nullptr, controller};

  explicit TimedRun(double cost) : input(clock, cost) {
    queue.set_wall_clock([this] {
      return automation::WallTime{} + std::chrono::microseconds(clock.now_us()) + std::chrono::hours(1);
    });
  }

  struct Seen {
    double estimate = 0, length = 0;
    double worst_remaining_error = 0;  // seconds, from 10 % on
    double largest_rise = 0;           // seconds as shown
  };

  // The bench form's rows: three pastes at positions and a click on save.
  Seen go(int rows, double delay, RunPace pace, bool row_mode_gaps = false) {
    const std::vector<automation::PlanEntry> plan = {
        coord_entry(1, "A", "(셀)복사/붙여넣기", 10, 10), coord_entry(2, "B", "(셀)복사/붙여넣기", 10, 40),
        coord_entry(3, "C", "(셀)복사/붙여넣기", 10, 70), coord_entry(4, "D", "클릭", 10, 100)};
    AutomationSettings s;
    for (int c = 1; c <= 4; ++c) s.delays[c] = delay;
    s.pace = pace;
    RowData data;
    for (int i = 0; i < rows; ++i) {
      const bool gap = row_mode_gaps && i % 3 == 1;
      const std::string k = std::to_string(i);
      data.push_back({i + 2, gap ? std::vector<std::string>{"", "", ""}
                                 : std::vector<std::string>{"이름 " + k, "010-" + k, "메모 " + k}});
    }
    const double start = clock.now();
    engine.run_automation(data, plan, true, s, "", "");
    const double end = clock.now();
    Seen seen;
    seen.estimate = engine.total_estimated_seconds;
    seen.length = end - start;
    std::optional<double> last;
    while (auto m = queue.try_get()) {
      if (m->kind != "progress") continue;
      const std::string& text = std::get<automation::ProgressPayload>(m->payload).text;
      const auto at = text.find("남음: ");
      if (at == std::string::npos) continue;
      const std::string rest = text.substr(at + std::string("남음: ").size());
      const auto colon = rest.find(':');
      const double left = colon != std::string::npos ? std::stod(rest) * 60 + std::stod(rest.substr(colon + 1))
                                                     : std::stod(rest);
      if (last && left > *last) seen.largest_rise = std::max(seen.largest_rise, left - *last);
      last = left;
      const double made = std::chrono::duration<double>(m->at - automation::WallTime{} - std::chrono::hours(1)).count();
      if (std::stoi(text) >= 10) {
        seen.worst_remaining_error = std::max(seen.worst_remaining_error, std::abs(left - (end - made)));
      }
    }
    return seen;
  }
};

}  // namespace

// Fast and slow platforms, with and without delays: the first run's estimate
// counts every pause the run makes, the lead-in included, so that on a fast
// platform it is within 10 %; a second run also counts what the platform took in
// the first, and is within 2 % even where each input call costs 30 ms. Along
// every run "남음" never rises and is within 10 % of the run's length (and the
// second the text cuts off) of what the run really still took.
TEST(RunEstimate, TheEstimateAndTheTimeLeftFollowTheRealRun) {
  struct Case {
    double cost;  // per input call
    double delay;
    RunPace pace;
    bool first_within_10_pct;
  };
  for (const Case c : {Case{0.001, 0.0, RunPace::standard, true}, Case{0.001, 1.0, RunPace::standard, true},
                       Case{0.03, 0.0, RunPace::standard, false}, Case{0.03, 1.0, RunPace::standard, false},
                       Case{0.003, 0.0, RunPace::fast, false}}) {
    TimedRun run(c.cost);
    const auto first = run.go(12, c.delay, c.pace);
    const auto second = run.go(12, c.delay, c.pace);
    const std::string name = "cost " + std::to_string(c.cost) + " delay " + std::to_string(c.delay) + " " +
                             automation::pace_name(c.pace);
    if (c.first_within_10_pct) {
      EXPECT_LE(std::abs(first.estimate - first.length) / first.length, 0.10) << name;
    }
    EXPECT_LE(std::abs(second.estimate - second.length) / second.length, 0.02) << name;
    for (const auto& seen : {first, second}) {
      EXPECT_EQ(seen.largest_rise, 0.0) << name;
      EXPECT_LE(seen.worst_remaining_error, 0.10 * seen.length + 1.0) << name;
    }
  }
}

// Empty rows in row mode are skipped: the estimate leaves them out, and the
// time left stays true.
TEST(RunEstimate, SkippedRowsAreNotCounted) {
  TimedRun run(0.002);
  const auto seen = run.go(12, 0.5, RunPace::standard, true);
  EXPECT_LE(std::abs(seen.estimate - seen.length) / seen.length, 0.10);
  EXPECT_EQ(seen.largest_rise, 0.0);
  EXPECT_LE(seen.worst_remaining_error, 0.10 * seen.length + 1.0);
}

// What the start action takes, its 0.5 s wait after it included.
TEST(RunEstimate, StartActionSeconds) {
  struct Case {
    const char* event;
    double standard;
  };
  for (const Case c : {Case{"", 0.75}, Case{"클릭", 0.75}, Case{"더블클릭", 0.85}, Case{"Enter", 1.0},
                       Case{"붙여넣기", 1.0}, Case{" 복사/붙여넣기 ", 0.75}, Case{"(+)Shift", 0.5}}) {
    EXPECT_NEAR(automation::start_action_seconds(RunPace::standard, c.event), c.standard, 1e-9) << c.event;
  }
}

// The estimate shown before a run with a start action is the run's length.
TEST(RunEstimate, TheStartActionCounts) {
  for (const char* event : {"", "Enter", "붙여넣기", "더블클릭"}) {
    test_support::VirtualRun run;
    AutomationSettings s;
    s.delays = {{1, 0.0}};
    run.engine.run_automation({{2, {}}}, {test_support::input_entry(1, "A", "Tab")}, false, s, "5,6", event);
    EXPECT_NEAR(run.engine.total_estimated_seconds, run.clock.now(), 1e-6) << event;
  }
}
