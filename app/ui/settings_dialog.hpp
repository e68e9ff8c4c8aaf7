// "설정": the program's own settings (common::AppSettings, the data folder's
// settings.json) in one dialog: the capture key and the pause key, whether the log
// file holds cells' texts in full, how long and how much run records are kept.
// "저장" writes the file (a failure is shown through Dialogs, the dialog stays
// open with every value as entered, the old file stays whole) and tells the
// listener, so that the window applies the settings at once.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "app/common/app_settings.hpp"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace zendri::ui {

class Dialogs;

// The Qt key of a capture or pause key (automation::key_choices()), for the
// window's own shortcut; Qt::Key_unknown for another code.
int qt_key_of(uint8_t key);

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  using Save = std::function<void(const common::AppSettings&)>;
  // `save` writes the settings (throws on failure); `saved` hears the settings
  // once they are written.
  SettingsDialog(QWidget* parent, const common::AppSettings& current, Dialogs& dialogs, Save save, Save saved);

  // The settings as the dialog shows them.
  common::AppSettings values() const;
  // "저장": true when written (the dialog then closes).
  bool save();

  QComboBox* capture_key_box() const { return capture_key_; }
  QComboBox* pause_key_box() const { return pause_key_; }
  QCheckBox* log_values_box() const { return log_values_; }
  QSpinBox* keep_days_box() const { return keep_days_; }
  QSpinBox* budget_box() const { return budget_; }
  QPushButton* save_button() const { return save_button_; }

 private:
  Dialogs& dialogs_;
  Save save_;
  Save saved_;
  QComboBox* capture_key_ = nullptr;
  QComboBox* pause_key_ = nullptr;
  QCheckBox* log_values_ = nullptr;
  QSpinBox* keep_days_ = nullptr;
  QSpinBox* budget_ = nullptr;
  QPushButton* save_button_ = nullptr;
};

}  // namespace zendri::ui
