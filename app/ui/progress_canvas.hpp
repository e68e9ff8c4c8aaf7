// The progress bar of the run-control card: a 22-pixel canvas with a track
// background, a filled rectangle from the left edge and one centred bold text.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace zendri::ui {

class ProgressCanvas : public QWidget {
  Q_OBJECT

 public:
  static constexpr int HEIGHT = 22;

  explicit ProgressCanvas(QWidget* parent = nullptr);

  // Width in pixels as laid out; 1 until the canvas has been given its size on
  // screen.
  int canvas_width() const { return laid_out_width_; }

  // The filled rectangle spans x from 0 to its right edge and the full height.
  int fill_right() const { return fill_right_; }
  QRect fill_rect() const { return QRect(0, 0, fill_right_, HEIGHT); }
  void set_fill_right(int right);

  QString text() const { return text_; }
  void set_text(const QString& text);

  // Centre of the text item.
  QPoint text_position() const { return text_pos_; }
  void set_text_position(QPoint centre);

  QSize sizeHint() const override { return {200, HEIGHT}; }
  QSize minimumSizeHint() const override { return {0, HEIGHT}; }

 signals:
  void resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int laid_out_width_ = 1;
  int fill_right_ = 0;
  QString text_;
  QPoint text_pos_{0, HEIGHT / 2};
};

}  // namespace zendri::ui
