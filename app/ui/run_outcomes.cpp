#include "app/ui/run_outcomes.hpp"

#include <QHelpEvent>
#include <QImageReader>
#include <QUrl>
#include <QScrollBar>
#include <QToolTip>

#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/theme.hpp"

namespace zendri::ui {

using automation::RowState;

namespace {

QColor colour(const char* hex) { return theme_color(hex); }

// The tooltip's picture at most this wide or high.
constexpr int PICTURE_TIP_SIDE = 320;

// The text, then the picture small under it (rich text).
QString with_picture(const QString& text, const QString& file) {
  QSize size = QImageReader(file).size();
  if (!size.isValid() || size.isEmpty()) return text;
  size.scale(std::min(size.width(), PICTURE_TIP_SIDE), std::min(size.height(), PICTURE_TIP_SIDE), Qt::KeepAspectRatio);
  QString lines = text.toHtmlEscaped();
  lines.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return QStringLiteral("<qt>%1<br><img src=\"%2\" width=\"%3\" height=\"%4\"></qt>")
      .arg(lines, QUrl::fromLocalFile(file).toString().toHtmlEscaped())
      .arg(size.width())
      .arg(size.height());
}

}  // namespace

// A child of the row index, so the index never paints with marks that are gone.
RunOutcomeMarks::RunOutcomeMarks(SheetGrid* sheet) : QObject(sheet->row_index()), sheet_(sheet) {
  sheet->row_index()->set_section_marks(this);
  sheet->row_index()->viewport()->installEventFilter(this);
  // Marks belong to row positions: a new shape or moved rows make them wrong.
  connect(sheet, &SheetGrid::shape_changed, this, [this](int, int) { clear(); });
  connect(sheet, &SheetGrid::rows_moved, this, [this](int, int) { clear(); });
  // Pasted blocks replace the data of their rows (grid indices from 0).
  connect(sheet, &SheetGrid::cells_pasted, this,
          [this](int top, int, int rows, int, int, int) { forget(top + 1, top + rows); });
  // An undo or redo that writes texts replaces the data of their rows, as the
  // paste or load it undoes did.
  connect(sheet->sheet_model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& top_left, const QModelIndex& bottom_right) {
            if (replaying_) forget(top_left.row() + 1, bottom_right.row() + 1);
          });
}

void RunOutcomeMarks::set_replaying(bool replaying) { replaying_ = replaying; }

RunOutcomeMarks::~RunOutcomeMarks() = default;

void RunOutcomeMarks::start(const std::vector<int>& grid_rows, bool keep_others, const automation::RowStarts& starts) {
  check_rows_.clear();
  outcomes_.start(grid_rows, keep_others, starts);
  followed_once_ = false;
  followed_index_ = -1;
  update_all();
  emit changed();
}

void RunOutcomeMarks::apply(const automation::RowOutcome& outcome) {
  check_rows_.erase(outcome.grid_row);
  if (!outcomes_.apply(outcome)) return;
  update_row(outcome.grid_row);
  if (outcome.state == RowState::running) follow(outcome.grid_row);
}

void RunOutcomeMarks::end_early() {
  outcomes_.end_early();
  update_all();
  emit changed();
}

void RunOutcomeMarks::forget(int first_grid_row, int last_grid_row) {
  check_rows_.erase(check_rows_.lower_bound(first_grid_row), check_rows_.upper_bound(last_grid_row));
  if (!outcomes_.forget(first_grid_row, last_grid_row)) return;
  update_all();
  emit changed();
}

void RunOutcomeMarks::clear() {
  check_rows_.clear();
  if (outcomes_.empty()) return;
  outcomes_.clear();
  update_all();
  emit changed();
}

std::optional<SectionMark> RunOutcomeMarks::section_mark(int section) const {
  if (section <= 0) return std::nullopt;  // the note row keeps its look
  switch (outcomes_.state(section + 1)) {
    case RowState::none: return std::nullopt;
    case RowState::waiting: return SectionMark{{}, {}, colour(Theme::ROW_WAITING_BAR)};
    case RowState::running:
      return SectionMark{colour(Theme::ROW_RUNNING_BG), colour(Theme::ROW_RUNNING_FG), colour(Theme::ROW_RUNNING_BAR)};
    case RowState::done:
      return SectionMark{colour(Theme::ROW_DONE_BG), colour(Theme::ROW_DONE_FG), colour(Theme::ROW_DONE_BAR)};
    case RowState::failed:
      return SectionMark{colour(Theme::ROW_FAILED_BG), colour(Theme::ROW_FAILED_FG), colour(Theme::ROW_FAILED_BAR)};
    case RowState::skipped: return SectionMark{{}, colour(Theme::ROW_NOT_REACHED_FG), {}};
    case RowState::interrupted:
      return SectionMark{colour(Theme::ROW_INTERRUPTED_BG), colour(Theme::ROW_INTERRUPTED_FG),
                         colour(Theme::ROW_INTERRUPTED_BAR)};
    case RowState::not_reached:
      return SectionMark{colour(Theme::ROW_NOT_REACHED_BG), colour(Theme::ROW_NOT_REACHED_FG), {}};
  }
  return std::nullopt;
}

void RunOutcomeMarks::mark_for_check(int grid_row) {
  if (outcomes_.state(grid_row) == RowState::none) return;
  check_rows_.insert(grid_row);
  update_row(grid_row);
}

QString RunOutcomeMarks::tooltip(int grid_row) const {
  if (needs_check(grid_row)) {
    QString text = QStringLiteral("확인 필요 - 이 행의 마지막 입력이 대상 프로그램에 닿았는지 알 수 없습니다");
    if (const auto point = outcomes_.resume_point(grid_row)) {
      text += QStringLiteral(" (이어서 실행하면 %1부터 합니다)")
                  .arg(QString::fromStdString(automation::action_point_text(*point)));
    }
    return text;
  }
  switch (outcomes_.state(grid_row)) {
    case RowState::none: return {};
    case RowState::waiting: return QStringLiteral("대기 중");
    case RowState::running: return QStringLiteral("실행 중");
    case RowState::done: return QStringLiteral("완료");
    case RowState::failed: {
      QString text = QString::fromStdString(outcomes_.error(grid_row));
      if (const auto point = outcomes_.failed_point(grid_row)) {
        text = QStringLiteral("%1\n일부 입력 후 실패함 - '오류 행만'으로 %2부터 이어서 할 수 있습니다")
                   .arg(text, QString::fromStdString(automation::action_point_text(*point)));
      }
      const QString picture = picture_source_ ? picture_source_(grid_row) : QString();
      return picture.isEmpty() ? text : with_picture(text, picture);
    }
    case RowState::skipped: return QStringLiteral("빈 행 건너뜀");
    case RowState::interrupted:
      if (const auto point = outcomes_.resume_point(grid_row)) {
        return QStringLiteral("일부 입력 후 중단됨 - 이어서 실행하면 %1부터 합니다")
            .arg(QString::fromStdString(automation::action_point_text(*point)));
      }
      return QStringLiteral("중단됨 - 이어서 실행하면 이 행의 첫 열부터 다시 합니다");
    case RowState::not_reached: return QStringLiteral("실행되지 않음");
  }
  return {};
}

bool RunOutcomeMarks::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || !sheet_ || watched != sheet_->row_index()->viewport()) return false;
  auto* help = static_cast<QHelpEvent*>(event);
  SheetHeader* index = sheet_->row_index();
  const int section = index->section_at(help->pos().y());
  const QString text = section >= 1 ? tooltip(section + 1) : QString();
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    const QRect cell(0, index->sectionViewportPosition(section), index->viewport()->width(),
                     index->sectionSize(section));
    QToolTip::showText(help->globalPos(), text, index->viewport(), cell);
  }
  return true;
}

void RunOutcomeMarks::update_row(int grid_row) {
  if (!sheet_) return;
  SheetHeader* index = sheet_->row_index();
  const int section = grid_row - 1;
  if (section < 0 || section >= index->count()) return;
  const int top = index->sectionViewportPosition(section);
  const int height = index->sectionSize(section);
  QWidget* viewport = index->viewport();
  if (top + height < 0 || top > viewport->height()) return;  // out of view: painted when it comes into view
  viewport->update(0, top, viewport->width(), height);
}

void RunOutcomeMarks::update_all() {
  if (sheet_) sheet_->row_index()->viewport()->update();
}

bool RunOutcomeMarks::row_in_view(int index) const {
  if (!sheet_ || index < 0 || index >= sheet_->row_count()) return false;
  const int top = sheet_->rowViewportPosition(index);
  return top >= 0 && top + sheet_->rowHeight(index) <= sheet_->viewport()->height();
}

void RunOutcomeMarks::follow(int grid_row) {
  if (!sheet_) return;
  const int index = grid_row - 1;
  // The first running row of a run is brought into view; later ones only while the
  // previous one is still in view, that is, while the user has not scrolled away.
  const bool follow_on = !followed_once_ || row_in_view(followed_index_);
  followed_once_ = true;
  followed_index_ = index;
  if (!follow_on || row_in_view(index) || index < 0 || index >= sheet_->row_count()) return;
  QScrollBar* across = sheet_->horizontalScrollBar();
  const int keep = across->value();
  sheet_->scrollTo(sheet_->sheet_model()->index(index, 0), QAbstractItemView::PositionAtCenter);
  across->setValue(keep);
}

}  // namespace zendri::ui
