// Stop latency and pace of a run on the real clock with the recording backend.
//   stop_latency_ms_p50/p99/max: from a stop request (flag + release, as the
//     window does it) at a random moment of the action phase to the end of the
//     run (its last message put, input released).
//   pace_overhead_pct: wall time of a 200-action, zero-delay action phase over the
//     sum of its fixed pauses, minus 100 %; the engine set up as the window sets
//     it up (row outcome reports, the pause key, the focus guard and the run
//     journal on).
//   pace_overhead_rows_pct: the same 200 actions spread over 50 rows (two Tabs, a
//     Ctrl+V and a click each), so that every row's reports and marks count.
//   ZENDRI_BENCH_PLAIN_ENGINE=1 measures both without the window's additions, for
//   comparison.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <random>
#include <thread>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/automation/run_journal.hpp"
#include "app/platform/fake_input.hpp"
#include "bench/figures.hpp"

using namespace zendri;
using automation::AutomationSettings;
using automation::PlanEntry;
using Steady = std::chrono::steady_clock;

namespace {

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

struct Rig {
  automation::RealClock clock;
  platform::FakeInput input;
  platform::FakeClipboard clipboard;
  automation::InputController controller{input, clock, &clipboard};
  automation::UiQueue queue;
  automation::AutomationEngine engine{queue, nullptr, controller};

  std::filesystem::path journal_dir;
  ~Rig() {
    if (!journal_dir.empty()) std::filesystem::remove_all(journal_dir);
  }

  // As the window configures its engine, the focus guard of its edit lock
  // included (the focus is elsewhere: nothing to hand back), and the run journal
  // on the disk of the temporary folder.
  void window_setup() {
    static int count = 0;
    journal_dir = std::filesystem::temp_directory_path() /
                  ("zendri-bench-journal-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
    std::filesystem::create_directories(journal_dir);
    auto journal = std::make_shared<automation::RunJournal>(journal_dir / "run.journal");
    journal->begin({}, true);
    engine.run_recorder = journal;
    engine.report_row_outcomes = true;
    engine.pause_key = automation::DEFAULT_PAUSE_KEY;
    engine.pause_key_name = automation::DEFAULT_PAUSE_KEY_NAME;
    engine.set_focus_guard({{0x10}, 0x20});
    input.set_focused_window(0x20);  // checked before every input-mode action
  }
};

// Clicks, key strokes, cell pastes and 0.5 s delays over ten rows.
void mixed_plan(std::vector<PlanEntry>& plan, AutomationSettings& s, automation::RowData& rows) {
  plan = {PlanEntry{1, 100, 200, "(셀)복사/붙여넣기", "coord", "A"}, PlanEntry{2, std::nullopt, std::nullopt, "Tab", "input", "B"},
          PlanEntry{3, 300, 400, "클릭", "coord", "C"}, PlanEntry{4, std::nullopt, std::nullopt, "(+)Shift", "input", "D"},
          PlanEntry{5, std::nullopt, std::nullopt, "↓", "input", "E"}, PlanEntry{6, std::nullopt, std::nullopt, "(-)Shift", "input", "F"}};
  s.delays = {{1, 0.5}, {2, 0.0}, {3, 0.5}, {4, 0.0}, {5, 0.5}, {6, 0.0}};
  rows.clear();
  for (int r = 2; r < 12; ++r) rows.push_back({r, {"값 " + std::to_string(r)}});
}

std::vector<double> stop_latencies(int samples) {
  std::vector<PlanEntry> plan;
  AutomationSettings settings;
  automation::RowData rows;
  mixed_plan(plan, settings, rows);
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> moment(3.0, 5.5);  // after the 3 s lead-in
  std::vector<double> out;
  const int batch = 25;
  for (int done = 0; done < samples;) {
    const int n = std::min(batch, samples - done);
    std::vector<std::unique_ptr<Rig>> rigs;
    std::vector<Steady::time_point> requested(n), ended(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) rigs.push_back(std::make_unique<Rig>());
    const auto start = Steady::now();
    for (int i = 0; i < n; ++i) {
      Rig& rig = *rigs[i];
      threads.emplace_back([&, i] {
        rig.engine.run_automation(rows, plan, true, settings, "", "");
        ended[i] = Steady::now();
      });
      const double at = moment(rng);
      threads.emplace_back([&, i, at] {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(at)));
        requested[i] = Steady::now();
        rig.engine.set_automation_stop_requested(true);
        rig.controller.release_all_inputs();
      });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < n; ++i) {
      out.push_back(std::chrono::duration<double, std::milli>(ended[i] - requested[i]).count());
    }
    done += n;
  }
  return out;
}

// 100 key strokes (0.15 s), 50 Ctrl+V (0.15 s), 50 clicks (0.25 s), no delays:
// in one row, or in `rows` rows.
double pace_overhead_pct(int rows) {
  Rig rig;
  if (std::getenv("ZENDRI_BENCH_PLAIN_ENGINE") == nullptr) rig.window_setup();
  std::vector<PlanEntry> plan = {PlanEntry{1, std::nullopt, std::nullopt, "Tab", "input", "A"},
                                 PlanEntry{2, std::nullopt, std::nullopt, "붙여넣기", "input", "B"},
                                 PlanEntry{3, 10, 10, "클릭", "coord", "C"}};
  AutomationSettings s;
  s.repeat_mode = {{1, true}, {2, true}, {3, true}};
  s.repeat_count = {{1, 100 / rows}, {2, 50 / rows}, {3, 50 / rows}};
  s.delays = {{1, 0.0}, {2, 0.0}, {3, 0.0}};
  const double fixed = 100 * 0.15 + 50 * 0.15 + 50 * 0.25;
  automation::RowData data;
  for (int r = 0; r < rows; ++r) data.push_back({r + 2, {}});
  rig.engine.run_automation(data, plan, false, s, "", "");
  const double action_phase = rig.clock.now() - rig.engine.automation_start_time;
  return (action_phase / fixed - 1.0) * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(
      argc, argv,
      {"stop_latency_ms_p50", "stop_latency_ms_p99", "stop_latency_ms_max", "pace_overhead_pct",
       "pace_overhead_rows_pct"},
      [] {
        const auto lat = stop_latencies(env_int("ZENDRI_BENCH_STOP_SAMPLES", 300));
        bench::print_figure("stop_latency_ms_p50", bench::percentile(lat, 50));
        bench::print_figure("stop_latency_ms_p99", bench::percentile(lat, 99));
        bench::print_figure("stop_latency_ms_max", *std::max_element(lat.begin(), lat.end()));
        std::vector<double> pace;
        for (int i = 0; i < env_int("ZENDRI_BENCH_PACE_RUNS", 3); ++i) pace.push_back(pace_overhead_pct(1));
        bench::print_figure("pace_overhead_pct", bench::median(pace), 3);
        std::vector<double> pace_rows;
        for (int i = 0; i < env_int("ZENDRI_BENCH_PACE_RUNS", 3); ++i) pace_rows.push_back(pace_overhead_pct(50));
        bench::print_figure("pace_overhead_rows_pct", bench::median(pace_rows), 3);
        return 0;
      });
}
