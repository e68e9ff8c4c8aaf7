// The status bar's arrangement: the status text (wrapping) with the window's tools
// (a row of pieces that wraps) beside it or under it, whichever leaves the bar
// lowest with the resting hint shown.
#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QGridLayout;
class QLabel;
class QWidget;

namespace zendri::ui {

class WrappingRow;

class StatusBarArrangement : public QObject {
 public:
  // The least width the text keeps beside the tools.
  static constexpr int MIN_TEXT_ROOM = 260;
  // Between the text and the tools beside it.
  static constexpr int GAP = 6;
  static constexpr int RIGHT_MARGIN = 4;

  // `grid` holds the dot at (0, 0) and the text at (0, 1); the tools go to (0, 2)
  // or to a line of their own under both. `reference` is the text the choice is
  // made for (the resting hint): the tools do not move with every status.
  StatusBarArrangement(QWidget* bar, QGridLayout* grid, QWidget* dot, QLabel* text, WrappingRow* tools,
                       QString reference);

  bool eventFilter(QObject* watched, QEvent* event) override;

  // Where the tools are now, for tests: beside the text or under it.
  bool tools_below() const { return below_; }

 private:
  void arrange();

  QWidget* bar_;
  QGridLayout* grid_;
  QWidget* dot_;
  QLabel* text_;
  WrappingRow* tools_;
  QString reference_;
  bool placed_ = false;
  bool below_ = false;
  int tools_width_ = -1;
};

}  // namespace zendri::ui
