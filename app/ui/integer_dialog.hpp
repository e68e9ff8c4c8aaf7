// The integer input dialog of the add commands ("＋ 열 추가", "＋ 행 추가"): a small
// modal card asking for a whole number within a range.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zendri::ui {

// What the dialog asks.
struct IntegerRequest {
  QString title;
  QString prompt;
  int initial = 1;
  int minimum = 1;
  int maximum = 1;
};

// The verdict on a text typed into the dialog: the number, or the message for the
// error line.
struct IntegerVerdict {
  std::optional<int> value;
  QString error;
};
// Trimmed, a whole decimal number with an optional sign, within [minimum, maximum].
// Not a number: "숫자를 입력해 주세요."; outside the range (however large):
// "{minimum}에서 {maximum} 사이의 숫자를 입력해 주세요.".
IntegerVerdict check_integer_text(const QString& text, int minimum, int maximum);

class IntegerDialog : public QDialog {
  Q_OBJECT

 public:
  IntegerDialog(QWidget* parent, IntegerRequest request);

  // Shows the dialog modally, above and relative to `parent`'s window, and returns
  // the number, or nullopt when cancelled ("취소", Escape, closing the window).
  static std::optional<int> ask(QWidget* parent, const IntegerRequest& request);

  // The number accepted by "확인"; nullopt until then.
  std::optional<int> value() const { return value_; }

  // Where the dialog goes for a parent window at `parent_geometry` (its client
  // area): centred across, a third of the free height down.
  static QPoint placement(const QRect& parent_geometry, const QSize& size);

  // For tests and key handling.
  QLineEdit* entry() const { return entry_; }
  QLabel* prompt_label() const { return prompt_; }
  QLabel* error_label() const { return error_; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }

  // "확인": accepts a valid number, or shows why not and selects the text again.
  void confirm();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  IntegerRequest request_;
  std::optional<int> value_;
  QLineEdit* entry_ = nullptr;
  QLabel* prompt_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace zendri::ui
