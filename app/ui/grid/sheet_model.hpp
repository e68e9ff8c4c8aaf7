// The texts of the grid: a table model over rows of UTF-8 strings.
//
// Each row keeps only the cells up to its last written one (an untouched row is an
// empty vector), so a large sheet with short texts costs little more than one
// std::string per filled cell. Row labels and the first row's colours belong to
// positions, not to the data: whichever row stands first is the note row.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/grid/cell_alignment.hpp"

namespace zendri::ui {

using SheetRows = std::vector<std::vector<std::string>>;
// Bytes a block of texts keeps (strings longer than the small-string buffer
// count their own allocation); what undo steps holding texts report as cost.
std::size_t texts_cost(const SheetRows& rows);

class SheetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit SheetModel(int rows, int columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  int row_count() const { return static_cast<int>(rows_.size()); }
  int column_count() const { return columns_; }

  // Reading and writing texts; writes emit no signal (see notify_cells_changed).
  const std::string& text(int row, int column) const;
  QString display_text(int row, int column) const;
  void set_text(int row, int column, std::string text);
  // The whole sheet, each row padded to the column count.
  SheetRows rows_copy() const;
  // The texts as kept: each row only up to its last written cell (cells past a
  // row's end are empty). For reading without a copy.
  const SheetRows& rows() const { return rows_; }
  // The rows as shared copies that never change (each up to its last written
  // cell), for a reader on another thread. Only rows written since the last call
  // are copied again.
  using SharedRow = std::shared_ptr<const std::vector<std::string>>;
  std::vector<SharedRow> shared_rows();
  // A block of texts, row by row.
  std::vector<std::string> block(int top, int left, int rows, int columns) const;
  void set_block(int top, int left, int rows, int columns, const std::vector<std::string>& texts);

  // Replaces every text; the shape becomes rows x columns (data beyond it is
  // taken into account by the caller). Sizes of the views stay.
  void replace_all(SheetRows data, int rows, int columns);
  // The same, giving back the texts held before (cells beyond the new shape
  // included).
  SheetRows exchange_all(SheetRows data, int rows, int columns);

  void notify_cells_changed(int top, int left, int bottom, int right);
  void notify_all_changed();

  // Shape changes with model notifications (the views follow). Removed and
  // reinserted rows and columns carry their texts.
  void insert_rows(int index, int count);
  void insert_rows(int index, SheetRows rows);
  SheetRows remove_rows(int index, int count);
  // texts_by_row[r][k] is the text of new column k in row r (may be empty).
  void insert_columns(int index, int count, const SheetRows& texts_by_row = {});
  SheetRows remove_columns(int index, int count);  // [row][k]
  // order[i] is the old index of the row (column) that ends up at position i.
  void permute_rows(const std::vector<int>& order);
  void permute_columns(const std::vector<int>& order);

  // Alignment by position (cell over row over column, centred by default).
  AlignmentMaps& alignments() { return alignments_; }
  const AlignmentMaps& alignments() const { return alignments_; }
  CellAlignment alignment(int row, int column) const { return alignments_.resolve(row, column); }

  // The first row: its label and colours.
  void set_note_row(const QString& label, const QColor& background, const QColor& foreground);
  const QString& note_row_label() const { return note_label_; }
  const QColor& note_row_background() const { return note_bg_; }
  const QColor& note_row_foreground() const { return note_fg_; }
  QString row_label(int row) const;
  static QString column_label(int column);

 private:
  void row_written(int row);
  void all_written();

  SheetRows rows_;
  int columns_ = 0;
  // shared_rows(): the copies handed out and which of them are out of date.
  std::vector<SharedRow> shared_;
  std::vector<char> shared_stale_;
  bool shared_valid_ = false;
  AlignmentMaps alignments_;
  QString note_label_;
  QColor note_bg_;
  QColor note_fg_;
};

}  // namespace zendri::ui
