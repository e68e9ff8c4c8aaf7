#include "app/ui/document_viewer.hpp"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "app/common/markdown_blocks.hpp"
#include "app/ui/app_icon.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

constexpr int BASE_POINT_SIZE = 10;
constexpr int BASE_SPACE_BELOW = 4;

// How one block style looks: font, colour, margins in pixels. A hanging indent
// (wrapped lines further in than the first) is a left margin with a negative
// first-line indent.
struct BlockLook {
  int point_size = BASE_POINT_SIZE;
  bool bold = false;
  bool code = false;
  const char* colour = Theme::TEXT;
  int above = 0;
  int below = BASE_SPACE_BELOW;
  int first_line_margin = 0;
  int wrapped_margin = 0;
};

BlockLook look_of(const std::string& style) {
  BlockLook look;
  if (style == "h1") {
    look.point_size = 15;
    look.bold = true;
    look.below = 12;
  } else if (style == "h2") {
    look.point_size = 12;
    look.bold = true;
    look.colour = Theme::ACCENT_ACTIVE;
    look.above = 14;
    look.below = 6;
  } else if (style == "h3") {
    look.point_size = 11;
    look.bold = true;
    look.above = 8;
    look.below = 4;
  } else if (style == "note") {
    look.colour = Theme::TEXT_MUTED;
    look.first_line_margin = look.wrapped_margin = 8;
  } else if (style == "bullet") {
    look.first_line_margin = 8;
    look.wrapped_margin = 28;
  } else if (style == "rule") {
    look.colour = Theme::BORDER;
  } else if (style == "code") {
    look.code = true;
    look.point_size = 9;
    look.first_line_margin = look.wrapped_margin = 12;
    look.below = 0;
  } else if (style == "tbl-title") {
    look.bold = true;
    look.above = 6;
    look.below = 1;
  } else if (style == "tbl-field") {
    look.colour = Theme::TEXT_MUTED;
    look.first_line_margin = look.wrapped_margin = 20;
    look.below = 0;
  }
  return look;
}

void write_blocks(QTextEdit* area, const std::vector<common::TextBlock>& blocks) {
  QTextDocument* doc = area->document();
  doc->clear();
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  bool first = true;
  for (const auto& block : blocks) {
    const BlockLook look = look_of(block.style);
    QTextBlockFormat paragraph;
    paragraph.setTopMargin(look.above);
    paragraph.setBottomMargin(look.below);
    paragraph.setLeftMargin(look.wrapped_margin);
    paragraph.setTextIndent(look.first_line_margin - look.wrapped_margin);
    paragraph.setProperty(QTextFormat::UserProperty, QString::fromStdString(block.style));
    QTextCharFormat chars;
    chars.setFont(look.code ? console_font(look.point_size) : ui_font(look.point_size, look.bold));
    chars.setForeground(theme_color(look.colour));
    if (first) {
      cursor.setBlockFormat(paragraph);
      cursor.setBlockCharFormat(chars);
      first = false;
    } else {
      cursor.insertBlock(paragraph, chars);
    }
    cursor.insertText(QString::fromStdString(block.text), chars);
  }
  cursor.endEditBlock();
}

// A window of its own that belongs to the parent: above it, without a task-bar
// entry. Escape closes it wherever the focus is inside it.
class ViewerWindow : public QDialog {
 public:
  using QDialog::QDialog;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      event->accept();
      close();
      return;
    }
    QDialog::keyPressEvent(event);
  }
};

QWidget* build_viewer(QWidget* parent, const QString& title, const std::vector<common::TextBlock>& blocks) {
  auto* viewer = new ViewerWindow(parent);
  viewer->setObjectName(QStringLiteral("document_viewer"));
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->setModal(false);
  viewer->setWindowTitle(title);
  _set_app_icon(viewer);
  QPalette pal = viewer->palette();
  pal.setColor(QPalette::Window, theme_color(Theme::BG));
  viewer->setPalette(pal);
  viewer->setAutoFillBackground(true);

  auto* column = new QVBoxLayout(viewer);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The card: a SURFACE panel with a 1-pixel outline, 12 pixels in from the sides
  // and the top, holding the text area and its scroll bar.
  auto* card_row = new QVBoxLayout();
  card_row->setContentsMargins(12, 12, 12, 0);
  auto* card = new Panel(viewer, Theme::SURFACE, Theme::BORDER);
  auto* card_box = new QVBoxLayout(card);
  card_box->setContentsMargins(1, 1, 1, 1);
  card_box->setSpacing(0);

  auto* area = new QTextEdit(card);
  area->setObjectName(QStringLiteral("document_text"));
  area->setFrameShape(QFrame::NoFrame);
  area->setFont(ui_font(BASE_POINT_SIZE));
  area->setLineWrapMode(QTextEdit::WidgetWidth);
  area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->viewport()->setCursor(Qt::ArrowCursor);
  QPalette text_pal = area->palette();
  text_pal.setColor(QPalette::Base, theme_color(Theme::SURFACE));
  text_pal.setColor(QPalette::Text, theme_color(Theme::TEXT));
  text_pal.setColor(QPalette::Highlight, theme_color(Theme::ACCENT_SOFT));
  text_pal.setColor(QPalette::HighlightedText, theme_color(Theme::TEXT));
  area->setPalette(text_pal);
  QTextDocument* doc = area->document();
  doc->setDocumentMargin(0);
  doc->setDefaultFont(ui_font(BASE_POINT_SIZE));
  write_blocks(area, blocks);
  // The inner margin, on the document's root frame (set once the text is in:
  // clearing a document resets it).
  QTextFrameFormat frame = doc->rootFrame()->frameFormat();
  frame.setLeftMargin(24);
  frame.setRightMargin(24);
  frame.setTopMargin(20);
  frame.setBottomMargin(20);
  doc->rootFrame()->setFrameFormat(frame);
  area->setTextCursor(QTextCursor(doc));  // no selection, at the start
  area->setReadOnly(true);
  // Selectable with the mouse, without a text cursor; keys scroll.
  area->setTextInteractionFlags(Qt::TextSelectableByMouse);
  card_box->addWidget(area);
  card_row->addWidget(card);
  column->addLayout(card_row, 1);

  // The button bar.
  auto* bar = new Panel(viewer, Theme::BG);
  auto* bar_box = new QHBoxLayout(bar);
  bar_box->setContentsMargins(12, 10, 12, 10);
  bar_box->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("닫기"), bar);
  close->setObjectName(QStringLiteral("document_close"));
  close->setCursor(Qt::PointingHandCursor);
  close->setFont(ui_font(10, true));
  close->setAutoDefault(false);
  set_button_base_style(close, QStringLiteral("font-size: 10pt; font-weight: bold; border: none;"
                                              " padding: 6px 26px;"));
  set_button_colours(close, {QString::fromLatin1(Theme::ACCENT), QString::fromLatin1(Theme::WHITE),
                             QString::fromLatin1(Theme::ACCENT_HOVER), QString::fromLatin1(Theme::WHITE), {}});
  QObject::connect(close, &QPushButton::clicked, viewer, &QWidget::close);
  bar_box->addWidget(close);
  column->addWidget(bar);

  // Placement: centred over the parent, laid out first so its size is current.
  viewer->resize(DOCUMENT_VIEWER_WIDTH, DOCUMENT_VIEWER_HEIGHT);
  QPoint place(DOCUMENT_VIEWER_FALLBACK_X, DOCUMENT_VIEWER_FALLBACK_Y);
  if (parent != nullptr) {
    QCoreApplication::sendPostedEvents(parent, QEvent::LayoutRequest);
    QWidget* top = parent->window();
    const QPoint origin = top->mapToGlobal(QPoint(0, 0));
    place = document_viewer_position(origin.x(), origin.y(), top->width(), top->height());
  }
  viewer->move(place);
  return viewer;
}

}  // namespace

QPoint document_viewer_position(int parent_x, int parent_y, int parent_width, int parent_height) {
  const auto half = [](int room) { return static_cast<int>(std::floor(room / 2.0)); };
  return {std::max(0, parent_x + half(parent_width - DOCUMENT_VIEWER_WIDTH)),
          std::max(0, parent_y + half(parent_height - DOCUMENT_VIEWER_HEIGHT))};
}

QWidget* _open_bundled_document(QWidget* parent, const QString& file_name, const QString& title,
                                Dialogs& dialogs, const common::PathEnvironment& env) {
  const auto path = common::_get_bundled_file_path(file_name.toStdString(), env);
  if (!path) {
    dialogs.show_error(parent, QStringLiteral("오류"), QStringLiteral("%1 파일을 찾을 수 없습니다.").arg(title));
    return nullptr;
  }
  std::string text;
  try {
    text = common::read_utf8_text_file(*path);
  } catch (const std::exception& e) {
    dialogs.show_error(parent, QStringLiteral("오류"),
                       QStringLiteral("%1을 열 수 없습니다:\n%2").arg(title, QString::fromUtf8(e.what())));
    return nullptr;
  }
  QWidget* viewer = build_viewer(parent, title, common::_markdown_to_blocks(text));
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  if (auto* area = viewer->findChild<QTextEdit*>(QStringLiteral("document_text"))) area->setFocus();
  return viewer;
}

}  // namespace zendri::ui
