// A run started from the command line (common/command_line.hpp): once the window
// is up it loads the profile, puts the data file in place of the profile's sheet,
// starts the run as the "▶ 자동화 시작" button does (the 3 s lead-in, the window
// showing the run, ESC and "중단" as always), and when the run has ended writes
// the report, closes the window and leaves the exit code.
//
// While it goes on, the window's message boxes are not shown (nobody is there to
// close them): their texts go to the console and the log, the run's own
// confirmation is answered "예". A run that pauses on its own (the target window
// missing row after row) is stopped: unattended, nobody would go on with it.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "app/common/command_line.hpp"
#include "app/ui/dialogs.hpp"

class QTimer;

namespace zendri::ui {

class SpreadsheetApp;

// The window's dialogs, answered without a person while `unattended`.
class CommandLineDialogs final : public Dialogs {
 public:
  explicit CommandLineDialogs(std::shared_ptr<Dialogs> inner) : inner_(std::move(inner)) {}
  bool unattended = false;
  struct Box {
    QString title;
    QString text;
    bool problem;  // an error or a warning
  };
  std::vector<Box> boxes;  // shown while unattended

  void show_info(QWidget* p, const QString& t, const QString& x) override;
  void show_error(QWidget* p, const QString& t, const QString& x) override;
  void show_warning(QWidget* p, const QString& t, const QString& x) override;
  bool ask_yes_no(QWidget* p, const QString& t, const QString& x) override;
  bool ask_yes_no_to_delete(QWidget* p, const QString& t, const QString& x) override;
  int ask_choice(QWidget* p, const QString& t, const QString& x, const std::vector<QString>& a) override;
  std::optional<QString> open_file(QWidget* p, const QString& t, const QString& f, const QString& d) override;
  std::optional<QString> save_file(QWidget* p, const QString& t, const QString& n, const QString& f,
                                   const QString& d) override;

 private:
  void record(const QString& title, const QString& text, bool problem);
  std::shared_ptr<Dialogs> inner_;
};

class CommandLineRun : public QObject {
  Q_OBJECT

 public:
  CommandLineRun(SpreadsheetApp& window, common::CommandLine line, std::shared_ptr<CommandLineDialogs> dialogs);
  // Starts once the event loop runs.
  void start_soon();
  // Closing the window during the run counts as the user's stop.
  int exit_code() const { return !finished_ && run_seen_ ? common::EXIT_STOPPED : exit_code_; }
  bool finished() const { return finished_; }

 private:
  void start();
  void watch();
  void finish(int code, const QString& message);
  QString last_problem(size_t since) const;

  SpreadsheetApp& window_;
  common::CommandLine line_;
  std::shared_ptr<CommandLineDialogs> dialogs_;
  QTimer* watch_timer_ = nullptr;
  bool run_seen_ = false;
  bool stopped_for_pause_ = false;
  bool finished_ = false;
  int exit_code_ = common::EXIT_COULD_NOT_START;
};

}  // namespace zendri::ui
