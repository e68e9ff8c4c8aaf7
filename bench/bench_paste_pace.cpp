// Rows into a real form at both paces: the X11 input backend, the run's own
// clipboard and the engine on the real clock, typing into the Tk record form of
// the end-to-end tests under the bench's X server, every delay 0.
//   fast_row_ms: median time per row (three click-and-paste columns and a click on
//     save) at the pace 빠르게, from one save click to the next.
//   standard_row_ms: the same at the pace 표준, from the same run of the program.
//   paste_confirm_ms: median time from a paste's Ctrl+V to the form's read of the
//     clipboard (the form's own speed), at 빠르게.
// Every record the form saved is checked: exact, in order, none merged; a wrong
// record fails the program. ZENDRI_BENCH_FAST_ROWS / ZENDRI_BENCH_STANDARD_ROWS
// set the row counts (40 / 8).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/platform/clipboard.hpp"
#include "app/platform/input_backend.hpp"
#include "bench/figures.hpp"
#include "bench/paste_timing.hpp"

using namespace zendri;
using bench::read_lines;
using bench::read_positions;
using bench::TimedBackend;
using bench::TimedClipboard;

namespace {

struct Form {
  pid_t pid = 0;
  std::string records;
  std::map<std::string, int> at;
};

Form start_form(const std::filesystem::path& dir) {
  Form form;
  form.records = (dir / "records.txt").string();
  const std::string positions = (dir / "positions.sh").string();
  const std::string script = std::string(ZENDRI_SOURCE_DIR) + "/tests/e2e/record_form.py";
  form.pid = fork();
  if (form.pid == 0) {
    execlp("python3", "python3", script.c_str(), form.records.c_str(), positions.c_str(), "200", "150",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 200 && !std::filesystem::exists(positions); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  form.at = read_positions(positions);
  return form;
}

// One run of `rows` rows at `pace`; returns the per-row times, or nothing when a
// record came out wrong.
std::optional<std::vector<double>> run_rows(const Form& form, platform::InputBackend& real, platform::Clipboard& clip,
                                            automation::RunPace pace, int rows, int first, std::vector<double>* confirms) {
  using automation::PlanEntry;
  TimedBackend backend(real, form.at.at("SAVE_X"), form.at.at("SAVE_Y"));
  TimedClipboard clipboard(clip);
  automation::RealClock clock;
  automation::InputController controller(backend, clock, &clipboard);
  automation::UiQueue queue;
  automation::AutomationEngine engine(queue, nullptr, controller);
  const std::vector<PlanEntry> plan = {
      PlanEntry{1, form.at.at("FIELD1_X"), form.at.at("FIELD1_Y"), "(셀)복사/붙여넣기", "coord", "A"},
      PlanEntry{2, form.at.at("FIELD2_X"), form.at.at("FIELD2_Y"), "(셀)복사/붙여넣기", "coord", "B"},
      PlanEntry{3, form.at.at("FIELD3_X"), form.at.at("FIELD3_Y"), "(셀)복사/붙여넣기", "coord", "C"},
      PlanEntry{4, form.at.at("SAVE_X"), form.at.at("SAVE_Y"), "클릭", "coord", "D"}};
  automation::AutomationSettings s;
  for (int c = 1; c <= 4; ++c) s.delays[c] = 0.0;
  s.pace = pace;
  automation::RowData data;
  std::vector<std::string> expected;
  for (int i = first; i < first + rows; ++i) {
    const std::string k = std::to_string(i);
    data.push_back({i + 1, {"이름 " + k, "010-" + k, "메모 " + k + " 끝", ""}});
    expected.push_back("이름 " + k + "|010-" + k + "|메모 " + k + " 끝");
  }
  const size_t before = read_lines(form.records).size();
  engine.run_automation(data, plan, true, s, "", "");
  int shown = 0;
  while (auto m = queue.try_get()) {
    const auto* text = std::get_if<std::string>(&m->payload);
    if (m->kind == "debug" && text != nullptr && text->find(" 오류: ") != std::string::npos && shown++ < 5) {
      std::fprintf(stderr, "%s\n", text->c_str());
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last save written
  const std::vector<std::string> lines = read_lines(form.records);
  const std::vector<std::string> got(lines.begin() + static_cast<long>(std::min(before, lines.size())), lines.end());
  if (got != expected) {
    std::fprintf(stderr, "%s: %zu records, %zu expected\n", automation::pace_name(pace), got.size(), expected.size());
    for (size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
      const std::string g = i < got.size() ? got[i] : "(none)";
      const std::string e = i < expected.size() ? expected[i] : "(none)";
      if (g != e) std::fprintf(stderr, "  %zu: got '%s' expected '%s'\n", i, g.c_str(), e.c_str());
    }
    return std::nullopt;
  }
  std::vector<double> per_row = backend.row_ms();
  if (confirms != nullptr) confirms->insert(confirms->end(), clipboard.confirms.begin(), clipboard.confirms.end());
  return per_row;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"fast_row_ms", "standard_row_ms", "paste_confirm_ms"}, [] {
    auto real = platform::make_default_backend();
    auto clip = platform::make_run_clipboard();
    if (!real || !clip) {
      std::fprintf(stderr, "bench_paste_pace: no X display\n");
      return 1;
    }
    const auto dir = std::filesystem::temp_directory_path() / ("zendri-bench-pace-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const Form form = start_form(dir);
    int status = 0;
    if (form.at.size() < 8) {
      std::fprintf(stderr, "bench_paste_pace: the form did not show\n");
      status = 1;
    } else {
      std::vector<double> confirms;
      const int fast_rows = bench::env_int("ZENDRI_BENCH_FAST_ROWS", 40);
      const auto fast = run_rows(form, *real, *clip, automation::RunPace::fast, fast_rows, 1, &confirms);
      const auto standard = run_rows(form, *real, *clip, automation::RunPace::standard,
                                     bench::env_int("ZENDRI_BENCH_STANDARD_ROWS", 8), fast_rows + 1, nullptr);
      if (!fast || !standard) {
        status = 1;
      } else {
        bench::print_figure("fast_row_ms", bench::median(*fast), 1);
        bench::print_figure("standard_row_ms", bench::median(*standard), 1);
        bench::print_figure("paste_confirm_ms", bench::median(confirms), 2);
      }
    }
    kill(form.pid, SIGTERM);
    waitpid(form.pid, nullptr, 0);
    std::filesystem::remove_all(dir);
    return status;
  });
}
