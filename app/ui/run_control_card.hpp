// The run-control card "실행 제어": the start button, the offers to run chosen rows
// ("이어서 실행", "오류 행만", "선택 행만"), the stop and pause buttons and the
// progress bar. It shows the state and the progress it is told; the window decides
// what the buttons do and when they are enabled.
#pragma once

#include <QString>

#include <functional>

class QPushButton;
class QWidget;

namespace zendri::ui {

class Panel;
class ProgressCanvas;

class RunControlCard {
 public:
  struct Commands {
    std::function<void()> start;
    std::function<void()> stop;
    std::function<void()> resume;
    std::function<void()> failed_rows;
    std::function<void()> selected_rows;
    std::function<void()> pause;
  };

  // Builds the card inside `parent`; the caller places card(). The commands can
  // be given later with set_commands.
  explicit RunControlCard(QWidget* parent);
  void set_commands(Commands commands);

  Panel* card() const { return card_; }
  QPushButton* execute_button() const { return execute_; }
  QPushButton* stop_button() const { return stop_; }
  QPushButton* resume_button() const { return resume_; }
  QPushButton* failed_rows_button() const { return failed_; }
  QPushButton* selected_rows_button() const { return selected_; }
  QPushButton* pause_button() const { return pause_; }
  ProgressCanvas* progress() const { return progress_; }

  // Running: start disabled and grey, stop enabled in DANGER; idle the reverse.
  void show_running(bool running);
  // The fill to value / maximum of the canvas width (200 before it is laid out),
  // clamped to [0, 1], empty for a maximum of 0 or a NaN; and the text.
  void show_progress(double value, double maximum, const QString& text);
  // The pause button: disabled while idle; "pause" or, once a pause is asked, "go on".
  void show_pause(bool running, bool pause_asked);
  // The pause key as the button names it (the settings' choice).
  void set_pause_key_name(const QString& name);

 private:
  void centre_progress_text();

  Commands commands_;
  Panel* card_ = nullptr;
  QPushButton* execute_ = nullptr;
  QPushButton* resume_ = nullptr;
  QPushButton* failed_ = nullptr;
  QPushButton* selected_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* pause_ = nullptr;
  QString pause_key_name_ = QStringLiteral("`");  // the default pause key
  bool shown_running_ = false;
  bool shown_pause_asked_ = false;
  ProgressCanvas* progress_ = nullptr;
};

}  // namespace zendri::ui
