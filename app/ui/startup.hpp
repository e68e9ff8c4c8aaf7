// Start-up after the toolkit exists: build the main window, run the event loop,
// end without waiting long for a run's worker.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

class QApplication;
class QObject;
class QWidget;

namespace zendri::ui {

class Dialogs;
class SpreadsheetApp;

// A start-up trace line: "[DBG] {text}" on standard error. Never fails.
void _dbg(std::string_view text);

struct StartupOptions {
  // Builds the main window; it shows itself once complete.
  std::function<std::unique_ptr<SpreadsheetApp>()> make_window;
  // Shows the error box when the window cannot be built.
  std::shared_ptr<Dialogs> dialogs;
  // How long the end of the event loop waits for a run's worker to finish.
  int worker_grace_ms = 500;
};

enum class StartupResult { Ran, WindowFailed };

// What the error box says for a failure that carries no text of its own.
inline constexpr const char* UNKNOWN_ERROR_TEXT = "알 수 없는 오류";

// Builds the window (on failure of any kind: console line, error box "오류", no
// event loop), runs the event loop until the window is closed, destroys the
// window and traces "mainloop 종료" (also after a failure). `worker_finished` is false when a run's worker was still
// alive after the grace period; the caller then ends the process at once.
StartupResult run_main_window(QApplication& app, const StartupOptions& options, bool* worker_finished = nullptr);

// When ZENDRI_FIRST_FRAME_MARK is set: writes "ZENDRI_FIRST_FRAME" on standard
// error once the window has painted its first frame (used by the start-up
// benchmark).
void install_first_frame_mark(QWidget* window);

// Runs `work` once `window` has shown its first frame (on the event loop's turn
// after its next paint: called while the window is being built, its first), so
// that what can wait is off the path to it; at the latest after `latest_ms` when
// the window paints nothing by then (hidden or minimised). Nothing runs once
// `context` is destroyed.
void after_first_frame(QWidget* window, QObject* context, std::function<void()> work, int latest_ms = 1000);

// Qt's own texts (file chooser, standard buttons, edit menus) in Korean, from Qt's
// translations folder or "translations" next to the executable; without them they
// stay in English. True when loaded.
bool install_korean_translations(QApplication& app);

}  // namespace zendri::ui
