// Paints the grid's cells (background, grid lines, vertically centred texts of
// one or more lines, the current-cell outline) and edits them in place.
#pragma once

#include <QHash>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace zendri::ui {

class SheetGrid;

// The in-place editor. Enter commits and moves down (Shift+Enter up), Tab right,
// Shift+Tab left; Alt+Enter and Ctrl+Enter break the line; Escape cancels.
class CellEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CellEditor(QWidget* parent);

 signals:
  // row_step / column_step: where the current cell goes after committing.
  void commit_requested(CellEditor* editor, int row_step, int column_step);
  void cancel_requested(CellEditor* editor);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
};

class SheetDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit SheetDelegate(SheetGrid* grid);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  CellEditor* open_editor() const { return editor_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // Laid-out lines, so that repainting the visible cells does not shape their
  // texts again. Bounded: emptied when it grows past a few screens of cells.
  const QStaticText& static_line(const QString& line, const QFont& font) const;

  SheetGrid* grid_;
  mutable QPointer<CellEditor> editor_;
  mutable QHash<QString, QStaticText> line_cache_;
  mutable QFont cache_font_;
};

}  // namespace zendri::ui
