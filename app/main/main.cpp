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

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "app/common/logging_config.hpp"
#include "app/common/paths.hpp"
#include "app/ui/app_icon.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/main_window.hpp"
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

bool has_desktop_session() {
#if defined(_WIN32)
  return true;
#else
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#endif
}

// Shown only when the program has a console: the error and a prompt to read it.
void report_toolkit_failure(const std::string& what) {
  zendri::ui::console_line("Tk 초기화 오류: " + what);
#if !defined(_WIN32)
  if (isatty(STDIN_FILENO) == 0) return;
#else
  if (GetConsoleWindow() == nullptr) return;
#endif
  std::fputs("엔터를 눌러 종료하세요...", stdout);
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  make_process_dpi_aware();
#endif
  zendri::ui::_dbg("main() 시작");

  if (!has_desktop_session()) {
    std::fprintf(stderr, "Zendri needs a desktop session: no DISPLAY is set.\n");
    return 1;
  }

  // The data folder, the safe console and the log file come before any window.
  zendri::common::init_paths();
  zendri::common::init_logging();

  std::unique_ptr<QApplication> app;
  try {
    app = std::make_unique<QApplication>(argc, argv);
    app->setQuitOnLastWindowClosed(true);
    zendri::ui::_set_app_icon(nullptr);
    zendri::ui::_dbg("Tk 초기화 완료");
  } catch (const std::exception& e) {
    report_toolkit_failure(e.what());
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
    return std::make_unique<zendri::ui::SpreadsheetApp>(std::move(window_options));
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
