// Rows into real third-party programs at both paces: the X11 input backend, the
// run's own clipboard and the engine on the real clock under the bench's X server
// (no window manager), every delay 0.
//   Gnumeric: three pastes into the cells of a row, Tab between them, then Home
//     and ↓ to the next row's first cell (input mode: no clicks). A row's time runs
//     from one Home to the next.
//   Chromium: a web form (tests/e2e/web_record_form.py) in an app window: three
//     click-and-paste columns and a click on save, as the Tk form of
//     bench_paste_pace. A row's time runs from one save click to the next.
//   wine_notepad (only when ZENDRI_BENCH_TARGETS names it; needs a Wine prefix in
//     WINEPREFIX): Wine's notepad through Wine's bridge of the X clipboard, a paste
//     (input mode) and Enter a row; figures named wine_notepad_x11.
// Figures, for NAME gnumeric and chromium:
//   fast_row_ms_NAME, standard_row_ms_NAME: median time per row at 빠르게 / 표준.
//   paste_confirm_ms_NAME: median time from a paste's Ctrl+V to the program's
//     read of the clipboard, at 빠르게.
// Every record is checked: exact, in order, none merged or lost (Gnumeric's cells
// copied out as text at the end, the web form's saved lines); a wrong record fails
// the program. ZENDRI_BENCH_TARGET_FAST_ROWS / ZENDRI_BENCH_TARGET_STANDARD_ROWS
// set the rows (40 / 8); ZENDRI_BENCH_TARGETS picks the targets ("gnumeric
// chromium"). A program that is not installed is left out with a line on stderr.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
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
using automation::PlanEntry;
using bench::read_lines;
using bench::read_positions;
using bench::TimedBackend;
using bench::TimedClipboard;
namespace fs = std::filesystem;

namespace {

std::string shell_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool installed(const std::string& program) {
  return !shell_output("command -v " + program + " 2>/dev/null").empty();
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void end_process(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// The first visible window named by `pattern` within `seconds`, as xdotool gives it.
std::string wait_window(const std::string& pattern, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    std::string id = shell_output("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (!id.empty()) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One target: how a row is entered, and what it holds after the runs.
struct Target {
  std::string name;
  std::vector<PlanEntry> plan;
  int mark_x = -1, mark_y = -1;  // the row's mark: the pointer sent here
  uint8_t mark_key = 0;          // or this key going down
  // The row's cells for record `k`, and the record as the target keeps it.
  std::function<std::vector<std::string>(const std::string& k)> cells;
  std::function<std::string(const std::string& k)> record;
  // Every record the target holds, in order (after the runs).
  std::function<std::vector<std::string>()> records;
  // Made ready for a run (the focus where the first row starts).
  std::function<void()> prepare = [] {};
};

struct RunResult {
  std::vector<double> row_ms;
  std::vector<double> confirms;
  bool ok = true;
};

RunResult run_rows(const Target& t, platform::InputBackend& real, platform::Clipboard& clip, automation::RunPace pace,
                   int first, int rows) {
  TimedBackend backend(real, t.mark_x, t.mark_y, t.mark_key);
  TimedClipboard clipboard(clip);
  automation::RealClock clock;
  automation::InputController controller(backend, clock, &clipboard);
  automation::UiQueue queue;
  automation::AutomationEngine engine(queue, nullptr, controller);
  automation::AutomationSettings s;
  for (const auto& e : t.plan) s.delays[e.col] = 0.0;
  s.pace = pace;
  automation::RowData data;
  for (int i = first; i < first + rows; ++i) data.push_back({i + 1, t.cells(std::to_string(i))});
  t.prepare();
  // A failed row pauses the run: the bench ends it there (the failure is reported).
  std::atomic<bool> ran{true};
  std::thread watch([&] {
    while (ran.load()) {
      if (engine.paused()) engine.set_automation_stop_requested(true);
      pause_ms(20);
    }
  });
  engine.run_automation(data, t.plan, true, s, "", "");
  ran = false;
  watch.join();
  RunResult result;
  int shown = 0;
  while (auto m = queue.try_get()) {
    const auto* text = std::get_if<std::string>(&m->payload);
    if (m->kind == "debug" && text != nullptr && text->find(" 오류: ") != std::string::npos) {
      result.ok = false;
      if (shown++ < 5) std::fprintf(stderr, "%s %s: %s\n", t.name.c_str(), automation::pace_name(pace), text->c_str());
    }
  }
  result.row_ms = backend.row_ms();
  result.confirms = clipboard.confirms;
  return result;
}

bool check_records(const Target& t, int rows) {
  std::vector<std::string> expected;
  for (int i = 1; i <= rows; ++i) expected.push_back(t.record(std::to_string(i)));
  const std::vector<std::string> got = t.records();
  if (got == expected) return true;
  std::fprintf(stderr, "%s: %zu records, %zu expected\n", t.name.c_str(), got.size(), expected.size());
  int shown = 0;
  for (size_t i = 0; i < std::max(got.size(), expected.size()) && shown < 10; ++i) {
    const std::string g = i < got.size() ? got[i] : "(none)";
    const std::string e = i < expected.size() ? expected[i] : "(none)";
    if (g != e) {
      std::fprintf(stderr, "  %zu: got '%s' expected '%s'\n", i + 1, g.c_str(), e.c_str());
      ++shown;
    }
  }
  return false;
}

// Both paces into one target; prints its figures.
bool measure(const Target& t, platform::InputBackend& real, platform::Clipboard& clip) {
  const int fast_rows = bench::env_int("ZENDRI_BENCH_TARGET_FAST_ROWS", 40);
  const int standard_rows = bench::env_int("ZENDRI_BENCH_TARGET_STANDARD_ROWS", 8);
  const RunResult fast = run_rows(t, real, clip, automation::RunPace::fast, 1, fast_rows);
  const RunResult standard = run_rows(t, real, clip, automation::RunPace::standard, fast_rows + 1, standard_rows);
  pause_ms(500);  // the last record saved
  const bool exact = check_records(t, fast_rows + standard_rows);
  if (!fast.ok || !standard.ok || !exact) return false;
  bench::print_figure("fast_row_ms_" + t.name, bench::median(fast.row_ms), 1);
  bench::print_figure("standard_row_ms_" + t.name, bench::median(standard.row_ms), 1);
  bench::print_figure("paste_confirm_ms_" + t.name, bench::median(fast.confirms), 2);
  std::fprintf(stderr, "%s: %d + %d records exact; fast p90 %.1f ms, max %.1f ms\n", t.name.c_str(), fast_rows,
               standard_rows, bench::percentile(fast.row_ms, 90), bench::percentile(fast.row_ms, 100));
  return true;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

int bench_gnumeric(platform::InputBackend& real, platform::Clipboard& clip, const fs::path& dir) {
  const fs::path home = dir / "gnumeric-home";
  fs::create_directories(home);
  const pid_t pid = spawn({"gnumeric", "--no-splash", "--geometry=900x600+0+0"},
                          {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                           "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1"});
  int status = 0;
  if (wait_window("Gnumeric$", 60).empty()) {
    std::fprintf(stderr, "bench_paste_targets: Gnumeric did not show\n");
    status = 1;
  } else {
    pause_ms(1500);
    // The sheet's first cell gets the focus; the pointer stays over the sheet (no
    // window manager: the focus follows it).
    shell_output("xdotool mousemove 400 350 click 1 2>/dev/null; sleep 0.3; xdotool key ctrl+Home 2>/dev/null");
    pause_ms(300);
    const auto input = [](int col, const char* event, const char* label) {
      return PlanEntry{col, std::nullopt, std::nullopt, event, "input", label};
    };
    Target t;
    t.name = "gnumeric";
    t.plan = {input(1, "(셀)복사/붙여넣기", "A"), input(2, "Tab", "B"), input(3, "(셀)복사/붙여넣기", "C"),
              input(4, "Tab", "D"), input(5, "(셀)복사/붙여넣기", "E"), input(6, "Home", "F"),
              input(7, "↓", "G")};
    t.mark_key = platform::vk::HOME;
    t.cells = [](const std::string& k) {
      return std::vector<std::string>{"고객 " + k, "", "전화 010-" + k, "", "메모 " + k + " 끝", "", ""};
    };
    t.record = [](const std::string& k) { return "고객 " + k + "\t전화 010-" + k + "\t메모 " + k + " 끝"; };
    t.records = [] {
      // The filled cells, copied out as tab-separated text.
      shell_output("xdotool mousemove 400 350 2>/dev/null; xdotool key ctrl+Home shift+ctrl+End ctrl+c 2>/dev/null");
      pause_ms(500);
      return split_lines(shell_output("timeout 10 xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null"));
    };
    if (!measure(t, real, clip)) status = 1;
  }
  end_process(pid);
  return status;
}

int bench_chromium(platform::InputBackend& real, platform::Clipboard& clip, const fs::path& dir) {
  const std::string records = (dir / "web-records.txt").string();
  const std::string url_file = (dir / "url").string();
  const std::string positions = (dir / "web-positions.sh").string();
  const std::string script = std::string(ZENDRI_SOURCE_DIR) + "/tests/e2e/web_record_form.py";
  const pid_t server = spawn({"python3", script, records, url_file, positions});
  for (int i = 0; i < 100 && !fs::exists(url_file); ++i) pause_ms(50);
  std::string url = read_lines(url_file).empty() ? "" : read_lines(url_file).front();
  pid_t browser = 0;
  int status = 0;
  if (url.empty()) {
    std::fprintf(stderr, "bench_paste_targets: the web form's server did not start\n");
    status = 1;
  } else {
    browser = spawn({"chromium", "--no-sandbox", "--test-type", "--user-data-dir=" + (dir / "browser").string(),
                     "--no-first-run", "--no-default-browser-check", "--disable-gpu", "--password-store=basic",
                     "--app=" + url, "--window-position=1000,100", "--window-size=320,300"});
    if (wait_window("^WebRecordForm$", 60).empty()) {
      std::fprintf(stderr, "bench_paste_targets: the browser did not show the form\n");
      status = 1;
    } else {
      for (int i = 0; i < 40 && !fs::exists(positions); ++i) {
        shell_output("xdotool mousemove " + std::to_string(1100 + i % 2) + " 250 2>/dev/null");
        pause_ms(250);
      }
      const auto at = read_positions(positions);
      if (at.size() < 8) {
        std::fprintf(stderr, "bench_paste_targets: the web form did not tell where it is\n");
        status = 1;
      } else {
        const auto paste = [&](int col, const char* label, int n) {
          const std::string f = "FIELD" + std::to_string(n);
          return PlanEntry{col, at.at(f + "_X"), at.at(f + "_Y"), "(셀)복사/붙여넣기", "coord", label};
        };
        Target t;
        t.name = "chromium";
        t.plan = {paste(1, "A", 1), paste(2, "B", 2), paste(3, "C", 3),
                  PlanEntry{4, at.at("SAVE_X"), at.at("SAVE_Y"), "클릭", "coord", "D"}};
        t.mark_x = at.at("SAVE_X");
        t.mark_y = at.at("SAVE_Y");
        t.cells = [](const std::string& k) {
          return std::vector<std::string>{"이름 " + k, "010-" + k, "메모 " + k + " 끝", ""};
        };
        t.record = [](const std::string& k) { return "이름 " + k + "|010-" + k + "|메모 " + k + " 끝"; };
        t.records = [records] { return read_lines(records); };
        if (!measure(t, real, clip)) status = 1;
      }
    }
  }
  end_process(browser);
  end_process(server);
  return status;
}

// Wine's notepad through Wine's bridge of the X clipboard (the Linux program into
// a Windows program): column A pastes the row's text (input mode), B presses
// Enter. Needs a Wine prefix in WINEPREFIX.
int bench_wine_notepad(platform::InputBackend& real, platform::Clipboard& clip) {
  const pid_t pid = spawn({"/usr/lib/wine/wine64", "notepad"});
  int status = 0;
  const std::string pad = wait_window("메모장|Notepad", 60);
  if (pad.empty()) {
    std::fprintf(stderr, "bench_paste_targets: notepad did not show\n");
    status = 1;
  } else {
    shell_output("xdotool windowmove " + pad + " 100 50 windowsize " + pad + " 900 900 2>/dev/null");
    pause_ms(1000);
    const std::string click = "xdotool mousemove 500 500 click 1 2>/dev/null; sleep 0.3";
    const auto input = [](int col, const char* event, const char* label) {
      return PlanEntry{col, std::nullopt, std::nullopt, event, "input", label};
    };
    Target t;
    t.name = "wine_notepad_x11";
    t.plan = {input(1, "(셀)복사/붙여넣기", "A"), input(2, "Enter", "B")};
    t.mark_key = platform::vk::RETURN;
    t.cells = [](const std::string& k) { return std::vector<std::string>{"고객 " + k + " 메모 끝", ""}; };
    t.record = [](const std::string& k) { return "고객 " + k + " 메모 끝"; };
    t.records = [click] {
      shell_output(click + "; xdotool key ctrl+a ctrl+c 2>/dev/null");
      pause_ms(500);
      std::vector<std::string> lines =
          split_lines(shell_output("timeout 10 xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null"));
      if (!lines.empty() && lines.back().empty()) lines.pop_back();
      return lines;
    };
    t.prepare = [click] { shell_output(click + "; xdotool key ctrl+End 2>/dev/null"); };
    if (!measure(t, real, clip)) status = 1;
  }
  end_process(pid);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> names = {"fast_row_ms_gnumeric",  "standard_row_ms_gnumeric",
                                          "paste_confirm_ms_gnumeric", "fast_row_ms_chromium",
                                          "standard_row_ms_chromium", "paste_confirm_ms_chromium"};
  return bench::figures_main(argc, argv, names, [] {
    auto real = platform::make_default_backend();
    auto clip = platform::make_run_clipboard();
    if (!real || !clip) {
      std::fprintf(stderr, "bench_paste_targets: no X display\n");
      return 1;
    }
    const char* chosen = std::getenv("ZENDRI_BENCH_TARGETS");
    const std::string targets = chosen != nullptr && *chosen != '\0' ? chosen : "gnumeric chromium";
    const fs::path dir = fs::temp_directory_path() / ("zendri-bench-targets-" + std::to_string(getpid()));
    fs::create_directories(dir);
    int status = 0;
    if (targets.find("gnumeric") != std::string::npos) {
      if (!installed("gnumeric")) {
        std::fprintf(stderr, "bench_paste_targets: gnumeric is not installed\n");
      } else {
        status |= bench_gnumeric(*real, *clip, dir);
      }
    }
    if (targets.find("chromium") != std::string::npos) {
      if (!installed("chromium")) {
        std::fprintf(stderr, "bench_paste_targets: chromium is not installed\n");
      } else {
        status |= bench_chromium(*real, *clip, dir);
      }
    }
    if (targets.find("wine_notepad") != std::string::npos) status |= bench_wine_notepad(*real, *clip);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return status;
  });
}
