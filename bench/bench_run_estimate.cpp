// The run's time estimate against the real run: the X11 input backend, the run's
// own clipboard and the engine on the real clock, typing the bench form's rows
// (three click-and-paste columns and a click on save) into the Tk record form of
// the end-to-end tests, at the pace 표준, every column's delay 0 and then 1.0.
//   estimate_error_pct: |estimate - real time| / real time in %, the worse of the
//     two delays; the estimate is the one the run shows before it starts ("예상"),
//     the real time the whole run from its start to its end (the lead-in included).
//   remaining_error_pct: the worst |"남음" - the time the run really still took|
//     over every progress text from 10 % on, in % of the run's real time.
//   remaining_rise_s: the largest rise of "남음" from one progress text to the
//     next in either run (whole seconds as shown); 0 in a steady run.
//   estimate_error_fast_pct: estimate_error_pct of the same rows at the pace
//     빠르게, delay 0, with the estimate of an engine that has run once before (the
//     platform's cost per action it measured then is part of it).
// Every record the form saved is checked: exact and in order; a wrong record fails
// the program. ZENDRI_BENCH_ESTIMATE_ROWS_0 / _1 set the row counts (12 / 4).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/platform/clipboard.hpp"
#include "app/platform/input_backend.hpp"
#include "bench/figures.hpp"

using namespace zendri;
using Steady = std::chrono::steady_clock;

namespace {

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

double seconds_since(Steady::time_point t0, Steady::time_point t1) {
  return std::chrono::duration<double>(t1 - t0).count();
}

std::map<std::string, int> read_positions(const std::string& path) {
  std::map<std::string, int> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  return out;
}

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// "남음: 3:05" or "남음: 59초" in seconds.
std::optional<double> remaining_of(const std::string& text) {
  const std::string mark = "남음: ";
  const auto at = text.find(mark);
  if (at == std::string::npos) return std::nullopt;
  const std::string rest = text.substr(at + mark.size());
  const auto colon = rest.find(':');
  if (colon != std::string::npos) return std::atof(rest.c_str()) * 60.0 + std::atof(rest.c_str() + colon + 1);
  return std::atof(rest.c_str());
}

struct Outcome {
  double estimate = 0, real = 0;
  double worst_remaining_error_pct = 0;
  double largest_rise = 0;
};

struct Engine {
  automation::RealClock clock;
  automation::InputController controller;
  automation::UiQueue queue;
  automation::AutomationEngine engine;
  Engine(platform::InputBackend& backend, platform::Clipboard& clipboard)
      : controller(backend, clock, &clipboard), engine(queue, nullptr, controller) {}
};

std::optional<Outcome> run_rows(const std::map<std::string, int>& at, const std::string& records, Engine& bundle,
                                automation::RunPace pace, double delay, int rows, int first) {
  using automation::PlanEntry;
  automation::UiQueue& queue = bundle.queue;
  automation::AutomationEngine& engine = bundle.engine;
  const std::vector<PlanEntry> plan = {
      PlanEntry{1, at.at("FIELD1_X"), at.at("FIELD1_Y"), "(셀)복사/붙여넣기", "coord", "A"},
      PlanEntry{2, at.at("FIELD2_X"), at.at("FIELD2_Y"), "(셀)복사/붙여넣기", "coord", "B"},
      PlanEntry{3, at.at("FIELD3_X"), at.at("FIELD3_Y"), "(셀)복사/붙여넣기", "coord", "C"},
      PlanEntry{4, at.at("SAVE_X"), at.at("SAVE_Y"), "클릭", "coord", "D"}};
  automation::AutomationSettings s;
  for (int c = 1; c <= 4; ++c) s.delays[c] = delay;
  s.pace = pace;
  automation::RowData data;
  std::vector<std::string> expected;
  for (int i = first; i < first + rows; ++i) {
    const std::string k = std::to_string(i);
    data.push_back({i + 1, {"이름 " + k, "010-" + k, "메모 " + k + " 끝", ""}});
    expected.push_back("이름 " + k + "|010-" + k + "|메모 " + k + " 끝");
  }
  const size_t before = read_lines(records).size();

  // The progress texts as the window would see them, with the time they came.
  std::vector<std::pair<Steady::time_point, std::string>> progress;
  const Steady::time_point t0 = Steady::now();
  std::thread worker([&] { engine.run_automation(data, plan, true, s, "", ""); });
  bool ended = false;
  int errors_shown = 0;
  while (!ended) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    while (auto m = queue.try_get()) {
      const auto* text = std::get_if<std::string>(&m->payload);
      if (m->kind == "progress") progress.emplace_back(Steady::now(), std::get<automation::ProgressPayload>(m->payload).text);
      if (m->kind == "buttons_state" && !std::get<bool>(m->payload)) ended = true;
      if (m->kind == "debug" && text != nullptr && text->find(" 오류: ") != std::string::npos && errors_shown++ < 5) {
        std::fprintf(stderr, "%s\n", text->c_str());
      }
    }
  }
  worker.join();
  const Steady::time_point t1 = Steady::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last save written
  const std::vector<std::string> lines = read_lines(records);
  const std::vector<std::string> got(lines.begin() + static_cast<long>(std::min(before, lines.size())), lines.end());
  if (got != expected) {
    std::fprintf(stderr, "delay %.1f: %zu records, %zu expected\n", delay, got.size(), expected.size());
    return std::nullopt;
  }

  Outcome out;
  out.estimate = engine.total_estimated_seconds;
  out.real = seconds_since(t0, t1);
  std::optional<double> last;
  for (const auto& [when, text] : progress) {
    const auto remaining = remaining_of(text);
    if (!remaining) continue;
    if (last && *remaining > *last) out.largest_rise = std::max(out.largest_rise, *remaining - *last);
    last = remaining;
    if (std::atoi(text.c_str()) >= 10) {
      const double truly = seconds_since(when, t1);
      out.worst_remaining_error_pct = std::max(out.worst_remaining_error_pct, std::abs(*remaining - truly) / out.real * 100.0);
    }
  }
  std::fprintf(stderr, "%s, delay %.1f, %d rows: estimate %.2f s, real %.2f s (%+.1f %%), worst remaining error %.1f %%, largest rise %.0f s\n",
               automation::pace_name(pace), delay, rows, out.estimate, out.real, (out.estimate - out.real) / out.real * 100.0,
               out.worst_remaining_error_pct, out.largest_rise);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"estimate_error_pct", "remaining_error_pct", "remaining_rise_s", "estimate_error_fast_pct"}, [] {
    auto backend = platform::make_default_backend();
    auto clipboard = platform::make_run_clipboard();
    if (!backend || !clipboard) {
      std::fprintf(stderr, "bench_run_estimate: no X display\n");
      return 1;
    }
    const auto dir = std::filesystem::temp_directory_path() / ("zendri-bench-estimate-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string records = (dir / "records.txt").string();
    const std::string positions = (dir / "positions.sh").string();
    const std::string script = std::string(ZENDRI_SOURCE_DIR) + "/tests/e2e/record_form.py";
    const pid_t form = fork();
    if (form == 0) {
      execlp("python3", "python3", script.c_str(), records.c_str(), positions.c_str(), "200", "150",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && !std::filesystem::exists(positions); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto at = read_positions(positions);
    int status = 0;
    if (at.size() < 8) {
      std::fprintf(stderr, "bench_run_estimate: the form did not show\n");
      status = 1;
    } else {
      const int rows0 = env_int("ZENDRI_BENCH_ESTIMATE_ROWS_0", 12);
      const int rows1 = env_int("ZENDRI_BENCH_ESTIMATE_ROWS_1", 4);
      using automation::RunPace;
      Engine first(*backend, *clipboard), second(*backend, *clipboard), fast(*backend, *clipboard);
      const auto quick = run_rows(at, records, first, RunPace::standard, 0.0, rows0, 1);
      const auto slow = run_rows(at, records, second, RunPace::standard, 1.0, rows1, rows0 + 1);
      const auto fast_first = run_rows(at, records, fast, RunPace::fast, 0.0, rows0, rows0 + rows1 + 1);
      const auto fast_again = run_rows(at, records, fast, RunPace::fast, 0.0, rows0, 2 * rows0 + rows1 + 1);
      if (!quick || !slow || !fast_first || !fast_again) {
        status = 1;
      } else {
        const auto error = [](const Outcome& o) { return std::abs(o.estimate - o.real) / o.real * 100.0; };
        bench::print_figure("estimate_error_pct", std::max(error(*quick), error(*slow)), 1);
        bench::print_figure("remaining_error_pct",
                            std::max(quick->worst_remaining_error_pct, slow->worst_remaining_error_pct), 1);
        bench::print_figure("remaining_rise_s", std::max(quick->largest_rise, slow->largest_rise), 0);
        bench::print_figure("estimate_error_fast_pct", error(*fast_again), 1);
      }
    }
    kill(form, SIGTERM);
    waitpid(form, nullptr, 0);
    std::filesystem::remove_all(dir);
    return status;
  });
}
