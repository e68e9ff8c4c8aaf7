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

#include "app/common/logging_config.hpp"
#include "app/common/paths.hpp"
#include "app/ui/app_icon.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/recovery_keeper.hpp"
#include "app/ui/startup.hpp"

#if defined(_WIN32)
#include <windows.h>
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

// Whether the program has a console to talk to: a prompt is answered there.
bool has_console() {
#if defined(_WIN32)
  return GetConsoleWindow() != nullptr;
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

// The toolkit cannot start: "Tk 초기화 오류: {e}" and the prompt, both through the
// safe console operations (without a console they go nowhere and nothing waits).
void report_toolkit_failure(const std::string& what) {
  zendri::common::_safe_print("Tk 초기화 오류: " + what);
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
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  make_process_dpi_aware();
#endif
  zendri::ui::_dbg("main() 시작");

  // The data folder, the safe console and the log file come before any window.
  zendri::common::init_paths();
  zendri::common::init_logging();

  if (const std::string problem = toolkit_precheck(argc, argv); !problem.empty()) {
    report_toolkit_failure(problem);
    return 1;
  }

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
    report_toolkit_failure(e.what());
    return 1;
  } catch (...) {
    qInstallMessageHandler(g_previous_handler);
    report_toolkit_failure(zendri::ui::UNKNOWN_ERROR_TEXT);
    return 1;
  }

  auto dialogs = std::make_shared<zendri::ui::QtDialogs>();
  zendri::ui::StartupOptions options;
  options.dialogs = dialogs;
  options.make_window = [dialogs] {
    zendri::ui::WindowOptions window_options;
    window_options.dialogs = dialogs;
    window_options.logger = zendri::common::get_logger();
    window_options.data_dir = zendri::common::app_data_dir();
    auto window = std::make_unique<zendri::ui::SpreadsheetApp>(std::move(window_options));
    // The work of this window is kept for a crash; what a crashed one left is offered.
    if (auto* keeper = zendri::ui::attach_recovery(*window, zendri::common::app_data_dir())) {
      QTimer::singleShot(0, keeper, [keeper] { keeper->offer_at_start(); });
    }
    return window;
  };
  bool worker_finished = true;
  const auto result = zendri::ui::run_main_window(*app, options, &worker_finished);
  if (!worker_finished) {
    // A run's worker is still ending: leave now rather than tear down what it
    // may still touch.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  app.reset();
  return result == zendri::ui::StartupResult::Ran ? 0 : 1;
}
