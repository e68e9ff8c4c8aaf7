// The run log card "실행 로그": a read-only console of timestamped lines, the last
// 500 kept, always scrolled to the newest.
#pragma once

#include <QString>

#include <chrono>
#include <vector>

class QPlainTextEdit;
class QWidget;

namespace zendri::ui {

class Panel;

// One line of the run log and the time it was made (the log file's time of it).
struct RunLogLine {
  QString text;
  std::chrono::system_clock::time_point at;
};

// "HH:MM:SS" of `at` in local time, as the log file writes it.
QString run_log_stamp(std::chrono::system_clock::time_point at);

class RunLog {
 public:
  static constexpr int MAX_LINES = 500;

  // Builds the card inside `parent`; the caller places card().
  explicit RunLog(QWidget* parent);

  Panel* card() const { return card_; }
  // The text box (its viewport takes the window's wheel handling).
  QPlainTextEdit* text_box() const { return text_; }

  // Appends "[HH:MM:SS] {line}" for each line with the time it was made, drops
  // the oldest lines beyond 500, scrolls to the end and shows the result at once.
  void append(const std::vector<RunLogLine>& lines);
  // Lines made now.
  void append(const std::vector<QString>& lines);
  // Puts "[HH:MM:SS] {line}" lines at the top (a run's summary), within the 500.
  void prepend(const std::vector<QString>& lines);
  void clear();
  // The text box's height where the window has room for it (0: its own).
  void set_preferred_height(int height);
  int line_count() const { return line_count_; }

 private:
  Panel* card_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  int line_count_ = 0;
};

}  // namespace zendri::ui
