// Coordinate capture: a left press on a coordinate entry (a column's, or the
// toolbar's start coordinate) arms it, and the next press of either mouse button
// anywhere on the screen, or the capture key, writes the pointer position into
// that target as one undo step, with the window under the point bound to it.
// Polled every 10 ms through the platform's global button state while armed;
// nothing runs while idle. ESC (wherever the focus is) or the bar's "취소"
// cancels and leaves the stored position as it was.
//
// While a capture waits, the window steps aside (the host hides it once the
// arming press is over) and the capture bar names the column, the way to
// capture and what comes next; the window comes back when the capture ends.
// "위치 잡기" (start_sequence) captures every column whose event acts at a
// position, one after another, each capture its own undo step.
//
// Both kinds of target are one CaptureTarget number: a column number, or
// automation::START_COORDINATE_TARGET.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include "app/automation/coordinate_capture.hpp"
#include "app/common/window_binding.hpp"

#include <vector>

class QLineEdit;
class QTimer;

namespace zendri::editor {
class EditorDocument;
}

namespace zendri::ui {

class CaptureBar;
class ConfigHeader;
class SheetEditor;

using CaptureTarget = int;

// What a capture asks of the place around it.
class CaptureHost {
 public:
  virtual ~CaptureHost() = default;
  virtual void update_status(const QString& text) = 0;
  virtual void add_debug_message(const QString& text) = 0;
  // The window under a point of the screen, to bind the position to (none on
  // our own windows or where the platform cannot tell).
  virtual std::optional<common::WindowBinding> binding_at(int x, int y) = 0;
  // The position preview goes while a capture waits (it would be the window
  // under every point).
  virtual void hide_position_preview() = 0;
  // The start coordinate's chain mark shown again.
  virtual void show_start_window_mark() = 0;
  // The main window out of the way while a capture waits (true), and back with
  // the focus afterwards (false).
  virtual void step_aside(bool away) { (void)away; }
};

class CaptureController : public QObject {
  Q_OBJECT

 public:
  CaptureController(CaptureHost& host, editor::EditorDocument& document, SheetEditor& editor, QObject* parent);
  ~CaptureController() override;

  // The header's coordinate entries and the toolbar's start coordinate entry.
  void attach(ConfigHeader* header, QLineEdit* start_entry);
  void set_backend(platform::InputBackend* backend) { capture_.set_backend(backend); }

  const automation::CoordinateCapture& capture() const { return capture_; }
  bool polling() const { return !timer_.isNull(); }
  // The capture key (a code of automation::key_choices()).
  void set_capture_key(uint8_t key) { capture_.set_key(key); }
  // The bar shown while a capture waits (nullptr before the first capture).
  CaptureBar* bar() const { return bar_; }

  // "위치 잡기": the columns whose event acts at a position (coordinate mode),
  // in order, one capture each. False, with a status saying why, when there is
  // none.
  bool start_sequence();
  // The columns such a sequence goes through, and where it stands (empty when
  // no sequence runs).
  std::vector<int> sequence_columns() const;
  const std::vector<int>& sequence() const { return sequence_; }
  // "건너뛰기": the column waiting keeps its position, the next one is armed.
  void skip();

  // A press into the target's entry: the capture waits for it.
  void arm(CaptureTarget target, QLineEdit* entry);
  // The position captured, written into the waiting target.
  void capture_at(int x, int y);
  // ESC: the waiting capture ends, the stored position stays.
  void cancel();
  // A capture waiting for `target` ends without a word (its record changed).
  void end_for(CaptureTarget target);
  // Delete / BackSpace in the start coordinate entry.
  void clear_start_coordinate();
  // " - 클릭 없이 잡으려면 ` 키" (the capture key's name) while the key is taken,
  // else "".
  QString capture_key_hint() const;
  QString capture_key_name() const;
  // Stops polling (the window closes).
  void stop();

 private:
  void poll(CaptureTarget target);
  void schedule_poll(CaptureTarget target);
  void cancel_timer();
  // The bar for the waiting target; the window out of the way.
  void show_bar(CaptureTarget target);
  // The capture is over: the bar goes, the window comes back.
  void come_back();
  // After a column's capture or skip in a sequence: the next column armed, or the
  // sequence done. False when the sequence is over (or none runs).
  bool advance_sequence();
  void show_look(CaptureTarget target, QLineEdit* entry, bool capturing);
  QString label(int column) const;

  CaptureHost& host_;
  editor::EditorDocument& document_;
  SheetEditor& editor_;
  ConfigHeader* header_ = nullptr;
  QLineEdit* start_entry_ = nullptr;
  QString start_entry_style_;  // the start coordinate entry's resting style
  automation::CoordinateCapture capture_;
  QPointer<QTimer> timer_;
  CaptureBar* bar_ = nullptr;  // a window of its own, ended with the controller
  bool aside_ = false;
  std::vector<int> sequence_;  // "위치 잡기": the columns in order
  size_t sequence_at_ = 0;
  std::vector<int> sequence_done_;
};

}  // namespace zendri::ui
