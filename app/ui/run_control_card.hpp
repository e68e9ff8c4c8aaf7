// The run-control card "실행 제어": the start and stop buttons and the progress
// bar. It shows the running state and the progress it is told; the window decides
// what the buttons do.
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
  RunControlCard(QWidget* parent, std::function<void()> on_start, std::function<void()> on_stop);

  Panel* card() const { return card_; }
  QPushButton* execute_button() const { return execute_; }
  QPushButton* stop_button() const { return stop_; }
  ProgressCanvas* progress() const { return progress_; }

  // Running: start disabled and grey, stop enabled in DANGER; idle the reverse.
  void show_running(bool running);
  // The fill to value / maximum of the canvas width (200 before it is laid out),
  // clamped to [0, 1], empty for a maximum of 0 or a NaN; and the text.
  void show_progress(double value, double maximum, const QString& text);

 private:
  void centre_progress_text();

  Panel* card_ = nullptr;
  QPushButton* execute_ = nullptr;
  QPushButton* stop_ = nullptr;
  ProgressCanvas* progress_ = nullptr;
};

}  // namespace zendri::ui
