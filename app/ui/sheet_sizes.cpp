// Column widths and row heights: the size caches, giving a dragged size to the
// other selected columns (rows) once the drag has ended, and keeping the
// configuration header above the grid lined up with the grid's columns.
#include "app/ui/sheet_sizes.hpp"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

#include "app/editor/document_steps.hpp"
#include "app/ui/grid/sheet_grid.hpp"

namespace zendri::ui {

namespace {

// Sizes from boundary positions, each at least 1, completed from the cache.
std::vector<int> sizes_from(const std::vector<int>& positions, const std::map<int, int>& cache, int fallback,
                            int wanted) {
  std::vector<int> out;
  for (size_t i = 0; i + 1 < positions.size(); ++i) out.push_back(std::max(1, positions[i + 1] - positions[i]));
  while (static_cast<int>(out.size()) < wanted) {
    const int number = static_cast<int>(out.size()) + 1;
    auto it = cache.find(number);
    out.push_back(it != cache.end() ? it->second : fallback);
  }
  out.resize(static_cast<size_t>(std::max(0, wanted)));
  return out;
}

size_t slot(bool columns) { return columns ? 0 : 1; }

QString size_label(bool columns) { return columns ? QStringLiteral("열 너비") : QStringLiteral("행 높이"); }

QString failure_text(bool columns, const std::exception& e) {
  return (columns ? QStringLiteral("열 너비 일괄 적용 실패: %1") : QStringLiteral("행 높이 일괄 적용 실패: %1"))
      .arg(QString::fromUtf8(e.what()));
}

}  // namespace

SheetSizes::SheetSizes(editor::EditorDocument& document, SheetSizesHost& host, QObject* parent)
    : QObject(parent), document_(document), host_(host) {}

void SheetSizes::attach(SheetGrid* grid) {
  grid_ = grid;
  if (grid_ == nullptr) return;
  connect(grid_, &SheetGrid::column_resized, this, [this](int column, int width) { on_resized(true, column, width); });
  connect(grid_, &SheetGrid::row_resized, this, [this](int row, int height) { on_resized(false, row, height); });
}

std::vector<int> SheetSizes::column_widths() const {
  std::vector<int> positions;
  try {
    if (grid_ != nullptr) positions = grid_->column_positions();
  } catch (const std::exception&) {
    positions.clear();
  }
  return sizes_from(positions, document_.column_widths(), editor::DEFAULT_COLUMN_WIDTH, document_.max_cols());
}

std::vector<int> SheetSizes::row_heights() const {
  std::vector<int> positions;
  try {
    if (grid_ != nullptr) positions = grid_->row_positions();
  } catch (const std::exception&) {
    positions.clear();
  }
  return sizes_from(positions, document_.row_heights(), editor::DEFAULT_ROW_HEIGHT, document_.max_rows());
}

void SheetSizes::sync_cache() {
  // Sizes are taken at the end of every drag; this catches anything else that
  // changed the grid's sizes, as a step of its own.
  commit(true, size_label(true));
  commit(false, size_label(false));
}

void SheetSizes::commit(bool columns, const QString& label) {
  if (grid_ == nullptr || host_.restoring()) return;
  if (grid_->row_count() != document_.max_rows() || grid_->column_count() != document_.max_cols()) return;
  host_.push_step(
      editor::sizes_step_to(document_, label.toStdString(), columns, columns ? column_widths() : row_heights()));
}

void SheetSizes::show() {
  if (grid_ == nullptr) return;
  try {
    grid_->set_column_widths(document_.column_width_list());
  } catch (const std::exception&) {
  }
  try {
    grid_->set_row_heights(document_.row_height_list());
  } catch (const std::exception&) {
  }
  try {
    grid_->redraw();
  } catch (const std::exception&) {
  }
}

// --- Giving a dragged size to the selection -------------------------------------

void SheetSizes::on_resized(bool columns, int index, int size) {
  if (host_.restoring()) return;  // sections shifting in a shape step
  try {
    if (grid_ != nullptr && index >= 0 && size > 0) {
      pending_[slot(columns)] = index;
      const bool dragging = columns ? grid_->is_column_resize_dragging() : grid_->is_row_resize_dragging();
      if (dragging) {
        if (resize_job_[slot(columns)] == nullptr) {
          QTimer* job = new QTimer(this);
          resize_job_[slot(columns)] = job;
          job->setSingleShot(true);
          connect(job, &QTimer::timeout, this, [this, columns] { finish_resize(columns); });
          job->start(RESIZE_CHECK_MS);
        }
      } else {
        pending_[slot(columns)].reset();
        apply_to_selected(columns, index);
        commit(columns, size_label(columns));
      }
    }
  } catch (const std::exception& e) {
    host_.add_debug_message(failure_text(columns, e));
  }
  if (columns) sync_header_widths();
}

void SheetSizes::finish_resize(bool columns) {
  QTimer*& job = resize_job_[slot(columns)];
  if (job != nullptr) {
    job->deleteLater();
    job = nullptr;
  }
  const bool dragging =
      grid_ != nullptr && (columns ? grid_->is_column_resize_dragging() : grid_->is_row_resize_dragging());
  if (dragging) {
    job = new QTimer(this);
    job->setSingleShot(true);
    connect(job, &QTimer::timeout, this, [this, columns] { finish_resize(columns); });
    job->start(RESIZE_CHECK_MS);
    return;
  }
  const std::optional<int> index = pending_[slot(columns)];
  pending_[slot(columns)].reset();
  if (!index) return;
  try {
    apply_to_selected(columns, *index);
  } catch (const std::exception& e) {
    host_.add_debug_message(failure_text(columns, e));
  }
  // One drag, one step: the dragged section and the selected ones it was given to.
  commit(columns, size_label(columns));
  if (columns) sync_header_widths();
}

void SheetSizes::apply_to_selected(bool columns, int index) {
  if (grid_ == nullptr) return;
  const std::vector<int> selected = columns ? grid_->selected_whole_columns() : grid_->selected_whole_rows();
  if (selected.size() < 2 || std::find(selected.begin(), selected.end(), index) == selected.end()) return;
  const std::vector<int> sizes = columns ? column_widths() : row_heights();
  if (index >= static_cast<int>(sizes.size())) return;
  const int new_size = sizes[static_cast<size_t>(index)];
  for (int other : selected) {
    if (other == index) continue;
    if (columns) {
      grid_->set_column_width(other, new_size);
    } else {
      grid_->set_row_height(other, new_size);
    }
  }
  grid_->redraw();
  host_.update_status(
      (columns ? QStringLiteral("선택한 %1개 열의 너비를 %2px로 맞췄습니다.") : QStringLiteral("선택한 %1개 행의 높이를 %2px로 맞췄습니다."))
          .arg(selected.size())
          .arg(new_size));
}

// --- Configuration header following the grid -------------------------------------

void SheetSizes::sync_header_widths() {
  if (grid_ == nullptr) return;
  try {
    // The header follows the grid's widths as they stand, also during a drag; the
    // document takes them as one step when the drag ends. Header cells to the
    // grid's widths, side by side, the index strip to the grid's row index; then
    // the strip to the grid's scroll position.
    host_.fit_header(column_widths(), grid_->row_index_width());
    sync_header_scroll();
    QTimer::singleShot(5, this, [this] { sync_header_scroll(); });
  } catch (const std::exception&) {
  }
}

void SheetSizes::sync_header_scroll() {
  if (grid_ == nullptr) return;
  try {
    host_.place_header(grid_->horizontal_scroll_offset());
  } catch (const std::exception&) {
  }
}

void SheetSizes::queue_header_scroll_sync() {
  if (scroll_job_ != nullptr) return;  // one sync per burst of scroll updates
  scroll_job_ = new QTimer(this);
  scroll_job_->setSingleShot(true);
  connect(scroll_job_, &QTimer::timeout, this, [this] {
    if (scroll_job_ != nullptr) {
      scroll_job_->deleteLater();
      scroll_job_ = nullptr;
    }
    sync_header_scroll();
  });
  scroll_job_->start(0);
}

void SheetSizes::show_column(int column) {
  // The grid scrolls sideways until the column is in view; the header follows
  // the grid's scroll position.
  if (grid_ == nullptr || column < 1 || column > grid_->column_count()) return;
  QScrollBar* bar = grid_->horizontalScrollBar();
  const int left = grid_->columnViewportPosition(column - 1);
  const int right = left + grid_->columnWidth(column - 1);
  const int view = grid_->viewport()->width();
  if (left < 0) {
    bar->setValue(bar->value() + left);
  } else if (right > view) {
    bar->setValue(bar->value() + std::min(left, right - view));  // a column wider than the view: its start
  }
}

void SheetSizes::scroll_by_wheel(QWheelEvent* event) {
  // The header scrolls with the grid: the wheel goes to the grid's horizontal
  // scroll bar, as over the scroll bar itself.
  if (grid_ == nullptr || event == nullptr) return;
  QScrollBar* bar = grid_->horizontalScrollBar();
  const QPointF centre(bar->width() / 2.0, bar->height() / 2.0);
  QWheelEvent forwarded(centre, bar->mapToGlobal(centre), event->pixelDelta(), event->angleDelta(), event->buttons(),
                        event->modifiers(), event->phase(), event->inverted());
  QCoreApplication::sendEvent(bar, &forwarded);
}

}  // namespace zendri::ui
