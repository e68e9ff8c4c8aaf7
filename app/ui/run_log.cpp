#include "app/ui/run_log.hpp"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>

#include "app/common/local_time.hpp"
#include "app/ui/symbol_icons.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

// The text box's inner margins lie inside the scroll bar, which stays at the
// right edge of the frame.
class RunLogText : public QPlainTextEdit {
 public:
  explicit RunLogText(QWidget* parent) : QPlainTextEdit(parent) {
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
      if (!resizing_ && !scrolling_) following_ = newest_bottom() <= viewport()->height() + 1;
    });
  }
  using QPlainTextEdit::setViewportMargins;
  QSize sizeHint() const override {
    const QSize base = QPlainTextEdit::sizeHint();
    return preferred_height_ > 0 ? QSize(base.width(), preferred_height_) : base;
  }

  // The newest lines at the bottom of the box, the box full of the lines before
  // them. The box scrolls by lines of text (a long entry takes several) and at
  // its own maximum may show no more than the last of them: from there it goes
  // back a line at a time while the newest line stays whole in view.
  void scroll_to_end() {
    QScrollBar* bar = verticalScrollBar();
    scrolling_ = true;
    bar->setValue(bar->maximum());
    const int height = viewport()->height();
    while (bar->value() > 0) {
      bar->setValue(bar->value() - 1);
      if (newest_bottom() > height) {
        bar->setValue(bar->value() + 1);
        break;
      }
    }
    scrolling_ = false;
    following_ = true;
  }

  int preferred_height_ = 0;

 protected:
  // A box that showed the newest lines still shows them once it is taller or
  // shorter; one scrolled back by the user stays where it was.
  void resizeEvent(QResizeEvent* event) override {
    const bool follow = following_;
    resizing_ = true;
    QPlainTextEdit::resizeEvent(event);
    resizing_ = false;
    if (follow) scroll_to_end();
  }

 private:
  // Where the newest text ends in the box (every line ends with a line break:
  // the empty line after the last does not count).
  qreal newest_bottom() const {
    QTextBlock block = document()->lastBlock();
    if (block.length() <= 1 && block.previous().isValid()) block = block.previous();
    return blockBoundingGeometry(block).translated(contentOffset()).bottom();
  }

  bool following_ = true;
  bool resizing_ = false;
  bool scrolling_ = false;
};

}  // namespace

RunLog::RunLog(QWidget* parent) {
  auto [card, body] = make_card(parent, QStringLiteral("실행 로그"));
  card_ = card;
  auto* box = new QVBoxLayout(body);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);

  auto* frame = new Panel(body, Theme::CONSOLE_BG);
  auto* frame_box = new QHBoxLayout(frame);
  frame_box->setContentsMargins(0, 0, 0, 0);
  auto* log_text = new RunLogText(frame);
  log_text->setViewportMargins(8, 6, 8, 6);
  text_ = log_text;
  text_->setObjectName(QStringLiteral("debug_text"));
  text_->setFont(console_font(9));
  text_->setFrameShape(QFrame::NoFrame);
  text_->setReadOnly(true);
  // Nothing here is ever undone: without this the document keeps every line it
  // ever showed (and every line taken off its top) for an undo, and grows all
  // through a long run.
  text_->setUndoRedoEnabled(false);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: none;"
                                      " selection-background-color: %3;"
                                      " selection-color: %4; }")
                           .arg(QLatin1String(Theme::CONSOLE_BG), QLatin1String(Theme::CONSOLE_FG),
                                QLatin1String(Theme::CONSOLE_SELECT_BG), QLatin1String(Theme::TEXT)));
  text_->document()->setDocumentMargin(0);
  const int line = QFontMetrics(text_->font()).lineSpacing();
  // Ten lines where there is room, three on a short screen.
  text_->setMinimumHeight(line * 3 + 12 + 2);
  text_->setMaximumHeight(line * 10 + 12 + 2);
  text_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  frame_box->addWidget(text_);
  box->addWidget(frame);
}

namespace {

// The warning sign from a font that has it, in amber, never the emoji form a
// font without colour emoji draws as a box or an outline.
void insert_with_signs(QTextCursor& at, const QString& text) {
  const QString sign = warning_character();
  if (!text.contains(sign)) {
    at.insertText(text, QTextCharFormat());
    return;
  }
  QTextCharFormat sign_format;
  const QString family = warning_font_family();
  if (!family.isEmpty()) sign_format.setFontFamilies({family});
  sign_format.setForeground(QColor(0xB0, 0x60, 0x00));
  sign_format.setFontWeight(QFont::Bold);
  const QStringList parts = text.split(sign);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    QString part = parts[i];
    if (i > 0) {
      at.insertText(sign, sign_format);
      if (part.startsWith(QChar(0xFE0F))) part.remove(0, 1);
    }
    if (!part.isEmpty()) at.insertText(part, QTextCharFormat());
  }
}

}  // namespace

QString run_log_stamp(std::chrono::system_clock::time_point at) {
  // The seconds as the log file counts them (whole seconds, local time).
  return QString::fromStdString(common::local_time_text(at, common::LOCAL_CLOCK));
}

void RunLog::append(const std::vector<QString>& lines) {
  const auto now = std::chrono::system_clock::now();
  std::vector<RunLogLine> stamped;
  stamped.reserve(lines.size());
  for (const QString& line : lines) stamped.push_back({line, now});
  append(stamped);
}

void RunLog::append(const std::vector<RunLogLine>& lines) {
  if (lines.empty()) return;
  QString text;
  QString timestamp;
  std::time_t stamped_second = -1;
  for (const RunLogLine& line : lines) {
    const std::time_t second = std::chrono::system_clock::to_time_t(line.at);
    if (second != stamped_second) {
      stamped_second = second;
      timestamp = run_log_stamp(line.at);
    }
    text += QLatin1Char('[') + timestamp + QStringLiteral("] ") + line.text + QLatin1Char('\n');
    ++line_count_;
  }

  QTextCursor end(text_->document());
  end.movePosition(QTextCursor::End);
  insert_with_signs(end, text);

  if (line_count_ > MAX_LINES) {
    // The first (count - 500) text lines go.
    const int excess = line_count_ - MAX_LINES;
    QTextCursor head(text_->document());
    head.movePosition(QTextCursor::Start);
    head.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
    head.removeSelectedText();
    line_count_ = MAX_LINES;
  }

  static_cast<RunLogText*>(text_)->scroll_to_end();
  // Shown at once, even while the main thread stays busy.
  text_->viewport()->repaint();
}

void RunLog::prepend(const std::vector<QString>& lines) {
  if (lines.empty()) return;
  const QString timestamp = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
  QString text;
  for (const QString& line : lines) text += QLatin1Char('[') + timestamp + QStringLiteral("] ") + line + QLatin1Char('\n');
  QTextCursor start(text_->document());
  start.movePosition(QTextCursor::Start);
  if (line_count_ == 0) text.chop(1);  // an empty box has its one empty line already
  start.insertText(text);
  line_count_ += static_cast<int>(lines.size());
  if (line_count_ > MAX_LINES) {
    // The oldest lines after the summary go.
    const int excess = line_count_ - MAX_LINES;
    QTextCursor cut(text_->document());
    cut.movePosition(QTextCursor::Start);
    cut.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, static_cast<int>(lines.size()));
    cut.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
    cut.removeSelectedText();
    line_count_ = MAX_LINES;
  }
  text_->viewport()->repaint();
}

void RunLog::set_preferred_height(int height) {
  auto* text = static_cast<RunLogText*>(text_);
  if (text->preferred_height_ == height) return;
  text->preferred_height_ = height;
  text->updateGeometry();
}

void RunLog::clear() {
  text_->clear();
  line_count_ = 0;
}

}  // namespace zendri::ui
