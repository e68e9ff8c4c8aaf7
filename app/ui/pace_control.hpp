// "속도" in the toolbar: the profile's run pace ("표준" / "빠르게") and how long a
// paste waits for the target to read it. The control shows the setting it is
// given and hands every change the user settles on to its owner, which keeps it
// (as an undo step of the document).
#pragma once

#include <QWidget>

#include <functional>

#include "app/common/run_pace.hpp"

class QComboBox;
class QDoubleSpinBox;

namespace zendri::ui {

class PaceControl : public QWidget {
  Q_OBJECT

 public:
  using Read = std::function<common::RunPaceSetting()>;
  using Change = std::function<void(const common::RunPaceSetting&)>;

  PaceControl(QWidget* parent, Read read, Change change);

  // Shows the setting as `read` gives it now (after a load, an undo or a redo).
  void show_setting();

  QComboBox* pace_box() const { return pace_; }
  QDoubleSpinBox* read_wait_box() const { return wait_; }

  // The status line's text for a change.
  static QString change_text(const common::RunPaceSetting& setting);

 private:
  void changed();

  Read read_;
  Change change_;
  QComboBox* pace_ = nullptr;
  QDoubleSpinBox* wait_ = nullptr;
};

}  // namespace zendri::ui
