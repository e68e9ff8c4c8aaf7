// The sheet sizes controller without the window: a grid, a document and a host
// that keeps the steps in the grid's history and records what the header is
// told. A drag is one step for the dragged column and the selected ones it was
// given to, sizes put back by a step are no new change, and the header follows
// the grid's widths and scroll position.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "app/editor/document.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/sheet_sizes.hpp"

using namespace zendri;
using ui::SheetSizes;

namespace {

class RecordingHost final : public ui::SheetSizesHost {
 public:
  explicit RecordingHost(ui::SheetGrid& grid) : grid_(grid) {}
  QStringList statuses;
  bool restoring_now = false;
  std::vector<std::vector<int>> fitted;  // the widths the header was fitted to
  std::vector<int> placed;                // the offsets the header's strip was placed at

  void update_status(const QString& text) override { statuses << text; }
  void add_debug_message(const QString&) override {}
  bool restoring() const override { return restoring_now; }
  void push_step(std::unique_ptr<editor::UndoStep> step) override {
    if (step) grid_.undo_history()->push(std::move(step));
  }
  void fit_header(const std::vector<int>& widths, int) override { fitted.push_back(widths); }
  void place_header(int offset) override { placed.push_back(offset); }

 private:
  ui::SheetGrid& grid_;
};

struct Fixture {
  editor::EditorDocument document;
  ui::SheetGrid grid{document.max_rows(), document.max_cols()};
  RecordingHost host{grid};
  SheetSizes sizes{document, host};
  Fixture() {
    sizes.attach(&grid);
    grid.resize(600, 400);
    grid.show();
  }
  editor::UndoHistory& history() { return *grid.undo_history(); }
  void select_columns(std::initializer_list<int> columns) {
    for (int c : columns) {
      grid.selectionModel()->select(grid.model()->index(0, c),
                                    QItemSelectionModel::Select | QItemSelectionModel::Columns);
    }
  }
  // A user's drag of a column boundary in the grid's header, then the wait for
  // its end to be seen.
  void drag_column_edge(int column, int dx) {
    ui::SheetHeader* h = grid.column_header();
    const QPoint edge(h->sectionViewportPosition(column) + h->sectionSize(column) - 1, h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    for (int step = 1; step <= 4; ++step) {
      const QPointF at(edge + QPoint(dx * step / 4, 0));
      QMouseEvent move(QEvent::MouseMove, at, h->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(h->viewport(), &move);
      // Mid-drag nothing is kept yet.
      if (step == 2) steps_mid_drag = history().count();
    }
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(dx, 0));
    QTest::qWait(3 * SheetSizes::RESIZE_CHECK_MS);
  }
  std::size_t steps_mid_drag = 0;
};

}  // namespace

class TestSheetSizes : public QObject {
  Q_OBJECT

 private slots:
  // A width set on one of several selected columns goes to all of them, the
  // document takes every width as one step, and its undo gives the old ones back.
  void a_width_goes_to_the_selected_columns_as_one_step() {
    Fixture f;
    f.select_columns({1, 3, 4});
    const std::size_t steps = f.history().count();
    f.grid.column_header()->resizeSection(3, 200);  // as the header does for a user
    QCOMPARE(f.grid.columnWidth(1), 200);
    QCOMPARE(f.grid.columnWidth(4), 200);
    QCOMPARE(f.grid.columnWidth(2), editor::DEFAULT_COLUMN_WIDTH);  // not selected
    QCOMPARE(f.history().count(), steps + 1);
    QCOMPARE(QString::fromStdString(f.history().undo_label()), QStringLiteral("열 너비"));
    QCOMPARE(f.document.column_width(2), 200);
    QCOMPARE(f.document.column_width(4), 200);
    QCOMPARE(f.document.column_width(5), 200);
    QCOMPARE(f.host.statuses.last(), QStringLiteral("선택한 3개 열의 너비를 200px로 맞췄습니다."));
    QVERIFY(!f.host.fitted.empty());
    QCOMPARE(f.host.fitted.back(), f.sizes.column_widths());
    f.history().undo();
    QCOMPARE(f.document.column_width(2), editor::DEFAULT_COLUMN_WIDTH);
    QCOMPARE(f.document.column_width(5), editor::DEFAULT_COLUMN_WIDTH);
  }

  // A drag is taken when it ends, not on each move: one step holding the dragged
  // column and the selected one it was given to.
  void a_drag_is_one_step_when_it_ends() {
    Fixture f;
    f.select_columns({0, 1});
    const std::size_t steps = f.history().count();
    f.drag_column_edge(0, 60);
    QCOMPARE(f.steps_mid_drag, steps);
    QCOMPARE(f.history().count(), steps + 1);
    QCOMPARE(f.grid.columnWidth(0), editor::DEFAULT_COLUMN_WIDTH + 60);
    QCOMPARE(f.grid.columnWidth(1), editor::DEFAULT_COLUMN_WIDTH + 60);
    QCOMPARE(f.document.column_width(1), editor::DEFAULT_COLUMN_WIDTH + 60);
    QCOMPARE(f.document.column_width(2), editor::DEFAULT_COLUMN_WIDTH + 60);
    QCOMPARE(f.host.fitted.back(), f.sizes.column_widths());
  }

  // Rows go the same way; sizes put back while a step restores them are no change
  // of their own.
  void rows_follow_and_restoring_keeps_nothing() {
    Fixture f;
    f.grid.selectionModel()->select(f.grid.model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.grid.selectionModel()->select(f.grid.model()->index(5, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const std::size_t steps = f.history().count();
    f.grid.row_index()->resizeSection(5, 50);
    QCOMPARE(f.grid.rowHeight(2), 50);
    QCOMPARE(f.document.row_height(3), 50);
    QCOMPARE(f.history().count(), steps + 1);
    QCOMPARE(f.host.statuses.last(), QStringLiteral("선택한 2개 행의 높이를 50px로 맞췄습니다."));
    f.host.restoring_now = true;
    f.grid.row_index()->resizeSection(7, 70);
    QCOMPARE(f.history().count(), steps + 1);
    QCOMPARE(f.document.row_height(8), editor::DEFAULT_ROW_HEIGHT);
    // Whatever changed the sizes meanwhile is caught by the next sync, as a step.
    f.host.restoring_now = false;
    f.sizes.sync_cache();
    QCOMPARE(f.document.row_height(8), 70);
    QCOMPARE(f.history().count(), steps + 2);
    f.sizes.sync_cache();  // nothing differs: nothing kept
    QCOMPARE(f.history().count(), steps + 2);
  }

  // The document's sizes shown in the grid; a burst of scroll updates places the
  // header's strip once, at the grid's offset; a column out of view is scrolled to.
  void showing_and_scrolling() {
    Fixture f;
    f.document.set_column_width(2, 333);
    f.sizes.show();
    QCOMPARE(f.grid.columnWidth(1), 333);
    f.host.placed.clear();
    f.sizes.show_column(10);
    QVERIFY(f.grid.horizontalScrollBar()->value() > 0);
    for (int i = 0; i < 5; ++i) f.sizes.queue_header_scroll_sync();
    QTest::qWait(20);
    QCOMPARE(f.host.placed, std::vector<int>{f.grid.horizontal_scroll_offset()});
  }
};

QTEST_MAIN(TestSheetSizes)
#include "tst_sheet_sizes.moc"
