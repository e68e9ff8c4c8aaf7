/*
 * Draws the row or column header of the grid and turns mouse presses on it into one of three
 * gestures. A press near a section edge resizes, a plain press on a wholly selected section may
 * become a move, and any other press goes to QHeaderView for selecting. The press handler picks
 * the gesture and stores it in member flags, which the move and release handlers read and the
 * release clears. A move never reorders the sections here: the header shows a drop line and emits
 * a signal with the sections and the target.
 */
#include "app/ui/grid/sheet_header.hpp"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>

#include "app/ui/grid/sheet_model.hpp"
#include "app/ui/grid/sheet_style.hpp"
#include "app/ui/grid/text_layout.hpp"

namespace zendri::ui {

SheetHeader::SheetHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
  setSectionsClickable(true);
  setSectionsMovable(false);  // moves are ours: the data moves, labels stay
  setHighlightSections(true);
  setSectionResizeMode(QHeaderView::Interactive);
  setMinimumSectionSize(sheet_style::MIN_SECTION_SIZE);
  setFont(sheet_style::sheet_font());
  // QHeaderView also reports resizes made by code, so the flag is set only during a handle drag.
  // The release handler uses it to tell a real resize from a mere click on the edge.
  connect(this, &QHeaderView::sectionResized, this, [this](int, int, int) {
    if (resizing_) resized_in_drag_ = true;
  });
}

// Keeps the pointer itself, so the marks must outlive their use here or be replaced first. Null
// turns marks off.
void SheetHeader::set_section_marks(const SectionMarks* marks) {
  marks_ = marks;
  viewport()->update();
}

// Returns the section whose size a press at pos would change, or -1. With a grip of 4 and a
// section from 100 to 180, position 102 belongs to the section before it, 177 to this one, and 140
// to none.
int SheetHeader::handle_at(int pos) const {
  int visual = visualIndexAt(pos);
  if (visual == -1) return -1;
  const int logical = logicalIndex(visual);
  const int start = sectionViewportPosition(logical);
  const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
  if (pos < start + grip) {
    // Hidden sections have no visible edge, so the search walks back to the nearest visible one.
    // The leading edge of the first section resizes nothing.
    while (visual > 0) {
      const int previous = logicalIndex(--visual);
      if (!isSectionHidden(previous)) return previous;
    }
    return -1;
  }
  if (pos > start + sectionSize(logical) - grip) return logical;
  return -1;
}

bool SheetHeader::section_wholly_selected(int section) const {
  const QItemSelectionModel* sel = selectionModel();
  if (sel == nullptr) return false;
  return orientation() == Qt::Vertical ? sel->isRowSelected(section, rootIndex())
                                       : sel->isColumnSelected(section, rootIndex());
}

bool SheetHeader::section_has_selection(int section) const {
  const QItemSelectionModel* sel = selectionModel();
  if (sel == nullptr) return false;
  return orientation() == Qt::Vertical ? sel->rowIntersectsSelection(section, rootIndex())
                                       : sel->columnIntersectsSelection(section, rootIndex());
}

std::vector<int> SheetHeader::wholly_selected_sections() const {
  std::vector<int> out;
  for (int s = 0; s < count(); ++s) {
    if (section_wholly_selected(s)) out.push_back(s);
  }
  return out;
}

// Gives an insertion position from 0 to count(), switching at the middle of a section. If section
// 2 starts at 40 and is 20 long, position 45 gives 2 and 50 gives 3. Beyond the last section the
// result is count().
int SheetHeader::drop_target(int pos) const {
  if (count() == 0) return 0;
  int logical = logicalIndexAt(pos);
  if (logical < 0) return pos < 0 ? 0 : count();
  const int start = sectionViewportPosition(logical);
  return pos < start + sectionSize(logical) / 2 ? logical : logical + 1;
}

void SheetHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
  if (!rect.isValid()) return;
  const bool vertical = orientation() == Qt::Vertical;
  const auto* sheet = qobject_cast<const SheetModel*>(model());
  QColor bg = sheet_style::HEADER_BG;
  QColor fg = sheet_style::HEADER_FG;
  const std::optional<SectionMark> mark = marks_ != nullptr ? marks_->section_mark(logical) : std::nullopt;
  // Row 0 takes its colours from the model, and neither marks nor the selection alter them. The
  // cast yields null for another kind of model, and the row is then painted like the rest.
  if (vertical && logical == 0 && sheet != nullptr) {
    bg = sheet->note_row_background();
    fg = sheet->note_row_foreground();
  } else {
    // A mark's colour wins over the selection's (the cells still show it).
    if (mark && mark->background.isValid()) {
      bg = mark->background;
    } else if (section_has_selection(logical)) {
      bg = sheet_style::SELECT_BG;
    }
    if (mark && mark->foreground.isValid()) fg = mark->foreground;
  }
  painter->fillRect(rect, bg);
  if (mark && mark->bar.isValid() && !(vertical && logical == 0)) {
    constexpr int BAR = 3;
    painter->fillRect(vertical ? QRect(rect.left(), rect.top(), BAR, rect.height())
                               : QRect(rect.left(), rect.top(), rect.width(), BAR),
                      mark->bar);
  }
  painter->setPen(sheet_style::GRID_LINE);
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());

  const QString label = model() ? model()->headerData(logical, orientation(), Qt::DisplayRole).toString()
                                : QString();
  if (label.isEmpty()) return;
  const QFontMetrics fm(font());
  const double line = std::max(1, fm.lineSpacing());
  // QRect::bottom() is the last pixel inside the rectangle, so 1 is added to get the edge.
  const double shift = vertical ? vertical_text_shift(rect.top(), rect.bottom() + 1, line, 1)
                                : header_text_shift(height(), line);
  const int top = rect.top() + sheet_style::TEXT_TOP_PADDING + static_cast<int>(shift);
  painter->setPen(fg);
  painter->setFont(font());
  const QRect text_rect(rect.left(), top, rect.width(), rect.bottom() + 1 - top);
  painter->drawText(text_rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, label);
}

void SheetHeader::paintEvent(QPaintEvent* event) {
  QHeaderView::paintEvent(event);
  if (!moving_ || move_target_ < 0) return;
  QPainter painter(viewport());
  // A target of count() has no section of its own, so the line goes at the end of the last one.
  // The fill starts one pixel before the edge and is 3 thick, which centres it.
  const int edge = move_target_ >= count()
                       ? sectionViewportPosition(count() - 1) + sectionSize(count() - 1)
                       : sectionViewportPosition(move_target_);
  const QColor accent = sheet_style::CURRENT_OUTLINE;
  if (orientation() == Qt::Horizontal) {
    painter.fillRect(edge - 1, 0, 3, viewport()->height(), accent);
  } else {
    painter.fillRect(0, edge - 1, viewport()->width(), 3, accent);
  }
}

void SheetHeader::mousePressEvent(QMouseEvent* event) {
  const int pos = along(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    const int handle = handle_at(pos);
    if (handle >= 0) {
      resizing_ = true;
      resized_in_drag_ = false;
      resize_section_ = handle;
      QHeaderView::mousePressEvent(event);
      return;
    }
    const int section = logicalIndexAt(pos);
    // The base class is not called here, because its press handling would change the selection
    // that is about to be dragged. Presses with a modifier skip this branch and select as usual.
    if (section >= 0 && event->modifiers() == Qt::NoModifier && section_wholly_selected(section)) {
      move_pending_ = true;
      moving_ = false;
      move_section_ = section;
      press_pos_ = event->position().toPoint();
      event->accept();
      return;
    }
  }
  // Above zero only while the base class handles a selecting press or move, or
  // section_clicked_alone is being emitted.
  ++selecting_;
  QHeaderView::mousePressEvent(event);
  --selecting_;
}

void SheetHeader::mouseMoveEvent(QMouseEvent* event) {
  if (move_pending_) {
    const QPoint p = event->position().toPoint();
    // Below the platform's drag distance the gesture still counts as a click, so a slightly shaky
    // press does not move data.
    if (!moving_ && (p - press_pos_).manhattanLength() >= QApplication::startDragDistance()) {
      moving_ = true;
      setCursor(Qt::ClosedHandCursor);
    }
    if (moving_) {
      move_target_ = drop_target(along(p));
      viewport()->update();
    }
    event->accept();
    return;
  }
  const int selecting = resizing_ ? 0 : 1;
  selecting_ += selecting;
  QHeaderView::mouseMoveEvent(event);
  selecting_ -= selecting;
}

void SheetHeader::mouseReleaseEvent(QMouseEvent* event) {
  if (move_pending_) {
    const bool was_moving = moving_;
    const int target = drop_target(along(event->position().toPoint()));
    // The state is cleared and a repaint requested before any signal, so slots see a finished
    // gesture and the drop line disappears.
    move_pending_ = false;
    moving_ = false;
    move_target_ = -1;
    unsetCursor();
    viewport()->update();
    if (was_moving) {
      // Sends all wholly selected sections, not just the one pressed. Without a drag, the else
      // branch reports the pressed section as a click, making up for the press withheld from the
      // base class.
      emit move_requested(wholly_selected_sections(), target);
    } else {
      ++selecting_;
      emit section_clicked_alone(move_section_);
      --selecting_;
    }
    event->accept();
    return;
  }
  // The base class ends its own resize first, so listeners of resize_finished get the final size.
  QHeaderView::mouseReleaseEvent(event);
  if (resizing_) {
    resizing_ = false;
    const int section = resize_section_;
    resize_section_ = -1;
    if (resized_in_drag_) emit resize_finished(section);
  }
}

}  // namespace zendri::ui
