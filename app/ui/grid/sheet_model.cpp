#include "app/ui/grid/sheet_model.hpp"

#include <algorithm>

#include "app/ui/grid/sheet_style.hpp"

namespace zendri::ui {

std::size_t texts_cost(const SheetRows& rows) {
  std::size_t total = rows.capacity() * sizeof(std::vector<std::string>);
  for (const auto& row : rows) {
    total += row.capacity() * sizeof(std::string);
    for (const auto& text : row) {
      if (text.capacity() > 15) total += text.capacity() + 1;
    }
  }
  return total;
}

namespace {

const std::string EMPTY_TEXT;

// Drops trailing empty cells so a row keeps only what it needs.
void trim_row(std::vector<std::string>& row) {
  while (!row.empty() && row.back().empty()) row.pop_back();
  if (row.empty()) row.shrink_to_fit();
}

Qt::Alignment qt_alignment(CellAlignment align) {
  switch (align) {
    case CellAlignment::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case CellAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlignment::Center: break;
  }
  return Qt::AlignCenter;
}

}  // namespace

SheetModel::SheetModel(int rows, int columns, QObject* parent)
    : QAbstractTableModel(parent),
      rows_(static_cast<size_t>(std::max(0, rows))),
      columns_(std::max(0, columns)),
      note_label_(QStringLiteral("비고")),
      note_bg_(sheet_style::NOTE_ROW_BG),
      note_fg_(sheet_style::NOTE_ROW_FG) {}

int SheetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : row_count();
}

int SheetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return display_text(index.row(), index.column());
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(qt_alignment(alignment(index.row(), index.column())));
    case Qt::BackgroundRole:
      return index.row() == 0 ? note_bg_ : sheet_style::SURFACE;
    case Qt::ForegroundRole:
      return index.row() == 0 ? note_fg_ : sheet_style::TEXT;
    default:
      return {};
  }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DisplayRole) {
    return orientation == Qt::Horizontal ? column_label(section) : row_label(section);
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

const std::string& SheetModel::text(int row, int column) const {
  if (row < 0 || row >= row_count() || column < 0) return EMPTY_TEXT;
  const auto& r = rows_[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < r.size() ? r[static_cast<size_t>(column)] : EMPTY_TEXT;
}

QString SheetModel::display_text(int row, int column) const {
  const std::string& t = text(row, column);
  return t.empty() ? QString() : QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

void SheetModel::set_text(int row, int column, std::string text) {
  if (row < 0 || row >= row_count() || column < 0 || column >= columns_) return;
  row_written(row);
  auto& r = rows_[static_cast<size_t>(row)];
  const auto c = static_cast<size_t>(column);
  if (c >= r.size()) {
    if (text.empty()) return;
    r.resize(c + 1);
  }
  r[c] = std::move(text);
  if (c + 1 == r.size() && r[c].empty()) trim_row(r);
}

void SheetModel::row_written(int row) {
  if (shared_valid_ && static_cast<size_t>(row) < shared_stale_.size()) shared_stale_[static_cast<size_t>(row)] = 1;
}

void SheetModel::all_written() { shared_valid_ = false; }

std::vector<SheetModel::SharedRow> SheetModel::shared_rows() {
  if (!shared_valid_ || shared_.size() != rows_.size()) {
    shared_.assign(rows_.size(), nullptr);
    shared_stale_.assign(rows_.size(), 1);
    shared_valid_ = true;
  }
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (!shared_stale_[r]) continue;
    shared_stale_[r] = 0;
    shared_[r] = rows_[r].empty() ? nullptr : std::make_shared<const std::vector<std::string>>(rows_[r]);
  }
  return shared_;
}

SheetRows SheetModel::rows_copy() const {
  SheetRows out(rows_.size());
  const auto cols = static_cast<size_t>(columns_);
  for (size_t r = 0; r < rows_.size(); ++r) {
    out[r].reserve(cols);
    out[r].assign(rows_[r].begin(), rows_[r].end());
    out[r].resize(cols);
  }
  return out;
}

std::vector<std::string> SheetModel::block(int top, int left, int rows, int columns) const {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(std::max(0, rows)) * static_cast<size_t>(std::max(0, columns)));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) out.push_back(text(top + r, left + c));
  }
  return out;
}

void SheetModel::set_block(int top, int left, int rows, int columns,
                           const std::vector<std::string>& texts) {
  size_t k = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c, ++k) {
      if (k < texts.size()) set_text(top + r, left + c, texts[k]);
    }
  }
}

void SheetModel::replace_all(SheetRows data, int rows, int columns) {
  SheetRows old = exchange_all(std::move(data), rows, columns);
  // The old texts go last, once the new ones are in place.
  old = SheetRows();
}

SheetRows SheetModel::exchange_all(SheetRows data, int rows, int columns) {
  all_written();
  rows = std::max(0, rows);
  columns = std::max(0, columns);
  SheetRows tail;
  if (columns < columns_) {
    beginRemoveColumns({}, columns, columns_ - 1);
    columns_ = columns;
    endRemoveColumns();
  }
  if (rows < row_count()) {
    beginRemoveRows({}, rows, row_count() - 1);
    tail.assign(std::make_move_iterator(rows_.begin() + rows), std::make_move_iterator(rows_.end()));
    rows_.resize(static_cast<size_t>(rows));
    endRemoveRows();
  }
  if (columns > columns_) {
    beginInsertColumns({}, columns_, columns - 1);
    columns_ = columns;
    endInsertColumns();
  }
  if (rows > row_count()) {
    beginInsertRows({}, row_count(), rows - 1);
    rows_.resize(static_cast<size_t>(rows));
    endInsertRows();
  }
  data.resize(static_cast<size_t>(rows));
  for (auto& row : data) {
    if (row.size() > static_cast<size_t>(columns)) row.resize(static_cast<size_t>(columns));
    trim_row(row);
  }
  rows_.swap(data);
  notify_all_changed();
  data.insert(data.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
  return data;
}

void SheetModel::notify_cells_changed(int top, int left, int bottom, int right) {
  if (row_count() == 0 || columns_ == 0) return;
  top = std::clamp(top, 0, row_count() - 1);
  bottom = std::clamp(bottom, 0, row_count() - 1);
  left = std::clamp(left, 0, columns_ - 1);
  right = std::clamp(right, 0, columns_ - 1);
  emit dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole, Qt::EditRole});
}

void SheetModel::notify_all_changed() {
  notify_cells_changed(0, 0, row_count() - 1, columns_ - 1);
  if (row_count() > 0) emit headerDataChanged(Qt::Vertical, 0, row_count() - 1);
  if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void SheetModel::insert_rows(int index, int count) {
  if (count <= 0) return;
  insert_rows(index, SheetRows(static_cast<size_t>(count)));
}

void SheetModel::insert_rows(int index, SheetRows rows) {
  if (rows.empty()) return;
  index = std::clamp(index, 0, row_count());
  const int count = static_cast<int>(rows.size());
  for (auto& row : rows) {
    if (row.size() > static_cast<size_t>(columns_)) row.resize(static_cast<size_t>(columns_));
    trim_row(row);
  }
  if (shared_valid_ && shared_.size() == rows_.size()) {
    shared_.insert(shared_.begin() + index, static_cast<size_t>(count), nullptr);
    shared_stale_.insert(shared_stale_.begin() + index, static_cast<size_t>(count), 1);
  } else {
    all_written();
  }
  beginInsertRows({}, index, index + count - 1);
  rows_.insert(rows_.begin() + index, std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
  endInsertRows();
  emit headerDataChanged(Qt::Vertical, index, row_count() - 1);
}

SheetRows SheetModel::remove_rows(int index, int count) {
  SheetRows removed;
  if (index < 0 || index >= row_count() || count <= 0) return removed;
  count = std::min(count, row_count() - index);
  beginRemoveRows({}, index, index + count - 1);
  removed.assign(std::make_move_iterator(rows_.begin() + index),
                 std::make_move_iterator(rows_.begin() + index + count));
  rows_.erase(rows_.begin() + index, rows_.begin() + index + count);
  if (shared_valid_ && shared_.size() == rows_.size() + static_cast<size_t>(count)) {
    shared_.erase(shared_.begin() + index, shared_.begin() + index + count);
    shared_stale_.erase(shared_stale_.begin() + index, shared_stale_.begin() + index + count);
  } else {
    all_written();
  }
  endRemoveRows();
  if (index < row_count()) emit headerDataChanged(Qt::Vertical, index, row_count() - 1);
  return removed;
}

void SheetModel::insert_columns(int index, int count, const SheetRows& texts_by_row) {
  all_written();
  if (count <= 0) return;
  index = std::clamp(index, 0, columns_);
  beginInsertColumns({}, index, index + count - 1);
  columns_ += count;
  for (size_t r = 0; r < rows_.size(); ++r) {
    auto& row = rows_[r];
    const bool has_texts = r < texts_by_row.size() && !texts_by_row[r].empty();
    if (static_cast<size_t>(index) < row.size()) {
      row.insert(row.begin() + index, static_cast<size_t>(count), std::string());
    } else if (has_texts) {
      row.resize(static_cast<size_t>(index + count));
    }
    if (has_texts) {
      const auto& texts = texts_by_row[r];
      for (int k = 0; k < count && static_cast<size_t>(k) < texts.size(); ++k) {
        row[static_cast<size_t>(index + k)] = texts[static_cast<size_t>(k)];
      }
    }
    trim_row(row);
  }
  endInsertColumns();
  emit headerDataChanged(Qt::Horizontal, index, columns_ - 1);
}

SheetRows SheetModel::remove_columns(int index, int count) {
  all_written();
  SheetRows removed;
  if (index < 0 || index >= columns_ || count <= 0) return removed;
  count = std::min(count, columns_ - index);
  removed.resize(rows_.size());
  beginRemoveColumns({}, index, index + count - 1);
  for (size_t r = 0; r < rows_.size(); ++r) {
    auto& row = rows_[r];
    if (static_cast<size_t>(index) >= row.size()) continue;
    const auto first = row.begin() + index;
    const auto last = row.begin() + std::min<size_t>(row.size(), static_cast<size_t>(index + count));
    removed[r].assign(std::make_move_iterator(first), std::make_move_iterator(last));
    trim_row(removed[r]);
    row.erase(first, last);
    trim_row(row);
  }
  columns_ -= count;
  endRemoveColumns();
  if (index < columns_) emit headerDataChanged(Qt::Horizontal, index, columns_ - 1);
  return removed;
}

void SheetModel::permute_rows(const std::vector<int>& order) {
  all_written();
  if (order.size() != rows_.size()) return;
  SheetRows moved(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) moved[i] = std::move(rows_[static_cast<size_t>(order[i])]);
  rows_.swap(moved);
  notify_all_changed();
}

void SheetModel::permute_columns(const std::vector<int>& order) {
  all_written();
  if (order.size() != static_cast<size_t>(columns_)) return;
  std::vector<std::string> moved;
  for (auto& row : rows_) {
    if (row.empty()) continue;
    moved.assign(order.size(), std::string());
    for (size_t i = 0; i < order.size(); ++i) {
      const auto from = static_cast<size_t>(order[i]);
      if (from < row.size()) moved[i] = std::move(row[from]);
    }
    row.swap(moved);
    trim_row(row);
  }
  notify_all_changed();
}

void SheetModel::set_note_row(const QString& label, const QColor& background,
                              const QColor& foreground) {
  note_label_ = label;
  note_bg_ = background;
  note_fg_ = foreground;
  if (row_count() > 0) emit headerDataChanged(Qt::Vertical, 0, 0);
}

QString SheetModel::row_label(int row) const {
  return row == 0 ? note_label_ : QString::number(row);
}

QString SheetModel::column_label(int column) {
  QString label;
  int n = column + 1;
  while (n > 0) {
    const int rem = (n - 1) % 26;
    label.prepend(QChar(u'A' + rem));
    n = (n - 1) / 26;
  }
  return label;
}

}  // namespace zendri::ui
