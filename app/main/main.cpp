// The program's entry point: DPI awareness, the toolkit, the main window and the
// event loop.
//
// DPI: on Windows the process declares itself per-monitor DPI aware
// (SetProcessDpiAwareness(2), else SetProcessDPIAware()) before Qt starts, so that
// cursor positions read and set by coordinate capture and replay are physical
// pixels on every monitor. Qt then finds the awareness already set: its own
// attempt to switch to per-monitor v2 is refused by Windows (access denied, which
// Qt ignores quietly) and Qt works with the awareness the process has, scaling its
// widgets per monitor as usual. Nothing else is changed in Qt's high-DPI
// handling, on Windows or on X11.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/common/app_settings.hpp"
#include "app/common/command_line.hpp"
#include "app/common/log_values.hpp"
#include "app/common/logging_config.hpp"
#include "app/common/paths.hpp"
#include "app/ui/app_icon.hpp"
#include "app/ui/command_line_run.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/control_map.hpp"
#include "app/ui/recovery_keeper.hpp"
#include "app/ui/run_records_keeper.hpp"
#include "app/ui/startup.hpp"

#if defined(_WIN32)
#include <windows.h>

#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
void make_process_dpi_aware() {
  // SetProcessDpiAwareness lives in shcore.dll (Windows 8.1 and later); looked up
  // at run time so that older systems fall back to SetProcessDPIAware.
  bool aware = false;
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    using SetAwareness = HRESULT(WINAPI*)(int);
    auto set_awareness =
        reinterpret_cast<SetAwareness>(reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
    if (set_awareness != nullptr && SUCCEEDED(set_awareness(2 /* PROCESS_PER_MONITOR_DPI_AWARE */))) aware = true;
  }
  if (!aware) (void)SetProcessDPIAware();
}
#endif

// The program's arguments in UTF-8. On Windows argv holds them in the ANSI code
// page (949 on a Korean system), where a Korean file name is not UTF-8 and a
// character outside the code page is lost: they are read from the wide command line.
std::vector<std::string> utf8_arguments(int argc, char** argv) {
#if defined(_WIN32)
  (void)argc;
  (void)argv;
  std::vector<std::string> out;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) {
      const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      std::string arg(static_cast<size_t>(n > 0 ? n : 1), '\0');
      if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
      arg.pop_back();  // the terminating NUL
      out.push_back(std::move(arg));
    }
    LocalFree(wide);
  }
  return out;
#else
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
}

// Whether the program has a console to talk to: a prompt is answered there.
bool has_console() {
#if defined(_WIN32)
  return GetConsoleWindow() != nullptr;
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

// A run from the command line has nobody to answer a prompt, and a start that
// fails is one that could not start (exit code 3).
bool g_unattended = false;
int start_failure_code() { return g_unattended ? zendri::common::EXIT_COULD_NOT_START : 1; }

// The toolkit cannot start: "Tk 초기화 오류: {e}" and the prompt, both through the
// safe console operations (without a console they go nowhere and nothing waits).
void report_toolkit_failure(const std::string& what) {
  zendri::common::_safe_print("Tk 초기화 오류: " + what);
  if (g_unattended) return;
  if (has_console()) {
    (void)zendri::common::_safe_input("엔터를 눌러 종료하세요...");
  } else {
    (void)zendri::common::_safe_input("엔터를 눌러 종료하세요...", nullptr, stdout);
  }
}

// What can be known before the toolkit is asked to start: an X11 program with no
// display to connect to. Empty when nothing speaks against starting.
std::string toolkit_precheck(int argc, char** argv) {
#if defined(_WIN32)
  (void)argc;
  (void)argv;
  return {};
#else
  const auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v != nullptr ? v : "");
  };
  std::string platform = env("QT_QPA_PLATFORM");
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "-platform") platform = argv[i + 1];
  }
  const bool x11 = platform.empty() || platform.rfind("xcb", 0) == 0;
  if (x11 && env("DISPLAY").empty() && (!platform.empty() || env("WAYLAND_DISPLAY").empty())) {
    return "화면에 연결할 수 없습니다: DISPLAY 환경 변수가 설정되지 않았습니다 (데스크톱 세션 안에서 실행하세요).";
  }
  return {};
#endif
}

// While the toolkit starts, its fatal errors (no platform plugin could be loaded,
// no display to connect to) end the program with the start-up report instead of
// the toolkit's own abort. Other messages go where they always go.
QtMessageHandler g_previous_handler = nullptr;
std::string g_last_start_warning;  // names the cause the fatal message leaves out

void toolkit_start_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (type == QtWarningMsg || type == QtCriticalMsg) g_last_start_warning = message.toStdString();
    if (g_previous_handler != nullptr) g_previous_handler(type, context, message);
    return;
  }
  const std::string fatal = message.toStdString();
  report_toolkit_failure(g_last_start_warning.empty() ? fatal : g_last_start_warning + " - " + fatal);
  std::fflush(nullptr);
  std::_Exit(start_failure_code());
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  make_process_dpi_aware();
#endif
  zendri::ui::_dbg("main() 시작");
  // "--help" and a command line we cannot follow need no window.
  zendri::common::CommandLine command_line = zendri::common::parse_command_line(utf8_arguments(argc, argv));
  if (command_line.help) {
    zendri::common::_safe_print(zendri::common::command_line_help());
    return 0;
  }
  if (!command_line.error.empty()) {
    zendri::common::_safe_print(command_line.error + "\n\n" + zendri::common::command_line_help());
    return zendri::common::EXIT_COULD_NOT_START;
  }
  g_unattended = command_line.run_profile.has_value();

  // The data folder, the safe console and the log file come before any window.
  zendri::common::init_paths();
  if (const std::string problem = toolkit_precheck(argc, argv); !problem.empty()) {
    report_toolkit_failure(problem);
    return start_failure_code();
  }
  // The program's settings first: how much of a cell's text the log may hold, from
  // its first line on (what older log files hold of cells is masked before the
  // log is opened). Off the main thread while the toolkit starts (nothing logs
  // before the window is built): masking reads every older log file.
  std::exception_ptr log_failure;
  std::thread log_start([&log_failure] {
    try {
      const zendri::common::StartSettings start_settings = zendri::common::apply_settings_at_start(
          zendri::common::app_settings_path(),
          zendri::common::app_data_dir() / zendri::common::path_from_utf8(zendri::common::LOG_FOLDER_NAME));
      zendri::common::init_logging();
      for (const std::string& line : start_settings.log_lines) zendri::common::get_logger()->info(line);
    } catch (...) {
      log_failure = std::current_exception();
    }
  });
  // The log is open (or its failure known) before anything can write to it.
  const auto log_ready = [&log_start, &log_failure] {
    if (log_start.joinable()) log_start.join();
    if (log_failure) std::rethrow_exception(std::exchange(log_failure, nullptr));
  };

  std::unique_ptr<QApplication> app;
  try {
    g_previous_handler = qInstallMessageHandler(toolkit_start_handler);
    app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previous_handler);
    app->setQuitOnLastWindowClosed(true);
    zendri::ui::_set_app_icon(nullptr);
    zendri::ui::install_korean_translations(*app);
    zendri::ui::_dbg("Tk 초기화 완료");
  } catch (const std::exception& e) {
    qInstallMessageHandler(g_previous_handler);
    log_ready();
    report_toolkit_failure(e.what());
    return start_failure_code();
  } catch (...) {
    qInstallMessageHandler(g_previous_handler);
    log_ready();
    report_toolkit_failure(zendri::ui::UNKNOWN_ERROR_TEXT);
    return start_failure_code();
  }
  log_ready();

  std::shared_ptr<zendri::ui::Dialogs> dialogs = std::make_shared<zendri::ui::QtDialogs>();
  std::shared_ptr<zendri::ui::CommandLineDialogs> unattended;
  if (command_line.run_profile) dialogs = unattended = std::make_shared<zendri::ui::CommandLineDialogs>(dialogs);
  zendri::ui::CommandLineRun* command_run = nullptr;
  zendri::ui::StartupOptions options;
  options.dialogs = dialogs;
  options.make_window = [dialogs, unattended, &command_line, &command_run] {
    zendri::ui::WindowOptions window_options;
    window_options.dialogs = dialogs;
    window_options.logger = zendri::common::get_logger();
    window_options.data_dir = zendri::common::app_data_dir();
    auto window = std::make_unique<zendri::ui::SpreadsheetApp>(std::move(window_options));
    // The work of this window is kept for a crash; what a crashed one left is offered,
    // but not to a run from the command line, which nobody may be there to answer.
    auto* keeper = zendri::ui::attach_recovery(*window, zendri::common::app_data_dir());
    zendri::ui::attach_run_records(*window, zendri::common::app_data_dir());
    zendri::ui::attach_control_map(*window);
    if (unattended) {
      command_run = new zendri::ui::CommandLineRun(*window, command_line, unattended);
      command_run->start_soon();
    } else if (keeper != nullptr) {
      // Once the window shows: the box comes over a window already drawn.
      zendri::ui::after_first_frame(window.get(), keeper, [keeper] { keeper->offer_at_start(); });
    }
    return window;
  };
  bool worker_finished = true;
  int command_code = zendri::common::EXIT_COULD_NOT_START;
  // The window (and the run with it) is gone once the loop ends: the code first.
  QObject::connect(app.get(), &QCoreApplication::aboutToQuit, [&] {
    if (command_run != nullptr) command_code = command_run->exit_code();
  });
  const auto result = zendri::ui::run_main_window(*app, options, &worker_finished);
  const int code = command_line.run_profile ? command_code : (result == zendri::ui::StartupResult::Ran ? 0 : 1);
  if (!worker_finished) {
    // A run's worker is still ending: leave now rather than tear down what it
    // may still touch.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  app.reset();
  return code;
}
