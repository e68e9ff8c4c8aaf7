// What the configuration header and its key and mouse handling ask of the place
// that holds them (the window): small interfaces, so that neither knows the window.
#pragma once

#include <memory>

class QLineEdit;
class QPoint;
class QString;
class QWheelEvent;

namespace zendri::platform {
class InputBackend;
class ScreenReader;
}

namespace zendri::editor {
class UndoStep;
}

namespace zendri::ui {

// The presses and keys on the header's widgets and the start coordinate entry
// that reach beyond the header.
class HeaderInputHost {
 public:
  virtual ~HeaderInputHost() = default;
  // The column menu at a point of the screen.
  virtual void open_column_menu(int column, const QPoint& global_pos) = 0;
  // A wheel turn that no box takes: the grid scrolls sideways.
  virtual void scroll_header_by_wheel(QWheelEvent* event) = 0;
  // A press into a column's coordinate entry or the start coordinate entry: a
  // capture starts (or ends).
  virtual void coordinate_entry_clicked(int column, QLineEdit* entry) = 0;
  virtual void start_coordinate_clicked() = 0;
  // Delete / BackSpace in the start coordinate entry.
  virtual void clear_start_coordinate() = 0;
};

class ConfigHeaderHost : public HeaderInputHost {
 public:
  virtual void update_status(const QString& text) = 0;
  // Scrolls the grid (and so the header) until the column is in view.
  virtual void show_header_column(int column) = 0;
  // A capture waiting for the column ends.
  virtual void end_capture_for(int column) = 0;
  // Keeps a header setting's step, whose change is made already.
  virtual void record_step(std::unique_ptr<editor::UndoStep> step) = 0;
  // The header's cells fitted to the grid's columns again.
  virtual void sync_header_widths() = 0;
  // The screen the "화면 확인" patches are taken from; may be null.
  virtual platform::ScreenReader* screen_reader() = 0;
  // The input backend: the target of a patch gets the keyboard focus through it.
  virtual platform::InputBackend* input_backend() = 0;
};

}  // namespace zendri::ui
