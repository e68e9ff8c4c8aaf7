#include "app/ui/progress_canvas.hpp"

#include <QPainter>
#include <QResizeEvent>

#include "app/ui/theme.hpp"

namespace zendri::ui {

ProgressCanvas::ProgressCanvas(QWidget* parent) : QWidget(parent) {
  setFixedHeight(HEIGHT);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFont(ui_font(9, true));
}

void ProgressCanvas::set_fill_right(int right) {
  fill_right_ = right;
  update();
}

void ProgressCanvas::set_text(const QString& text) {
  text_ = text;
  update();
}

void ProgressCanvas::set_text_position(QPoint centre) {
  text_pos_ = centre;
  update();
}

void ProgressCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  laid_out_width_ = event->size().width();
  emit resized();
}

void ProgressCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme_color(Theme::PROGRESS_TRACK));
  if (fill_right_ > 0) p.fillRect(fill_rect(), theme_color(Theme::PROGRESS_FILL));
  if (!text_.isEmpty()) {
    p.setPen(theme_color(Theme::PROGRESS_TEXT));
    p.setFont(font());
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(text_);
    const QRect box(text_pos_.x() - w / 2 - 1, text_pos_.y() - fm.height() / 2, w + 2, fm.height());
    p.drawText(box, Qt::AlignCenter, text_);
  }
}

}  // namespace zendri::ui
