// Small building blocks of the window layout: plain painted panels, labels in the
// palette's colours, clickable link labels and the look of fixed-colour buttons.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace zendri::ui {

// A frame with a solid background and, optionally, a 1-pixel outline. Painted
// directly, so nothing cascades into its children.
class Panel : public QWidget {
  Q_OBJECT

 public:
  explicit Panel(QWidget* parent, const char* background, const char* border = nullptr);

  QColor background() const { return background_; }
  QColor border() const { return border_; }
  bool has_border() const { return border_.isValid(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor background_;
  QColor border_;
};

// A label in the given colour and FONT_FAMILY at the given size.
QLabel* make_label(QWidget* parent, const QString& text, int point_size, bool bold, const char* colour);

// A label that acts as a link: underlined, hand cursor, never takes the focus,
// `clicked` on a left click.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  LinkLabel(QWidget* parent, const QString& text, int point_size, const char* colour);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// Keeps the whole text of a narrow entry in view: whenever the text or the
// entry's size changes, the font is made smaller (from the entry's font at the
// time of the call, in half points, down to `min_point_size`) until the text
// fits. A text too long even then shows its start once the program sets it.
void keep_text_fitted(QLineEdit* entry, double min_point_size);
// The entry's placeholder text, shown while it is empty and has no focus (an
// entry with the focus waits for something else: a capture, typing).
void set_resting_placeholder(QLineEdit* entry, const QString& text);
// Fits the text again after the entry's room changed other than by a resize
// (its text margins).
void refit_text(QLineEdit* entry);
// The width the text of an entry may take without scrolling.
int entry_text_room(const QLineEdit* entry);

// Colours of a button drawn flat in fixed colours (action buttons, alignment
// buttons, toggles). Kept as dynamic properties of the button so that the hover
// reaction, the toggle look and the run state can each change one of them.
struct ButtonColours {
  QString background;
  QString foreground;
  QString pressed_background;
  QString pressed_foreground;
  QString disabled_foreground;  // empty: same as foreground
};

// `base` is the rest of the button's style: font size, padding, border.
void set_button_base_style(QPushButton* button, const QString& base);
void set_button_colours(QPushButton* button, const ButtonColours& colours);
ButtonColours button_colours(const QPushButton* button);
// Changes only the resting background (used by the hover reaction).
void set_button_background(QPushButton* button, const QString& background);
// The shared hover reaction: `hover` as the resting background while the pointer
// is over the enabled button, `normal` again when it leaves.
void add_hover_colours(QPushButton* button, const QString& normal, const QString& hover);

// A card of the window: a white panel with a 1-pixel outline, a heading (accent
// bar and bold title) and a body inset by `inset`. Returns (card, body); the
// caller places the card.
std::pair<Panel*, Panel*> make_card(QWidget* parent, const QString& title, int inset = 12);

// A full-width action button in fixed colours, bold 10 pt, white text; never takes
// the focus, so a field being edited keeps it (and does not commit) before the
// command runs.
QPushButton* make_action_button(QWidget* parent, const QString& text, std::function<void()> command,
                                const char* background, const char* active_background);

// A row of widgets that wraps onto further lines when it is narrower than they are
// together (the toolbar on a small screen): no widget is cut or squeezed below
// its own size.
class WrappingRow : public QWidget {
 public:
  explicit WrappingRow(QWidget* parent, int spacing = 8, int line_spacing = 6);
  // Added in order; each keeps its size hint.
  void add(QWidget* widget);
  // Whether the widgets may give up room down to their minimum to keep one line
  // (the default), or always keep their size hint and wrap instead.
  void set_squeezable(bool squeezable);
  // The widgets, in order (hidden ones included).
  const std::vector<QWidget*>& items() const { return widgets_; }
  int spacing() const { return spacing_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Places the widgets for `width` (when `apply`) and returns the height they take.
  int arrange(int width, bool apply) const;

  std::vector<QWidget*> widgets_;
  int spacing_;
  int line_spacing_;
  bool squeezable_ = true;
};

// A combo box that shows as much of its text as fits, ending in "…", and its whole
// text as tooltip when the box is too narrow for it.
class ElidingComboBox : public QComboBox {
 public:
  explicit ElidingComboBox(QWidget* parent = nullptr);
  // The tooltip while the whole text shows (the whole text is the tooltip otherwise).
  void set_base_tooltip(const QString& tip);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void update_tooltip();
  QString base_tooltip_;
};

}  // namespace zendri::ui
