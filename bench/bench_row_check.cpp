// The after-row check on the real X server and the real clock, with the
// recording input backend.
//   row_check_ms: what the check of a ready form adds to a row: the time from the
//     row's last input to its "완료" report, with the check on (its spot ready:
//     one grab of the patch through the X11 reader and its comparison), less the
//     same without the check (median over 200 rows each, side by side).
//   pace_overhead_checked_pct: pace_overhead_rows_pct of bench_automation_stop
//     (200 zero-delay actions over 50 rows: two Tabs, a Ctrl+V and a click each,
//     the engine set up as the window sets it up) with the check on after every
//     row and a picture of every row in the run's records; the unchecked figure
//     and the check alone go to stderr beside it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/automation/row_check.hpp"
#include "app/automation/run_journal.hpp"
#include "app/automation/run_records_recorder.hpp"
#include "app/platform/fake_input.hpp"
#include "app/platform/screen_pixels.hpp"
#include "bench/figures.hpp"

using namespace zendri;
using automation::AutomationSettings;
using automation::PlanEntry;
using Steady = std::chrono::steady_clock;

namespace {

double now_s() { return std::chrono::duration<double>(Steady::now().time_since_epoch()).count(); }

// When each row was reported done.
struct DoneTimes : automation::RunRecorder {
  void row_outcome(const automation::RowOutcome& o) override {
    if (o.state == automation::RowState::done) {
      std::lock_guard lock(mutex);
      done.push_back(now_s());
    }
  }
  void action_sent(int, const automation::ActionPoint&) override {}
  void run_ended() override {}
  std::mutex mutex;
  std::vector<double> done;
};

struct Rig {
  automation::RealClock clock;
  platform::FakeInput input{[] { return now_s(); }};
  platform::FakeClipboard clipboard{&input};
  automation::InputController controller{input, clock, &clipboard};
  automation::UiQueue queue;
  automation::AutomationEngine engine{queue, nullptr, controller};
  std::filesystem::path journal_dir;

  ~Rig() {
    if (!journal_dir.empty()) std::filesystem::remove_all(journal_dir);
  }
  // As the window sets up its engine (bench_automation_stop's window_setup).
  void window_setup(std::shared_ptr<automation::RunRecorder> recorder = nullptr) {
    static int count = 0;
    journal_dir = std::filesystem::temp_directory_path() /
                  ("zendri-bench-rowcheck-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
    std::filesystem::create_directories(journal_dir);
    auto journal = std::make_shared<automation::RunJournal>(journal_dir / "run.journal");
    journal->begin({}, true);
    engine.run_recorder = recorder ? recorder : journal;
    engine.report_row_outcomes = true;
    engine.pause_key = automation::DEFAULT_PAUSE_KEY;
    engine.pause_key_name = automation::DEFAULT_PAUSE_KEY_NAME;
    engine.set_focus_guard({{0x10}, 0x20});
    input.set_focused_window(0x20);
  }
};

// The spot: a still part of the screen, taken as the user set it.
std::shared_ptr<const automation::RowCheck> ready_check(platform::ScreenReader& screen) {
  const auto rect = automation::patch_rect_around(200, 200);
  auto patch = screen.grab(rect.x, rect.y, rect.width, rect.height);
  if (!patch) return nullptr;
  auto check = std::make_shared<automation::RowCheck>();
  check->x = 200;
  check->y = 200;
  check->patch = std::make_shared<const common::PixelImage>(std::move(*patch));
  check->spot_name = "A열 위치";
  return check;
}

// Per row of one click each: seconds from the row's last input to its report.
std::vector<double> last_input_to_done(platform::ScreenReader& screen, bool checked, int rows) {
  Rig rig;
  auto times = std::make_shared<DoneTimes>();
  rig.window_setup(times);
  rig.engine.set_screen_reader(&screen);
  AutomationSettings s;
  s.delays = {{1, 0.0}};
  if (checked) s.row_check = ready_check(screen);
  automation::RowData data;
  for (int r = 0; r < rows; ++r) data.push_back({r + 2, {}});
  rig.engine.run_automation(data, {PlanEntry{1, 10, 10, "클릭", "coord", "A"}}, false, s, "", "");
  std::vector<double> ups;
  for (const auto& c : rig.input.calls()) {
    if (c.text == "mouse LEFTUP") ups.push_back(c.time);
  }
  std::vector<double> out;
  for (size_t i = 0; i < ups.size() && i < times->done.size(); ++i) out.push_back(times->done[i] - ups[i]);
  if (static_cast<int>(out.size()) != rows) std::fprintf(stderr, "bench_row_check: %zu of %d rows done\n", out.size(), rows);
  return out;
}

double pace_overhead_pct(platform::ScreenReader& screen, bool checked, bool pictures = false) {
  Rig rig;
  rig.window_setup();
  rig.engine.set_screen_reader(&screen);
  const int rows = 50;
  std::vector<PlanEntry> plan = {PlanEntry{1, std::nullopt, std::nullopt, "Tab", "input", "A"},
                                 PlanEntry{2, std::nullopt, std::nullopt, "붙여넣기", "input", "B"},
                                 PlanEntry{3, 10, 10, "클릭", "coord", "C"}};
  AutomationSettings s;
  s.repeat_mode = {{1, true}, {2, true}, {3, true}};
  s.repeat_count = {{1, 100 / rows}, {2, 50 / rows}, {3, 50 / rows}};
  s.delays = {{1, 0.0}, {2, 0.0}, {3, 0.0}};
  if (checked) s.row_check = ready_check(screen);
  const double fixed = 100 * 0.15 + 50 * 0.15 + 50 * 0.25;
  automation::RowData data;
  for (int r = 0; r < rows; ++r) data.push_back({r + 2, {}});
  const auto records_dir = rig.journal_dir / "records";
  if (pictures) {
    std::filesystem::create_directories(records_dir);
    automation::RunRecordsSetup setup;
    setup.folder = records_dir;
    setup.evidence = common::EvidenceMode::every_row;
    setup.plan = plan;
    setup.rows = data;
    setup.screen = &screen;
    setup.ui_queue = &rig.queue;
    rig.engine.run_records = std::make_shared<automation::RunRecords>(std::move(setup));
  }
  rig.engine.run_automation(data, plan, false, s, "", "");
  rig.engine.run_records.reset();  // the writer finishes off the worker's time
  const double action_phase = rig.clock.now() - rig.engine.automation_start_time;
  return (action_phase / fixed - 1.0) * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"row_check_ms", "pace_overhead_checked_pct"}, [] {
    auto screen = platform::make_default_screen_reader();
    if (!screen || !screen->grab(0, 0, 1, 1)) {
      std::fprintf(stderr, "bench_row_check: no X display\n");
      return 1;
    }
    const int rows = 200;
    const auto plain = last_input_to_done(*screen, false, rows);
    const auto checked = last_input_to_done(*screen, true, rows);
    if (static_cast<int>(plain.size()) != rows || static_cast<int>(checked.size()) != rows) return 1;
    const double plain_ms = bench::median(plain) * 1000.0, checked_ms = bench::median(checked) * 1000.0;
    std::fprintf(stderr, "bench_row_check: last input to done %.3f ms with the check, %.3f ms without\n", checked_ms,
                 plain_ms);
    bench::print_figure("row_check_ms", checked_ms - plain_ms, 3);
    std::vector<double> with, check_only, without;
    for (int i = 0; i < 3; ++i) {
      without.push_back(pace_overhead_pct(*screen, false));
      check_only.push_back(pace_overhead_pct(*screen, true));
      with.push_back(pace_overhead_pct(*screen, true, true));
    }
    std::fprintf(stderr,
                 "bench_row_check: pace overhead %.3f %% unchecked, %.3f %% with the check alone (medians of 3, "
                 "side by side)\n",
                 bench::median(without), bench::median(check_only));
    bench::print_figure("pace_overhead_checked_pct", bench::median(with), 3);
    return 0;
  });
}
