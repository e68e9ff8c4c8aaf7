// A small bar of its own that stays above every window while Zendri's main window
// is out of the way: during a capture (the column, how to capture, what comes
// next, "건너뛰기" in a sequence and "취소") and during the position preview
// ("닫기"). It never takes the keyboard focus, so the program under it keeps
// it, and it sits at the top centre of the screen.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zendri::ui {

class CaptureBar : public QWidget {
  Q_OBJECT

 public:
  CaptureBar();

  // Shows the bar with a title ("A열 위치 잡기 (1/4)"), a line of help and the
  // line of what comes next ("" for none); `skip` shows "건너뛰기".
  void show_text(const QString& title, const QString& help, const QString& next, bool skip,
                 const QString& cancel_text = QStringLiteral("취소 (ESC)"));
  QString title() const;
  QString help() const;
  QString next() const;
  QPushButton* cancel_button() const { return cancel_; }
  QPushButton* skip_button() const { return skip_; }
  // Whether a point of the screen (the platform's pixels) lies on the bar.
  bool covers(int x, int y) const;

 signals:
  void cancelled();
  void skipped();

 private:
  void place();

  QLabel* title_ = nullptr;
  QLabel* help_ = nullptr;
  QLabel* next_ = nullptr;
  QPushButton* skip_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace zendri::ui
