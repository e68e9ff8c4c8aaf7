#include "app/ui/status_bar_layout.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

#include "app/ui/widgets.hpp"

namespace zendri::ui {

StatusBarArrangement::StatusBarArrangement(QWidget* bar, QGridLayout* grid, QWidget* dot, QLabel* text,
                                           WrappingRow* tools, QString reference)
    : QObject(bar), bar_(bar), grid_(grid), dot_(dot), text_(text), tools_(tools), reference_(std::move(reference)) {
  bar->installEventFilter(this);
  // The pieces' sizes change once they are polished (styles, fonts).
  tools->installEventFilter(this);
  arrange();
}

bool StatusBarArrangement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bar_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) arrange();
  if (watched == tools_ && event->type() == QEvent::LayoutRequest) arrange();
  return false;
}

void StatusBarArrangement::arrange() {
  const QMargins outer = grid_->contentsMargins();
  const int room = bar_->width() - outer.left() - outer.right() - dot_->sizeHint().width();

  const QMargins text_margins = text_->contentsMargins();
  const QFontMetrics metrics(text_->font());
  const auto text_height = [&](int width) {
    const int inner = std::max(1, width - text_margins.left() - text_margins.right());
    return metrics.boundingRect(QRect(0, 0, inner, 100000), Qt::TextWordWrap, reference_).height() +
           text_margins.top() + text_margins.bottom();
  };

  // The widths at which the tools' pieces break into lines differently: every run
  // of neighbouring pieces on one line.
  std::vector<int> pieces;
  for (QWidget* piece : tools_->items()) {
    if (!piece->isHidden()) pieces.push_back(piece->sizeHint().expandedTo(piece->minimumSizeHint()).width());
  }
  // Beside the text: a gap before the tools.
  const int tool_margins = GAP + RIGHT_MARGIN;
  std::set<int> widths;
  for (size_t first = 0; first < pieces.size(); ++first) {
    int run = 0;
    for (size_t last = first; last < pieces.size(); ++last) {
      run += pieces[last] + (last > first ? tools_->spacing() : 0);
      widths.insert(run + tool_margins);
    }
  }

  // The lowest bar for the resting text; between two as low, the one with the
  // more room for the text (a longer status takes fewer lines there).
  bool best_below = true;
  const int dot_width = dot_->sizeHint().width();
  // Under the text: the whole width, lines starting where the text starts, or
  // nearer the edge where that saves a line.
  const int full = room + dot_width;
  tools_->setContentsMargins(dot_width, 0, RIGHT_MARGIN, 0);
  int below_margin = dot_width;
  int below_height = tools_->heightForWidth(full);
  tools_->setContentsMargins(GAP, 0, RIGHT_MARGIN, 0);
  if (tools_->heightForWidth(full) < below_height) {
    below_margin = GAP;
    below_height = tools_->heightForWidth(full);
  }
  int best_width = full;
  int best_height = text_height(room) + below_height;
  int best_text_room = room;
  for (const int width : widths) {
    const int text_room = room - width;
    if (text_room < MIN_TEXT_ROOM) continue;
    const int height = std::max(text_height(text_room), tools_->heightForWidth(width));
    if (height < best_height || (height == best_height && text_room > best_text_room)) {
      best_below = false;
      best_width = width;
      best_height = height;
      best_text_room = text_room;
    }
  }
  tools_->setContentsMargins(best_below ? below_margin : GAP, 0, RIGHT_MARGIN, 0);
  if (placed_ && best_below == below_ && best_width == tools_width_) return;
  placed_ = true;
  below_ = best_below;
  tools_width_ = best_width;
  grid_->removeWidget(tools_);
  // At most as wide as chosen (the layout asks its height for that width); never
  // narrower than its widest piece, so the bar (and the window) may still shrink
  // to that.
  tools_->setMaximumWidth(best_width);
  if (below_) {
    grid_->addWidget(tools_, 1, 0, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
  } else {
    grid_->addWidget(tools_, 0, 2, Qt::AlignVCenter);
  }
}

}  // namespace zendri::ui
