#include "app/ui/setting_spinbox.hpp"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

#include "app/profiles/column_settings.hpp"

namespace zendri::ui {

SettingSpinBox::SettingSpinBox(QWidget* parent, double minimum, double maximum, double step, int decimals)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum), step_(step), decimals_(decimals) {
  setWrapping(false);
  setAccelerated(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

QString SettingSpinBox::text_value() const { return lineEdit()->text(); }

void SettingSpinBox::set_text_value(const QString& text) {
  lineEdit()->setText(text);
  lineEdit()->setCursorPosition(static_cast<int>(text.size()));
}

void SettingSpinBox::select_all_to_end() {
  // Anchor at the start, cursor at the end: the whole text selected, cursor last.
  lineEdit()->setCursorPosition(0);
  lineEdit()->cursorForward(true, static_cast<int>(lineEdit()->text().size()));
}

void SettingSpinBox::stepBy(int steps) {
  const auto parsed = profiles::parse_real_number(lineEdit()->text().toStdString());
  double value = parsed && std::isfinite(*parsed) ? *parsed : minimum_;
  value = std::clamp(value + steps * step_, minimum_, maximum_);
  // Steps of 0.1 add up binary fractions; round to the shown precision.
  const double scale = std::pow(10.0, decimals_);
  value = std::round(value * scale) / scale;
  set_text_value(QString::number(value, 'f', decimals_));
}

QAbstractSpinBox::StepEnabled SettingSpinBox::stepEnabled() const {
  const auto parsed = profiles::parse_real_number(lineEdit()->text().toStdString());
  if (!parsed || !std::isfinite(*parsed)) return StepUpEnabled | StepDownEnabled;
  StepEnabled enabled = StepNone;
  if (*parsed < maximum_) enabled |= StepUpEnabled;
  if (*parsed > minimum_) enabled |= StepDownEnabled;
  return enabled;
}

QValidator::State SettingSpinBox::validate(QString&, int&) const { return QValidator::Acceptable; }

void SettingSpinBox::fixup(QString&) const {}

void SettingSpinBox::focusOutEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  bool within_window = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
  // The widget that has the focus now (already set when this event arrives).
  if (QWidget* now = QApplication::focusWidget(); within_window && now != nullptr && now->window() != window()) {
    within_window = false;
  }
  QAbstractSpinBox::focusOutEvent(event);
  emit focus_lost(within_window);
}

}  // namespace zendri::ui
