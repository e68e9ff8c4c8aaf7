#pragma once
// Where the window's controls are on the screen, for scripts that drive the real
// program as a user would (the end-to-end tests): with ZENDRI_CONTROL_MAP set to
// a file name, that file holds one line per visible control, "name x y width
// height" in screen pixels, and is replaced whole whenever the layout changes.
// Names are the widgets' object names, plus the ones a provider adds (the
// header's entries per column, the grid's cells and row numbers, the profile
// list's rows). No cell text is written, only places.

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QTimer;
class QWidget;

namespace zendri::ui {

class SpreadsheetApp;

class ControlMap : public QObject {
 public:
  struct Entry {
    QString name;
    QRect rect;  // in the window's device-independent pixels, global
  };
  using Provider = std::function<void(std::vector<Entry>&)>;

  ControlMap(QWidget* window, QString file, Provider extra);

  // The map's text now (what the file gets), in screen pixels.
  QString text() const;
  // Writes the file when its text changed since the last write.
  void write_if_changed();

  // A widget's rectangle on the screen, in device-independent pixels.
  static QRect global_rect(const QWidget* widget);

 private:
  QWidget* window_;
  QString file_;
  Provider extra_;
  QString written_;
  QTimer* timer_ = nullptr;
};

// Attaches a map to the window when ZENDRI_CONTROL_MAP names a file; else nothing.
void attach_control_map(SpreadsheetApp& window);

}  // namespace zendri::ui
