// The spin box of the configuration header: free text (whatever the user types
// stays until it is committed, so that a bad value can be reported), arrows that
// step within the bounds without wrapping, and a signal when the focus leaves.
#pragma once

#include <QAbstractSpinBox>

class QLineEdit;

namespace zendri::ui {

class SettingSpinBox : public QAbstractSpinBox {
  Q_OBJECT

 public:
  // `decimals` is how an arrow step writes the value: 0 for a whole number.
  SettingSpinBox(QWidget* parent, double minimum, double maximum, double step, int decimals);

  QString text_value() const;
  void set_text_value(const QString& text);
  // Selects the whole text with the text cursor at its end.
  void select_all_to_end();
  QLineEdit* line_edit() const { return lineEdit(); }

  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 signals:
  // The keyboard focus left the box. `within_window` is false when another
  // window took it (a message box, a pop-up, another program): the value is
  // committed all the same, but nothing should be reported over that window.
  void focus_lost(bool within_window);

 protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  double minimum_;
  double maximum_;
  double step_;
  int decimals_;
};

}  // namespace zendri::ui
