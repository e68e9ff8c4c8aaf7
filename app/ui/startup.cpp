#include "app/ui/startup.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QEvent>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "app/ui/app_icon.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_controller.hpp"

namespace zendri::ui {

void _dbg(std::string_view text) {
  try {
    if (stderr == nullptr) return;
    std::fputs("[DBG] ", stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  } catch (...) {
  }
}

namespace {

class FirstFrameMark : public QObject {
 public:
  explicit FirstFrameMark(QWidget* window) : QObject(window) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !fired_) {
      fired_ = true;
      // After this paint pass has been flushed to the screen.
      QTimer::singleShot(0, this, [] {
        std::fputs("ZENDRI_FIRST_FRAME\n", stderr);
        std::fflush(stderr);
      });
    }
    return false;
  }

 private:
  bool fired_ = false;
};

}  // namespace

namespace {

// Waits for the first paint of a window, then runs its work on the next turn.
class FirstFrameWork : public QObject {
 public:
  FirstFrameWork(QWidget* window, QObject* context, std::function<void()> work, int latest_ms)
      : QObject(context), window_(window), work_(std::move(work)) {
    window->installEventFilter(this);
    QTimer::singleShot(latest_ms, this, [this] { run(); });
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !queued_) {
      queued_ = true;
      // Two turns on: the paint pass is flushed to the screen first, and what
      // waits for the frame on the first turn (the frame mark) comes before.
      QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { run(); }); });
    }
    return false;
  }

 private:
  void run() {
    if (done_) return;
    done_ = true;
    if (window_ != nullptr) window_->removeEventFilter(this);
    const std::function<void()> work = std::move(work_);
    deleteLater();
    if (work) work();
  }

  QPointer<QWidget> window_;
  std::function<void()> work_;
  bool queued_ = false;
  bool done_ = false;
};

}  // namespace

void after_first_frame(QWidget* window, QObject* context, std::function<void()> work, int latest_ms) {
  if (context == nullptr || !work) return;
  if (window == nullptr) {
    QTimer::singleShot(0, context, std::move(work));
    return;
  }
  new FirstFrameWork(window, context, std::move(work), latest_ms);
}

void install_first_frame_mark(QWidget* window) {
  const char* wanted = std::getenv("ZENDRI_FIRST_FRAME_MARK");
  if (wanted == nullptr || *wanted == '\0' || window == nullptr) return;
  window->installEventFilter(new FirstFrameMark(window));
}

namespace {

// Step 5 of start-up: the window could not be built. Console line, the error's
// text on standard error, the error box; any failure of these is ignored.
void report_window_failure(const StartupOptions& options, const std::string& what) {
  console_line("오류 발생: " + what);
  try {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::fflush(stderr);
  } catch (...) {
  }
  try {
    if (options.dialogs) {
      options.dialogs->show_error(nullptr, QStringLiteral("오류"),
                                  QStringLiteral("프로그램 실행 중 오류가 발생했습니다:\n") + QString::fromStdString(what));
    }
  } catch (...) {
  }
}

}  // namespace

bool install_korean_translations(QApplication& app) {
  auto* translator = new QTranslator(&app);
  const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
  for (const QString& folder : folders) {
    if (translator->load(QStringLiteral("qtbase_ko"), folder)) {
      QCoreApplication::installTranslator(translator);
      return true;
    }
  }
  delete translator;
  return false;
}

StartupResult run_main_window(QApplication& app, const StartupOptions& options, bool* worker_finished) {
  if (worker_finished) *worker_finished = true;
  std::unique_ptr<SpreadsheetApp> window;
  std::string failure;
  bool failed = false;
  try {
    window = options.make_window();
    if (!window) throw std::runtime_error("main window missing");
  } catch (const std::exception& e) {
    failed = true;
    failure = e.what();
  } catch (...) {
    // Whatever was thrown, the user gets the box and the program ends cleanly.
    failed = true;
    failure = UNKNOWN_ERROR_TEXT;
  }
  if (failed) {
    report_window_failure(options, failure);
    // The event loop has nothing to run: it ends at once.
    _dbg("mainloop 종료");
    return StartupResult::WindowFailed;
  }

  app.exec();
  const bool finished = window->run_controller().wait_for_worker(std::chrono::milliseconds(options.worker_grace_ms));
  if (worker_finished) *worker_finished = finished;
  if (finished) window.reset();  // a live worker may still post to what the window shares
  _dbg("mainloop 종료");
  return StartupResult::Ran;
}

}  // namespace zendri::ui
