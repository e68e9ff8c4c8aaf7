/*
 * Sets up a table view over one model, two custom headers, a delegate and an undo history, and
 * keeps texts, section sizes, selection and painting in step. Undoable writes compare with the
 * model first and hand a command to the history, while raw writes change the model and then
 * announce the cells themselves. Program-made size changes raise a counter that keeps them from
 * being reported as the user's. Each change of shape ends by comparing the counts with the last
 * reported ones, after sizes are in place, so listeners see a finished grid.
 */
#include "app/ui/grid/sheet_grid.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "app/ui/grid/sheet_commands.hpp"
#include "app/ui/grid/sheet_delegate.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/grid/sheet_style.hpp"

namespace zendri::ui {

// The order matters: headers go in before the model so that setModel attaches it to them, and the
// selection model connected below exists only after setModel.
SheetGrid::SheetGrid(int rows, int columns, QWidget* parent) : QTableView(parent) {
  model_ = new SheetModel(rows, columns, this);
  column_header_ = new SheetHeader(Qt::Horizontal, this);
  row_index_ = new SheetHeader(Qt::Vertical, this);
  setHorizontalHeader(column_header_);
  setVerticalHeader(row_index_);
  setModel(model_);
  delegate_ = new SheetDelegate(this);
  setItemDelegate(delegate_);
  history_ = std::make_unique<editor::UndoHistory>();
  // Start from the real shape, so that the first operation that keeps it emits no shape_changed.
  last_rows_ = model_->row_count();
  last_columns_ = model_->column_count();
  // Runs before the sectionResized connections below, so nothing it does to section sizes can be
  // reported as a resize by the user.
  setup_look();

  connect(column_header_, &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) { on_section_resized(Qt::Horizontal, logical, size); });
  connect(row_index_, &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) { on_section_resized(Qt::Vertical, logical, size); });
  connect(column_header_, &SheetHeader::resize_finished, this, &SheetGrid::column_resize_finished);
  connect(row_index_, &SheetHeader::resize_finished, this, &SheetGrid::row_resize_finished);
  connect(column_header_, &SheetHeader::move_requested, this,
          [this](const std::vector<int>& s, int target) { on_header_move(Qt::Horizontal, s, target); });
  connect(row_index_, &SheetHeader::move_requested, this,
          [this](const std::vector<int>& s, int target) { on_header_move(Qt::Vertical, s, target); });
  connect(column_header_, &SheetHeader::section_clicked_alone, this, &SheetGrid::select_column);
  connect(row_index_, &SheetHeader::section_clicked_alone, this, &SheetGrid::select_row);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int) { emit horizontally_scrolled(horizontal_scroll_offset()); });
  // This binds to the selection model that setModel created. Giving the table another model would
  // replace that object, and the connection would have to be made again.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    column_header_->viewport()->update();
    row_index_->viewport()->update();
  });
}

// The history is a member, so it is destroyed before the base class deletes the child headers.
// Commands hold a pointer to this grid and therefore go while those widgets still exist.
SheetGrid::~SheetGrid() = default;

// Needs both custom headers installed already, because it sizes them and styles the scroll bars
// and corner button that belong to the table.
void SheetGrid::setup_look() {
  const QFont font = sheet_style::sheet_font();
  setFont(font);
  setShowGrid(false);  // the delegate draws the lines
  setWordWrap(false);
  setCornerButtonEnabled(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // AnyKeyPressed is left out, so the base class does not open an editor when the user types;
  // start_editing takes a replacement text for that case.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  setTabKeyNavigation(true);
  // Pixel scrolling makes the scroll bar's value a pixel distance. horizontal_scroll_offset and
  // the horizontally_scrolled signal pass that value on unchanged and depend on this mode.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  setAutoScroll(true);

  QPalette pal = palette();
  pal.setColor(QPalette::Base, sheet_style::SURFACE);
  pal.setColor(QPalette::Window, sheet_style::HEADER_BG);
  pal.setColor(QPalette::Text, sheet_style::TEXT);
  pal.setColor(QPalette::Highlight, sheet_style::SELECT_BG);
  // The same colour as normal text, so selecting a cell changes its background but not its
  // lettering.
  pal.setColor(QPalette::HighlightedText, sheet_style::TEXT);
  pal.setColor(QPalette::Button, sheet_style::HEADER_BG);
  setPalette(pal);

  column_header_->setFixedHeight(sheet_style::HEADER_HEIGHT);
  column_header_->setDefaultSectionSize(sheet_style::DEFAULT_COLUMN_WIDTH);
  column_header_->setDefaultAlignment(Qt::AlignCenter);
  row_index_->setFixedWidth(sheet_style::ROW_INDEX_WIDTH);
  row_index_->setDefaultSectionSize(sheet_style::DEFAULT_ROW_HEIGHT);
  row_index_->setDefaultAlignment(Qt::AlignCenter);

  const QString bars = sheet_style::scroll_bar_style_sheet();
  horizontalScrollBar()->setStyleSheet(bars);
  verticalScrollBar()->setStyleSheet(bars);
  // Top-left corner and the square between the scroll bars. Styled one by one:
  // a style sheet on the table itself would slow down every cell it paints.
  // The corner button draws itself as a header section, so the rule must name
  // the section: a rule for the button alone leaves the base style's gradient.
  if (auto* corner = findChild<QAbstractButton*>(); corner != nullptr) {
    corner->setStyleSheet(QStringLiteral(
        "QAbstractButton, QAbstractButton::section { background: #F8F9FA; border: 0px;"
        " border-right: 1px solid #E1E3E6; border-bottom: 1px solid #E1E3E6; }"));
  }
  // A plain child widget does not fill its own background, so auto-fill has to be on for the
  // Window colour set below to show.
  auto* scroll_corner = new QWidget(this);
  scroll_corner->setAutoFillBackground(true);
  QPalette corner_pal = scroll_corner->palette();
  corner_pal.setColor(QPalette::Window, sheet_style::HEADER_BG);
  scroll_corner->setPalette(corner_pal);
  setCornerWidget(scroll_corner);
}

// --- Texts ----------------------------------------------------------------------

SheetRows SheetGrid::get_sheet_data() const { return model_->rows_copy(); }

// The new shape is the larger of the old one and the data on each axis. A 10 x 5 grid given 12
// rows of at most 4 texts becomes 12 x 5, so neither difference below can be negative.
void SheetGrid::set_sheet_data(SheetRows data) {
  // Close an open editor without keeping its text: it was typed for a cell whose content is about
  // to be replaced.
  if (QWidget* editor = delegate_->open_editor(); editor != nullptr) {
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  }
  int columns = model_->column_count();
  for (const auto& row : data) columns = std::max(columns, static_cast<int>(row.size()));
  const int rows = std::max(model_->row_count(), static_cast<int>(data.size()));
  const int old_rows = model_->row_count();
  const int old_columns = model_->column_count();
  // The headers follow the model's change of shape and their signals are not blocked here, so the
  // counter keeps on_section_resized quiet. It is a counter rather than a flag so that such
  // stretches can nest.
  ++programmatic_resize_;
  model_->replace_all(std::move(data), rows, columns);
  --programmatic_resize_;
  if (rows > old_rows || columns > old_columns) {
    // An axis that did not grow yields an empty list, for which set_sizes changes no section and
    // only refreshes the layout.
    std::vector<int> heights(static_cast<size_t>(rows - old_rows), sheet_style::DEFAULT_ROW_HEIGHT);
    set_sizes(Qt::Vertical, heights, old_rows);
    std::vector<int> widths(static_cast<size_t>(columns - old_columns), sheet_style::DEFAULT_COLUMN_WIDTH);
    set_sizes(Qt::Horizontal, widths, old_columns);
  }
  // Recorded steps hold positions and earlier texts of the replaced data, so undoing them now
  // would write into unrelated content.
  history_->clear();
  emit_shape_changed();
}

// Can shrink the grid as well as grow it, and returns only texts. A caller that wants the sizes of
// dropped rows or columns back must read them before the call. The history is left alone because
// undo steps themselves call this.
SheetRows SheetGrid::swap_sheet_data(SheetRows data, int rows, int columns) {
  if (QWidget* editor = delegate_->open_editor(); editor != nullptr) {
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  }
  // At least one row and one column remain, even when zero or a negative count is asked for.
  rows = std::max(1, rows);
  columns = std::max(1, columns);
  const int old_rows = model_->row_count();
  const int old_columns = model_->column_count();
  ++programmatic_resize_;
  SheetRows old = model_->exchange_all(std::move(data), rows, columns);
  --programmatic_resize_;
  if (rows > old_rows) {
    set_sizes(Qt::Vertical, std::vector<int>(static_cast<size_t>(rows - old_rows), sheet_style::DEFAULT_ROW_HEIGHT),
              old_rows);
  }
  if (columns > old_columns) {
    set_sizes(Qt::Horizontal,
              std::vector<int>(static_cast<size_t>(columns - old_columns), sheet_style::DEFAULT_COLUMN_WIDTH),
              old_columns);
  }
  // set_sizes already refreshes the layout after growth, but shrinking sets no sizes, so the
  // refresh has to be asked for here.
  if (rows < old_rows || columns < old_columns) sync_geometry_after_raw_resize();
  emit_shape_changed();
  return old;
}

// Writing and announcing are separate model calls; without the second, views would not be told to
// repaint the cell.
void SheetGrid::set_cell_text(int row, int column, const std::string& text) {
  model_->set_text(row, column, text);
  model_->notify_cells_changed(row, column, row, column);
}

// Builds one 1 x 1 block per real change, holding the text before and after. Positions outside the
// grid and texts already in place are dropped, and if none remain no empty undo step is pushed.
// The write itself is left to the command.
void SheetGrid::apply_cell_changes(const std::vector<CellChange>& changes, const QString& label) {
  std::vector<CellsCommand::Block> blocks;
  for (const auto& ch : changes) {
    if (ch.row < 0 || ch.row >= row_count() || ch.column < 0 || ch.column >= column_count()) continue;
    if (model_->text(ch.row, ch.column) == ch.text) continue;
    blocks.push_back({ch.row, ch.column, 1, 1, {model_->text(ch.row, ch.column)}, {ch.text}});
  }
  if (blocks.empty()) return;
  history_->push(std::make_unique<CellsCommand>(this, label, std::move(blocks)));
}

// Clamps the target to the grid but passes source on as given, so the caller must supply an
// existing row or column. Source and target are both copied before the command is pushed, so the
// target may include the source line.
int SheetGrid::fill_from_line(bool source_is_row, int source, int top, int left, int bottom, int right,
                              const QString& label) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, row_count());
  right = std::min(right, column_count());
  if (top >= bottom || left >= right) return 0;
  const int rows = bottom - top;
  const int columns = right - left;
  std::vector<std::string> line = source_is_row ? model_->block(source, left, 1, columns)
                                                : model_->block(top, source, rows, 1);
  std::vector<std::string> before = model_->block(top, left, rows, columns);
  int changed = 0;
  size_t k = 0;
  for (int r = 0; r < rows; ++r) {
    // k walks the target row by row, while the source index follows only one axis. With 2 rows and
    // 3 columns, cell (1, 2) is before[5]; it is compared with line[2] for a source row and with
    // line[1] for a source column.
    for (int c = 0; c < columns; ++c, ++k) {
      if (before[k] != line[static_cast<size_t>(source_is_row ? c : r)]) ++changed;
    }
  }
  if (changed == 0) return 0;
  history_->push(std::make_unique<FillCommand>(this, label, source_is_row, std::move(line), top, left, rows, columns,
                                    std::move(before)));
  return changed;
}

void SheetGrid::raw_set_block(int top, int left, int rows, int columns,
                              const std::vector<std::string>& texts) {
  model_->set_block(top, left, rows, columns, texts);
  // The notification takes inclusive corners: top 2 with 3 rows covers rows 2 to 4. Both counts
  // must therefore be at least 1.
  model_->notify_cells_changed(top, left, top + rows - 1, left + columns - 1);
}

// --- Sizes ----------------------------------------------------------------------

std::vector<int> SheetGrid::sizes(Qt::Orientation orientation) const {
  const QHeaderView* header = orientation == Qt::Horizontal ? horizontalHeader() : verticalHeader();
  std::vector<int> out(static_cast<size_t>(header->count()));
  for (int i = 0; i < header->count(); ++i) out[static_cast<size_t>(i)] = header->sectionSize(i);
  return out;
}

// Applies sizes[i] to section first + i. A short list leaves later sections alone and surplus
// entries are ignored: with 12 sections, first 10 and three sizes, sections 10 and 11 are set and
// the loop stops at 12.
void SheetGrid::set_sizes(Qt::Orientation orientation, const std::vector<int>& sizes, int first) {
  QHeaderView* header = orientation == Qt::Horizontal ? horizontalHeader() : verticalHeader();
  // Set quietly, then let the table lay itself out once.
  {
    // The blocker silences the header for the table as well as for our own slots, so the table
    // does not react to each section. That is why the layout call after this scope must stay.
    const QSignalBlocker block(header);
    ++programmatic_resize_;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const int section = first + static_cast<int>(i);
      if (section >= header->count()) break;
      // Sizes below the minimum are raised to it, so what column_widths or row_heights reads back
      // may differ from what was passed in.
      const int size = std::max(sheet_style::MIN_SECTION_SIZE, sizes[i]);
      if (header->sectionSize(section) != size) header->resizeSection(section, size);
    }
    --programmatic_resize_;
  }
  sync_geometry_after_raw_resize();
}

// Does what the table would have done on hearing the headers: places them again, recomputes the
// scroll ranges and schedules repaints of the cells and both headers.
void SheetGrid::sync_geometry_after_raw_resize() {
  updateGeometries();
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
}

std::vector<int> SheetGrid::column_widths() const { return sizes(Qt::Horizontal); }
std::vector<int> SheetGrid::row_heights() const { return sizes(Qt::Vertical); }

// A running sum in unscrolled table coordinates: widths 80, 100 and 60 give 0, 80, 180 and 240.
// The last entry is the total width, and a grid without columns gives just 0.
std::vector<int> SheetGrid::column_positions() const {
  std::vector<int> out{0};
  for (int w : column_widths()) out.push_back(out.back() + w);
  return out;
}

std::vector<int> SheetGrid::row_positions() const {
  std::vector<int> out{0};
  for (int h : row_heights()) out.push_back(out.back() + h);
  return out;
}

void SheetGrid::set_column_widths(const std::vector<int>& widths) { set_sizes(Qt::Horizontal, widths); }
void SheetGrid::set_row_heights(const std::vector<int>& heights) { set_sizes(Qt::Vertical, heights); }

void SheetGrid::set_column_width(int column, int width) {
  if (column < 0 || column >= column_count()) return;
  set_sizes(Qt::Horizontal, {width}, column);
}

void SheetGrid::set_row_height(int row, int height) {
  if (row < 0 || row >= row_count()) return;
  set_sizes(Qt::Vertical, {height}, row);
}

int SheetGrid::row_index_width() const { return verticalHeader()->width(); }
bool SheetGrid::is_column_resize_dragging() const { return column_header_->is_resize_dragging(); }
bool SheetGrid::is_row_resize_dragging() const { return row_index_->is_resize_dragging(); }
int SheetGrid::horizontal_scroll_offset() const { return horizontalScrollBar()->value(); }

// Passes on only resizes made outside the program's own stretches. A listener may therefore set
// sizes through set_sizes without getting its own change back as a signal.
void SheetGrid::on_section_resized(Qt::Orientation orientation, int logical, int new_size) {
  if (programmatic_resize_ > 0) return;
  if (orientation == Qt::Horizontal) {
    emit column_resized(logical, new_size);
  } else {
    emit row_resized(logical, new_size);
  }
}

// --- Selection ------------------------------------------------------------------

std::optional<CellPos> SheetGrid::current_cell() const {
  // The current cell is separate from the selection: it can exist when nothing is selected, for
  // example after clear_cell_selection.
  const QModelIndex index = currentIndex();
  if (!index.isValid()) return std::nullopt;
  return CellPos{index.row(), index.column()};
}

std::optional<CellBounds> SheetGrid::selection_bounds() const {
  const QItemSelection selection = selectionModel()->selection();
  if (selection.isEmpty()) return std::nullopt;
  // Starts as an inside-out box, so the first range replaces all four values. Ranges have
  // inclusive ends, hence the + 1: rows 2 to 4 in column 1 together with row 6 in columns 3 to 5
  // give {2, 1, 7, 6}.
  CellBounds b{row_count(), column_count(), 0, 0};
  for (const QItemSelectionRange& r : selection) {
    b[0] = std::min(b[0], r.top());
    b[1] = std::min(b[1], r.left());
    b[2] = std::max(b[2], r.bottom() + 1);
    b[3] = std::max(b[3], r.right() + 1);
  }
  return b;
}

std::vector<int> SheetGrid::selected_whole_rows() const {
  std::vector<int> out;
  if (column_count() == 0) return out;
  // Marking rows in a table of flags merges ranges that overlap and gives ascending order without
  // sorting.
  std::vector<bool> seen(static_cast<size_t>(row_count()), false);
  for (const QItemSelectionRange& r : selectionModel()->selection()) {
    // Each range is judged alone, so it must span the full width by itself; two boxes that only
    // together cover a row do not count.
    if (r.left() != 0 || r.right() != column_count() - 1) continue;
    for (int row = r.top(); row <= r.bottom(); ++row) seen[static_cast<size_t>(row)] = true;
  }
  for (int row = 0; row < row_count(); ++row) {
    if (seen[static_cast<size_t>(row)]) out.push_back(row);
  }
  return out;
}

std::vector<int> SheetGrid::selected_whole_columns() const {
  std::vector<int> out;
  if (row_count() == 0) return out;
  std::vector<bool> seen(static_cast<size_t>(column_count()), false);
  for (const QItemSelectionRange& r : selectionModel()->selection()) {
    if (r.top() != 0 || r.bottom() != row_count() - 1) continue;
    // With everything selected, each range limit matches both tests, and rows win so that the
    // selection is not read as columns too. In a grid of one row the exception is off, and a
    // full-width box counts both as that row and as its columns.
    if (r.left() == 0 && r.right() == column_count() - 1 && row_count() > 1) continue;  // whole rows
    for (int c = r.left(); c <= r.right(); ++c) seen[static_cast<size_t>(c)] = true;
  }
  for (int c = 0; c < column_count(); ++c) {
    if (seen[static_cast<size_t>(c)]) out.push_back(c);
  }
  return out;
}

std::vector<CellPos> SheetGrid::selected_cells() const {
  std::vector<CellPos> out;
  for (const QItemSelectionRange& r : selectionModel()->selection()) {
    const bool whole_row = r.left() == 0 && r.right() == column_count() - 1;
    const bool whole_column = r.top() == 0 && r.bottom() == row_count() - 1;
    if (whole_row || whole_column) continue;
    for (int row = r.top(); row <= r.bottom(); ++row) {
      for (int c = r.left(); c <= r.right(); ++c) out.emplace_back(row, c);
    }
  }
  // Pairs compare by row and then column, which gives row order and puts equal cells side by side,
  // so unique can drop those listed by more than one box.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void SheetGrid::select_cell(int row, int column) {
  if (row < 0 || row >= row_count() || column < 0 || column >= column_count()) return;
  // Makes the cell current and replaces the previous selection in one call; a position outside the
  // grid changes nothing.
  selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
}

void SheetGrid::select_row(int row) {
  if (row < 0 || row >= row_count() || column_count() == 0) return;
  selectionModel()->select(QItemSelection(model_->index(row, 0), model_->index(row, column_count() - 1)),
                           QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current cell without touching the selection. A selecting flag here would
  // reduce the row just selected to its first cell.
  selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

void SheetGrid::select_column(int column) {
  if (column < 0 || column >= column_count() || row_count() == 0) return;
  selectionModel()->select(QItemSelection(model_->index(0, column), model_->index(row_count() - 1, column)),
                           QItemSelectionModel::ClearAndSelect);
  selectionModel()->setCurrentIndex(model_->index(0, column), QItemSelectionModel::NoUpdate);
}

void SheetGrid::create_selection_box(int top, int left, int bottom, int right) {
  top = std::max(0, top);
  left = std::max(0, left);
  bottom = std::min(bottom, row_count());
  right = std::min(right, column_count());
  if (top >= bottom || left >= right) return;
  // Select without Clear keeps the boxes already there, so repeated calls build up a selection of
  // several boxes. The exclusive ends become inclusive by taking 1 off.
  selectionModel()->select(QItemSelection(model_->index(top, left), model_->index(bottom - 1, right - 1)),
                           QItemSelectionModel::Select);
  selectionModel()->setCurrentIndex(model_->index(top, left), QItemSelectionModel::NoUpdate);
}

// Leaves the current cell where it is, so current_cell still returns it afterwards.
void SheetGrid::clear_cell_selection() { selectionModel()->clearSelection(); }

void SheetGrid::select_all_cells() {
  selectAll();
  redraw();
}

void SheetGrid::see_cell(int row, int column) {
  if (row < 0 || row >= row_count() || column < 0 || column >= column_count()) return;
  // With its default hint, scrollTo moves only as far as needed and does not scroll if the cell is
  // already visible.
  scrollTo(model_->index(row, column));
}

// --- Alignment ------------------------------------------------------------------

void SheetGrid::set_cell_alignment(int row, int column, CellAlignment align) {
  // Replaces an earlier entry for the same cell and asks for no repaint, so many can be set in a
  // row with one redraw() at the end. The row and column setters work the same way, while
  // set_alignments and merge_alignments schedule a repaint.
  model_->alignments().cells[{row, column}] = align;
}

void SheetGrid::set_row_alignment(int row, CellAlignment align) { model_->alignments().rows[row] = align; }

void SheetGrid::set_column_alignment(int column, CellAlignment align) {
  model_->alignments().columns[column] = align;
}

void SheetGrid::set_alignments(const AlignmentMaps& maps) {
  model_->alignments() = maps;
  viewport()->update();
}

void SheetGrid::merge_alignments(const AlignmentMaps& maps) {
  model_->alignments().merge(maps);
  viewport()->update();
}

void SheetGrid::set_note_row(const QString& label, const QColor& background, const QColor& foreground) {
  model_->set_note_row(label, background, foreground);
}

void SheetGrid::bind_key(QKeyCombination key, std::function<void()> handler) {
  // Stored without the keypad flag, so the 5 on the keypad and the 5 in the main row share one
  // binding. A lookup has to strip the flag from the pressed key too, or keypad keys would not
  // match.
  const QKeyCombination plain(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
  for (auto& binding : key_bindings_) {
    if (binding.first == plain) {
      binding.second = std::move(handler);
      return;
    }
  }
  key_bindings_.emplace_back(plain, std::move(handler));
}

void SheetGrid::redraw() {
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
}

// --- Painting -------------------------------------------------------------------

void SheetGrid::paintEvent(QPaintEvent* event) {
  // The base class paints the cells first; the strip to their right is then added on top within
  // the same paint event.
  QTableView::paintEvent(event);
  // Past the last column the row lines, and the highlight of selected rows, run
  // on to the edge of the table area.
  const int columns = column_count();
  if (columns == 0 || row_count() == 0) return;
  // Viewport positions already include scrolling. Three columns of 100 pixels, unscrolled in a
  // viewport 500 wide, give end_x 300 and a strip from 300 to 500; scrolled right by 50, the strip
  // starts at 250.
  const int end_x = columnViewportPosition(columns - 1) + columnWidth(columns - 1);
  const int width = viewport()->width();
  if (end_x >= width) return;
  QPainter painter(viewport());
  const int first = std::max(0, rowAt(0));
  int last = rowAt(viewport()->height() - 1);
  // rowAt returns -1 below the last row, which here means that the rows end above the bottom edge,
  // so painting runs to the final row.
  if (last < 0) last = row_count() - 1;
  const QItemSelectionModel* sel = selectionModel();
  for (int row = first; row <= last; ++row) {
    const int top = rowViewportPosition(row);
    const int height = rowHeight(row);
    // Holds only when the whole row is selected, so a box covering part of a row does not run on
    // into the strip. The fill comes before the line, which would otherwise be painted over.
    if (sel->isRowSelected(row, {})) {
      painter.fillRect(end_x, top, width - end_x, height, sheet_style::SELECT_BG);
    }
    painter.setPen(sheet_style::GRID_LINE);
    // The line takes the row's last pixel: a row at 40 with height 20 gets it at y = 59, still
    // inside the row.
    painter.drawLine(end_x, top + height - 1, width, top + height - 1);
  }
}

// Stays silent when the shape is the same, as after a swap that changed only texts. The new counts
// are stored before emitting, so a listener that calls back into the grid does not cause the same
// change to be reported twice.
void SheetGrid::emit_shape_changed() {
  if (row_count() == last_rows_ && column_count() == last_columns_) return;
  last_rows_ = row_count();
  last_columns_ = column_count();
  emit shape_changed(last_rows_, last_columns_);
}

}  // namespace zendri::ui
