// The screen check on the real X server.
// - screen_check_ms: one grab of a 48 x 48 patch through the X11 reader and its
//   comparison with a stored patch (median over many).
// - ready_run_ratio: a run with the check on and every column delay 0 against
//   tests/e2e/slow_form.py, a Tk form that is busy for a random 0.3-2 s after each
//   save. The run's waiting time over the form's own busy times: the run's time
//   (from its first action until the form is ready after the last save) less what
//   its actions take by themselves (the same run against the form with no busy
//   time, so the input's fixed pauses), over the sum of the busy times. 1.0 is a
//   run that acts the moment the form is ready; each row's wait beyond that adds.
//   Every row must reach the form exactly, or the program fails.
//   ready_run_ratio_raw is the run's whole time over the busy times alone: with
//   four actions a row, the input's fixed pauses (about 1 s a row) are in it.
// Text reaches the form through xclip (the core has no clipboard of its own on X11).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <sys/wait.h>
#include <csignal>
#include <map>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/automation/screen_check.hpp"
#include "app/platform/screen_pixels.hpp"
#include "bench/figures.hpp"

// After the program's own headers: Xlib's macros (None, Status) would reach them.
#include <X11/Xlib.h>

using namespace zendri;
using automation::PlanEntry;
using Steady = std::chrono::steady_clock;

namespace {

class XclipClipboard : public platform::Clipboard {
 public:
  XclipClipboard() : display_(XOpenDisplay(nullptr)) {}
  ~XclipClipboard() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XclipClipboard(const XclipClipboard&) = delete;
  XclipClipboard& operator=(const XclipClipboard&) = delete;

  std::optional<std::string> set_text(std::string_view text) override {
    if (display_ == nullptr) return "X 디스플레이가 없습니다";
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    const Window before = XGetSelectionOwner(display_, clipboard);
    FILE* pipe = popen("xclip -selection clipboard -i >/dev/null 2>&1", "w");
    if (pipe == nullptr) return "xclip을 실행할 수 없습니다";
    std::fwrite(text.data(), 1, text.size(), pipe);
    if (pclose(pipe) != 0) return "xclip 실패";
    // xclip takes the clipboard only once it has gone to the background: the text
    // is there when the owner has changed.
    for (int i = 0; i < 400; ++i) {
      const Window owner = XGetSelectionOwner(display_, clipboard);
      if (owner != None && owner != before) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return "xclip이 클립보드를 가져가지 않았습니다";
  }

 private:
  Display* display_;
};

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

double seconds_since(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

struct Form {
  pid_t pid = -1;
  std::string dir;
  std::map<std::string, int> pos;

  bool open(const std::string& dir_path, int seed, bool slow) {
    dir = dir_path;
    const std::string script = std::string(ZENDRI_SOURCE_DIR) + "/tests/e2e/slow_form.py";
    pid = fork();
    if (pid == 0) {
      const std::string seed_text = std::to_string(seed);
      if (slow) {
        execlp("python3", "python3", script.c_str(), (dir + "/records.txt").c_str(), (dir + "/form.sh").c_str(), "600",
               "300", seed_text.c_str(), (dir + "/busy.txt").c_str(), static_cast<char*>(nullptr));
      } else {
        setenv("SLOW_FORM_BUSY", "0", 1);
        execlp("python3", "python3", script.c_str(), (dir + "/records.txt").c_str(), (dir + "/form.sh").c_str(), "600",
               "300", seed_text.c_str(), (dir + "/busy.txt").c_str(), static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(dir + "/form.sh");
      if (in) {
        std::string line;
        while (std::getline(in, line)) {
          const auto eq = line.find('=');
          if (eq != std::string::npos) pos[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        }
        if (pos.size() == 6) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void close() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
};

struct RunResult {
  double seconds = 0;    // first action until the form is ready after the last save
  double busy = 0;       // the form's own busy times
  bool exact = false;
};

RunResult run_against_form(platform::ScreenReader& screen, int rows, int seed, bool slow) {
  RunResult out;
  char tmpl[] = "/tmp/zendri-bench-screen-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (dir == nullptr) return out;
  Form form;
  if (!form.open(dir, seed, slow)) {
    std::fprintf(stderr, "bench_screen_check: the form did not open\n");
    form.close();
    return out;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int fx = form.pos["FIELD1_X"], fy = form.pos["FIELD1_Y"];
  const auto rect = automation::patch_rect_around(fx, fy);
  auto ready = screen.grab(rect.x, rect.y, rect.width, rect.height);
  if (!ready) {
    form.close();
    return out;
  }

  auto backend = platform::make_default_backend();
  automation::RealClock clock;
  XclipClipboard clipboard;
  automation::InputController controller(*backend, clock, &clipboard);
  automation::UiQueue queue;
  automation::AutomationEngine engine(queue, nullptr, controller);
  engine.set_screen_reader(&screen);
  // A pastes into the first field once the form is ready, B moves on, C pastes
  // into the second field, D saves.
  std::vector<PlanEntry> plan = {PlanEntry{1, fx, fy, "(셀)복사/붙여넣기", "coord", "A"},
                                 PlanEntry{2, std::nullopt, std::nullopt, "Tab", "input", "B"},
                                 PlanEntry{3, std::nullopt, std::nullopt, "(셀)복사/붙여넣기", "input", "C"},
                                 PlanEntry{4, std::nullopt, std::nullopt, "Enter", "input", "D"}};
  automation::AutomationSettings settings;
  settings.screen_patches[1] = std::make_shared<const common::PixelImage>(*ready);
  settings.delays = {{1, 0.0}, {2, 0.0}, {3, 0.0}, {4, 0.0}};
  automation::RowData data;
  std::string expected;
  for (int r = 1; r <= rows; ++r) {
    data.push_back({r + 1, {"고객" + std::to_string(r), "-", "010-" + std::to_string(1000 + r), "-"}});
    expected += "고객" + std::to_string(r) + "|010-" + std::to_string(1000 + r) + "\n";
  }
  double first_action = 0;
  engine.run_automation(data, plan, true, settings, "", "");
  first_action = engine.automation_start_time;
  // The last save's busy time, until the form is ready again.
  const double bound = clock.now() + 5.0;
  while (clock.now() < bound) {
    auto shown = screen.grab(rect.x, rect.y, rect.width, rect.height);
    if (shown && automation::compare_patch(*ready, *shown).matches) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  out.seconds = clock.now() - first_action;
  std::istringstream busy(read_text(std::string(dir) + "/busy.txt"));
  for (double b = 0; busy >> b;) out.busy += b;
  const std::string got = read_text(std::string(dir) + "/records.txt");
  out.exact = got == expected;
  if (!out.exact) std::fprintf(stderr, "bench_screen_check: rows not exact:\n%s\n", got.c_str());
  form.close();
  std::system((std::string("rm -rf ") + dir).c_str());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"screen_check_ms", "ready_run_ratio", "ready_run_ratio_raw"}, [] {
    auto screen = platform::make_default_screen_reader();
    if (!screen || !screen->grab(0, 0, 1, 1)) {
      std::fprintf(stderr, "bench_screen_check: no X display\n");
      return 1;
    }
    // One grab and compare, as a waiting check does it.
    const auto rect = automation::patch_rect_around(200, 200);
    const auto stored = screen->grab(rect.x, rect.y, rect.width, rect.height);
    std::vector<double> ms;
    for (int i = 0; i < 300; ++i) {
      const auto t = Steady::now();
      const auto shown = screen->grab(rect.x, rect.y, rect.width, rect.height);
      const bool match = shown && automation::compare_patch(*stored, *shown).matches;
      ms.push_back(seconds_since(t) * 1000.0);
      if (!match) return 1;
    }
    bench::print_figure("screen_check_ms", bench::median(ms), 3);

    const char* env = std::getenv("ZENDRI_BENCH_FORM_ROWS");
    const int rows = env != nullptr && *env ? std::atoi(env) : 12;
    const RunResult quick = run_against_form(*screen, rows, 7, false);
    const RunResult slow = run_against_form(*screen, rows, 7, true);
    if (!quick.exact || !slow.exact || slow.busy <= 0) {
      std::fprintf(stderr, "bench_screen_check: a run did not enter every row exactly\n");
      return 1;
    }
    std::fprintf(stderr, "bench_screen_check: %d rows, run %.2f s, busy %.2f s, actions alone %.2f s\n", rows,
                 slow.seconds, slow.busy, quick.seconds);
    bench::print_figure("ready_run_ratio", (slow.seconds - quick.seconds) / slow.busy, 3);
    bench::print_figure("ready_run_ratio_raw", slow.seconds / slow.busy, 3);
    return 0;
  });
}
