#include "app/ui/grid/sheet_delegate.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_style.hpp"
#include "app/ui/grid/text_layout.hpp"

namespace zendri::ui {

namespace {

// The lines of a cell text as shown: CR before LF and lone CRs are not drawn.
QStringList display_lines(const QString& text) {
  // "a\r\nb" gives "a" and "b". A trailing line feed yields a further empty line, so it still
  // takes up height.
  QString t = text;
  t.remove(QLatin1Char('\r'));
  return t.split(QLatin1Char('\n'));
}

}  // namespace

CellEditor::CellEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(false);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFont(sheet_style::sheet_font());
  document()->setDocumentMargin(2);
  setStyleSheet(QStringLiteral(
      "QPlainTextEdit { background: #FFFFFF; color: #202124; border: 2px solid #1A73E8; }"));
  connect(this, &QPlainTextEdit::textChanged, this, &CellEditor::fit_height);
}

void CellEditor::set_cell_rect(const QRect& rect) {
  cell_rect_ = rect;
  fit_height();
}

void CellEditor::fit_height() {
  if (!cell_rect_.isValid()) return;
  const int lines = std::max(1, document()->blockCount());
  const int needed = lines * std::max(1, fontMetrics().lineSpacing()) + 10;
  QRect rect = cell_rect_;
  if (needed > rect.height() && parentWidget() != nullptr) {
    rect.setHeight(std::min(needed, std::max(rect.height(), parentWidget()->height() - rect.top())));
  }
  if (rect != geometry()) setGeometry(rect);
}

bool CellEditor::event(QEvent* event) {
  // Tab must reach keyPressEvent instead of moving the focus.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

// Commit requests carry a row step and a column step: Enter asks for (1, 0), Shift+Enter for (-1,
// 0), Tab for (0, 1). Keys not handled here go on to the base class as ordinary typing.
void CellEditor::keyPressEvent(QKeyEvent* event) {
  const auto mods = event->modifiers();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Alt or Ctrl is tested first, so Enter with either of them breaks the line even when Shift
      // is held too.
      if (mods & (Qt::AltModifier | Qt::ControlModifier)) {
        insertPlainText(QStringLiteral("\n"));
      } else {
        emit commit_requested(this, (mods & Qt::ShiftModifier) ? -1 : 1, 0);
      }
      return;
    case Qt::Key_Tab:
      emit commit_requested(this, 0, (mods & Qt::ShiftModifier) ? -1 : 1);
      return;
    // Qt usually reports Shift+Tab as Backtab, so this key always steps left without looking at
    // the modifiers.
    case Qt::Key_Backtab:
      emit commit_requested(this, 0, -1);
      return;
    case Qt::Key_Escape:
      emit cancel_requested(this);
      return;
    default:
      QPlainTextEdit::keyPressEvent(event);
  }
}

SheetDelegate::SheetDelegate(SheetGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

const QStaticText& SheetDelegate::static_line(const QString& line, const QFont& font) const {
  constexpr qsizetype MAX_CACHED_LINES = 8192;
  // The cache is keyed by the line's text alone, so its entries are valid for one font only.
  // isCopyOf is a quick test for shared font data that spares the full comparison in the common
  // case.
  const bool same_font = font.isCopyOf(cache_font_) || font == cache_font_;
  if (line_cache_.size() > MAX_CACHED_LINES || !same_font) {
    line_cache_.clear();
    cache_font_ = font;
  }
  auto it = line_cache_.find(line);
  if (it == line_cache_.end()) {
    QStaticText text(line);
    // The default format detection could take a cell text such as "<b>x</b>" for rich text and
    // hide its tags.
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    // Preparing with the font makes size() report the width in that font, which paint needs for
    // aligning before anything is drawn.
    text.prepare(QTransform(), font);
    it = line_cache_.insert(line, text);
  }
  return it.value();
}

void SheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  const SheetModel* model = grid_->sheet_model();
  const int row = index.row();
  const int column = index.column();
  const QRect rect = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const bool note = row == 0;

  painter->fillRect(rect, selected ? sheet_style::SELECT_BG
                                   : (note ? model->note_row_background() : sheet_style::SURFACE));
  // Grid lines on the right and bottom edges (solid fills: much cheaper than lines).
  // Inside a selection the lines are darker, so that two neighbouring cells
  // never read as one text.
  const QColor& grid_line = selected ? sheet_style::SELECT_GRID_LINE : sheet_style::GRID_LINE;
  painter->fillRect(rect.right(), rect.top(), 1, rect.height(), grid_line);
  painter->fillRect(rect.left(), rect.bottom(), rect.width(), 1, grid_line);

  const std::string& raw = model->text(row, column);
  if (!raw.empty()) {
    const QStringList lines = display_lines(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
    const QFontMetrics& fm = option.fontMetrics;
    const int line = std::max(1, fm.lineSpacing());
    const int n = static_cast<int>(lines.size());
    const double shift = vertical_text_shift(rect.top(), rect.bottom() + 1, line, n);
    const int top = rect.top() + sheet_style::TEXT_TOP_PADDING + static_cast<int>(shift);
    const CellAlignment align = model->alignment(row, column);
    const int pad = sheet_style::TEXT_SIDE_PADDING;
    const int avail = rect.width() - 2 * pad;

    painter->setFont(option.font);
    // Copies (shared, cheap): a later insertion into the cache may move its entries.
    std::vector<QStaticText> texts(lines.size());
    std::vector<int> widths(lines.size());
    // A line wider than the cell shows its start and ends in "…", from the left
    // edge whatever the alignment; lines that fit keep their alignment.
    std::vector<bool> elided(lines.size(), false);
    int widest = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const auto k = static_cast<size_t>(i);
      texts[k] = static_line(lines[i], option.font);
      widths[k] = static_cast<int>(std::ceil(texts[k].size().width()));
      if (widths[k] > avail) {
        texts[k] = static_line(elide_line_end(fm, lines[i], avail), option.font);
        widths[k] = static_cast<int>(std::ceil(texts[k].size().width()));
        elided[k] = true;
      }
      widest = std::max(widest, widths[k]);
    }
    const bool clip = widest > avail || top + n * line > rect.bottom() + 1;
    if (clip) {
      painter->save();
      painter->setClipRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->setPen(note && !selected ? model->note_row_foreground() : sheet_style::TEXT);
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<size_t>(i);
      const int w = widths[k];
      int x = rect.left() + pad;
      if (elided[k]) {
        // From the start.
      } else if (align == CellAlignment::Right) {
        x = rect.right() + 1 - pad - w;
      } else if (align == CellAlignment::Center) {
        x = rect.left() + (rect.width() - w) / 2;
      }
      // QStaticText is placed by the top of its line box, which starts at the
      // font's leading above the ascent.
      // Lines that do not fit whole are left out (the first is always drawn).
      const int line_top = top + i * line;
      if (i > 0 && line_top + line > rect.bottom() + 1) break;
      painter->drawStaticText(QPoint(x, line_top), texts[k]);
    }
    if (clip) painter->restore();
  }

  if ((option.state & QStyle::State_HasFocus) && grid_->hasFocus()) {
    painter->setPen(QPen(sheet_style::CURRENT_OUTLINE, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
  }
}

QSize SheetDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const std::string& raw = grid_->sheet_model()->text(index.row(), index.column());
  const QFontMetrics& fm = option.fontMetrics;
  const int line = std::max(1, fm.lineSpacing());
  // An empty cell still asks for the height of one line.
  if (raw.empty()) return {2 * sheet_style::TEXT_SIDE_PADDING, line + 2 * sheet_style::TEXT_TOP_PADDING};
  const QStringList lines =
      display_lines(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
  int widest = 0;
  for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
  return {widest + 2 * sheet_style::TEXT_SIDE_PADDING + 2,
          static_cast<int>(lines.size()) * line + 2 * sheet_style::TEXT_TOP_PADDING + 1};
}

QWidget* SheetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex&) const {
  auto* editor = new CellEditor(parent);
  // The order matters: commitData makes the view call setModelData while the editor still holds
  // its text, then the editor closes, and only then does the current cell move. The const_cast is
  // needed because this method is const and emitting these signals is not.
  connect(editor, &CellEditor::commit_requested, this,
          [this](CellEditor* e, int row_step, int column_step) {
            auto* self = const_cast<SheetDelegate*>(this);
            emit self->commitData(e);
            emit self->closeEditor(e, QAbstractItemDelegate::NoHint);
            grid_->move_current(row_step, column_step);
          });
  connect(editor, &CellEditor::cancel_requested, this, [this](CellEditor* e) {
    auto* self = const_cast<SheetDelegate*>(this);
    // No commitData comes before this, so the typed text is dropped and the cell keeps its old
    // one.
    emit self->closeEditor(e, QAbstractItemDelegate::RevertModelCache);
  });
  editor_ = editor;
  return editor;
}

void SheetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* e = qobject_cast<CellEditor*>(editor);
  if (e == nullptr) return;
  e->setPlainText(grid_->sheet_model()->display_text(index.row(), index.column()));
  // setPlainText leaves the cursor at the start; moving it lets typing continue after the existing
  // text.
  e->moveCursor(QTextCursor::End);
}

void SheetDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  auto* e = qobject_cast<CellEditor*>(editor);
  if (e == nullptr) return;
  grid_->commit_edit(index.row(), index.column(), e->toPlainText());
}

void SheetDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
  if (auto* e = qobject_cast<CellEditor*>(editor); e != nullptr) {
    e->set_cell_rect(option.rect);
  } else {
    editor->setGeometry(option.rect);
  }
}

bool SheetDelegate::eventFilter(QObject* object, QEvent* event) {
  // The editor handles its own keys (Enter, Tab, Escape); the base filter still
  // commits when the focus leaves the editor.
  if (event->type() == QEvent::KeyPress && qobject_cast<CellEditor*>(object) != nullptr) {
    // Returning false lets the key travel on to the editor; the base filter would act on Tab,
    // Enter and Escape first.
    return false;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace zendri::ui
