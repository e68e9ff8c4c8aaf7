// Start-up time and idle memory of the real program under X.
//
// startup_ms: from just before the process is spawned until the main window has
// painted its first frame (the program writes ZENDRI_FIRST_FRAME on standard
// error when ZENDRI_FIRST_FRAME_MARK is set); median of several starts.
// startup_floor_ms: the same for a minimal Qt window holding one label, with the
// program's own toolkit set-up (its icon, the Korean translations of Qt's texts and
// the application styles: style, palette, fonts, style sheet), which any window
// of the program pays for before its first frame (this program started again with
// --floor-window).
// startup_ratio: startup_ms / startup_floor_ms, both measured in this run.
// startup_bare_floor_ms: the minimal window without the program's set-up (Qt's
// defaults), for comparison (--bare-floor-window).
// idle_rss_mb: resident memory of the idle window one second after its first
// frame; median of several starts.
#include <QApplication>
#include <QLabel>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/app_icon.hpp"
#include "app/ui/startup.hpp"
#include "app/ui/theme.hpp"
#include "bench/figures.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int STARTS = 7;

struct Start {
  double startup_ms;
  double rss_mb;
};

double rss_mb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

// Spawns argv with the first-frame mark on, waits for the mark, measures, ends it.
std::optional<Start> start_once(const std::vector<std::string>& args, bool measure_rss) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  env_text.emplace_back("ZENDRI_FIRST_FRAME_MARK=1");
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> arg_text = args;
  std::vector<char*> argv;
  for (auto& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const auto t0 = Clock::now();
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }

  std::string seen;
  std::optional<double> startup;
  const auto deadline = t0 + std::chrono::seconds(20);
  while (!startup && Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find("ZENDRI_FIRST_FRAME") != std::string::npos) {
      startup = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
  }
  double rss = 0.0;
  if (startup && measure_rss) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    rss = rss_mb(pid);
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fds[0]);
  if (!startup) {
    std::fprintf(stderr, "no first frame from %s:\n%s\n", args[0].c_str(), seen.c_str());
    return std::nullopt;
  }
  return Start{*startup, rss};
}

int floor_window(int argc, char** argv, bool program_setup) {
  QApplication app(argc, argv);
  if (program_setup) {
    zendri::ui::_set_app_icon(nullptr);
    zendri::ui::install_korean_translations(app);
    zendri::ui::setup_application_styles(app);
  }
  QLabel label(QStringLiteral("Zendri"));
  zendri::ui::install_first_frame_mark(&label);
  label.resize(300, 100);
  label.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--floor-window") == 0) return floor_window(argc, argv, true);
    if (std::strcmp(argv[i], "--bare-floor-window") == 0) return floor_window(argc, argv, false);
  }
  return zendri::bench::figures_main(argc, argv, {"startup_ms", "startup_floor_ms", "startup_ratio", "startup_bare_floor_ms", "idle_rss_mb"}, [&] {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    fs::path program = self.parent_path().parent_path() / "bin" / "zendri";
    if (const char* given = std::getenv("ZENDRI_BIN")) program = given;
    if (!fs::exists(program)) {
      std::fprintf(stderr, "zendri not found at %s\n", program.c_str());
      return 1;
    }
    std::vector<double> startup, floor, bare, rss;
    // One start first to warm the file cache, not counted.
    (void)start_once({program.string()}, false);
    (void)start_once({self.string(), "--floor-window"}, false);
    for (int i = 0; i < STARTS; ++i) {
      const auto app = start_once({program.string()}, i < 3);
      const auto minimal = start_once({self.string(), "--floor-window"}, false);
      const auto bare_window = start_once({self.string(), "--bare-floor-window"}, false);
      if (!app || !minimal || !bare_window) return 1;
      bare.push_back(bare_window->startup_ms);
      startup.push_back(app->startup_ms);
      floor.push_back(minimal->startup_ms);
      if (i < 3) rss.push_back(app->rss_mb);
    }
    zendri::bench::print_figure("startup_ms", zendri::bench::median(startup));
    zendri::bench::print_figure("startup_floor_ms", zendri::bench::median(floor));
    // Both from this run, side by side: the machine's load cancels out.
    zendri::bench::print_figure("startup_ratio", zendri::bench::median(startup) / zendri::bench::median(floor));
    zendri::bench::print_figure("startup_bare_floor_ms", zendri::bench::median(bare));
    zendri::bench::print_figure("idle_rss_mb", zendri::bench::median(rss));
    return 0;
  });
}
