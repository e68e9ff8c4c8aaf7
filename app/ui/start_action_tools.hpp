// The toolbar's profile-wide settings around the start action: the start
// coordinate entry and its event box, its window binding's chain mark, the
// screen-check wait time ("10초"), the wait for a bound window ("창 대기"), and
// the pace and after-row check shown again with them. Each change is one undo
// step of the document; showing puts the widgets back from the document.
//
// It knows the place that holds it only through StartActionHost.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "app/editor/document.hpp"
#include "app/editor/undo_history.hpp"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace zendri::ui {

class PaceControl;
class RowCheckControl;

class StartActionHost {
 public:
  virtual ~StartActionHost() = default;
  virtual void update_status(const QString& text) = 0;
  // Runs a step and keeps it in the undo history.
  virtual void push_step(std::unique_ptr<editor::UndoStep> step) = 0;
  // The run records' choice shown again from the document.
  virtual void show_records_choice() = 0;
};

// The widgets, once built (any may be null).
struct StartActionWidgets {
  QLineEdit* coordinate = nullptr;
  QComboBox* event = nullptr;
  QDoubleSpinBox* screen_wait = nullptr;
  QDoubleSpinBox* window_wait = nullptr;
  PaceControl* pace = nullptr;
  RowCheckControl* row_check = nullptr;
};

class StartActionTools : public QObject {
 public:
  StartActionTools(editor::EditorDocument& document, StartActionHost& host, QObject* parent = nullptr);

  void set_widgets(const StartActionWidgets& widgets) { w_ = widgets; }

  // Every widget shown from the document.
  void show();
  // The start coordinate's chain mark, the window wait, the pace and the records'
  // choice shown from the document.
  void show_window_mark();

  // The user's changes, each one undo step.
  void on_event_change(const QString& text);
  void on_screen_wait_change(double seconds);
  void on_window_wait_change(double seconds);
  // The start coordinate becomes a plain screen position.
  void unbind_window();

 private:
  void show_screen_wait();

  editor::EditorDocument& document_;
  StartActionHost& host_;
  StartActionWidgets w_;
};

}  // namespace zendri::ui
