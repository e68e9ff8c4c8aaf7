// The position preview: a layer over every screen that marks where each column
// (and the start coordinate) will act, with the column's letter and event. It is
// transparent, takes no input (clicks go to the windows under it) and stays on
// top. Only the markers belong to the window (a shape mask), so it shows the same
// with or without a compositing manager. A marker is a ring around its spot with
// the spot itself left clear (a hole of CLEAR_RADIUS around the point) and its
// label beside it: what it points at is never covered.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace zendri::ui {

struct PositionMarker {
  QString label;  // "A 클릭", "시작 더블클릭"
  QPoint point;   // screen pixels (the platform's, as captured)
  bool bound = false;   // at its window's current place
  bool missing = false; // bound, but the window was not found: its last screen position
};

class PositionOverlay : public QWidget {
 public:
  static constexpr int CLEAR_RADIUS = 6;
  PositionOverlay();
  // Shows the markers over the virtual desktop, replacing any shown before.
  void show_markers(std::vector<PositionMarker> markers);
  const std::vector<PositionMarker>& markers() const { return markers_; }
  // Where a marker's label box is drawn, in this widget's coordinates.
  QRect label_rect(const PositionMarker& marker) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPoint local(QPoint screen_point) const;
  std::vector<PositionMarker> markers_;
  double ratio_ = 1.0;
};

}  // namespace zendri::ui
