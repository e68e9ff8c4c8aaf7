// Column header and row index of the grid: our look, boundary drags with a state
// that can be asked for, and moving whole rows or columns by dragging them.
//
// Pressing a section that is not selected selects it (Shift and Ctrl as usual);
// pressing a selected whole row (column) and dragging it moves every selected
// whole row (column) to the drop position.
#pragma once

#include <QColor>
#include <QHeaderView>

#include <optional>
#include <vector>

namespace zendri::ui {

// A mark drawn over a section's plain look (the row outcomes of a run).
struct SectionMark {
  QColor background;
  QColor foreground;
  QColor bar;  // a bar at the section's leading edge; invalid: none
};

// Answers which sections carry a mark; asked while painting.
class SectionMarks {
 public:
  virtual ~SectionMarks() = default;
  virtual std::optional<SectionMark> section_mark(int section) const = 0;
};

class SheetHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit SheetHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

  // True from pressing a section boundary until the button is released.
  bool is_resize_dragging() const { return resizing_; }
  // Whether pos (along the header) lies on a boundary that can be dragged; the
  // section it resizes, or -1.
  int handle_at(int pos) const;
  // The section under a position along the header, or -1 past the last one.
  int section_at(int pos) const { return logicalIndexAt(pos); }
  bool is_moving() const { return moving_; }
  // True while a press, drag or release on the sections selects rows (columns):
  // the grid then scrolls only along this header.
  bool is_selecting() const { return selecting_ > 0; }
  // Marks drawn over the sections; nullptr for none. Not owned.
  void set_section_marks(const SectionMarks* marks);

 signals:
  void resize_finished(int section);
  // The sections (ascending) are to move before position target.
  void move_requested(const std::vector<int>& sections, int target);
  void section_clicked_alone(int section);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool section_wholly_selected(int section) const;
  bool section_has_selection(int section) const;
  std::vector<int> wholly_selected_sections() const;
  int drop_target(int pos) const;
  int along(const QPoint& p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }

  const SectionMarks* marks_ = nullptr;
  int selecting_ = 0;
  bool resizing_ = false;
  int resize_section_ = -1;
  bool resized_in_drag_ = false;
  bool move_pending_ = false;
  bool moving_ = false;
  int move_section_ = -1;
  int move_target_ = -1;
  QPoint press_pos_;
};

}  // namespace zendri::ui
