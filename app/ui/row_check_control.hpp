// "행 확인" in the status bar: the profile's after-row check. One compact button:
// a press turns the check on or off; its menu sets how long a row may take to
// come back, takes a spot of the user's own (the next click anywhere, or the
// capture key, then the same patch grab as a column's "화면 확인") or goes back
// to the default spot (the first column with "화면 확인"). Every change the user settles on goes to
// the host as one setting, which keeps it as an undo step; the control shows
// what the document holds (after a load, an undo or a redo: show_setting).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "app/automation/coordinate_capture.hpp"
#include "app/common/row_check.hpp"
#include "app/common/window_binding.hpp"
#include "app/platform/input_backend.hpp"
#include "app/platform/screen_pixels.hpp"

class QAction;
class QDoubleSpinBox;
class QToolButton;
class QTimer;

namespace zendri::editor {
class EditorDocument;
}

namespace zendri::ui {

class RowCheckHost {
 public:
  virtual ~RowCheckHost() = default;
  virtual void update_status(const QString& text) = 0;
  // Keeps the new setting as one undo step named `label` (not made yet).
  virtual void keep_row_check(const common::RowCheckSetting& setting, const QString& label) = 0;
  // Where the spot's patch is taken from, and who gives the target the focus.
  virtual platform::ScreenReader* screen_reader() = 0;
  virtual platform::InputBackend* input_backend() = 0;
  // The window a spot at (x, y) binds to; none on Zendri's own windows.
  virtual std::optional<common::WindowBinding> binding_at(int x, int y) = 0;
  // The capture key the settings chose (a position without a click).
  virtual uint8_t capture_key() const = 0;
};

// The column whose "화면 확인" spot the check uses when the user took none: the
// first column in coordinate mode with an event, a position and a patch.
struct DefaultRowCheckSpot {
  int column = 0;
  QString label;  // "B"
  std::string patch, mask;
};
std::optional<DefaultRowCheckSpot> default_row_check_spot(const editor::EditorDocument& document);

class RowCheckControl : public QWidget {
  Q_OBJECT

 public:
  RowCheckControl(QWidget* parent, const editor::EditorDocument& document, std::unique_ptr<RowCheckHost> host);
  ~RowCheckControl() override;

  // Shows the document's setting (and the default spot as the columns are now).
  void show_setting();

  // The user's commands, as the widgets give them.
  void toggle();
  void set_seconds(double seconds);
  // Waits for the next click (or the capture key) and takes the spot there.
  void take_spot();
  // The spot taken at a screen point (physical pixels), as a capture gives it.
  void take_spot_at(int x, int y);
  void use_default_spot();
  // A spot capture waiting ends without taking anything.
  void cancel_capture();
  bool capturing() const { return capture_.active(); }

  QToolButton* toggle_button() const { return toggle_; }
  QDoubleSpinBox* seconds_box() const { return seconds_; }
  QAction* take_action() const { return take_action_; }
  QAction* default_action() const { return default_action_; }

 protected:
  // The tooltip is brought up to date as it opens: the default spot follows the
  // columns' screen checks.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void keep(common::RowCheckSetting setting, const QString& label, const QString& status);
  void poll_capture();
  QString spot_text() const;

  const editor::EditorDocument& document_;
  std::unique_ptr<RowCheckHost> host_;
  QToolButton* toggle_ = nullptr;
  QDoubleSpinBox* seconds_ = nullptr;
  QAction* take_action_ = nullptr;
  QAction* default_action_ = nullptr;
  automation::CoordinateCapture capture_;
  QPointer<QTimer> poll_;
  std::optional<bool> shown_on_;  // the look the button has
};

}  // namespace zendri::ui
