// Column widths and row heights: boundary drags with their in-progress state,
// fit by double-click, size lists and the horizontal scroll position.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/grid/sheet_style.hpp"

using namespace zendri::ui;

class TestGridSizes : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SheetGrid> grid;

 private slots:
  void init() {
    grid = std::make_unique<SheetGrid>(101, 10);
    grid->resize(900, 600);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
  }
  void cleanup() { grid.reset(); }

  void created_with_default_sizes() {
    QCOMPARE(grid->column_widths(), std::vector<int>(10, 120));
    QCOMPARE(grid->row_heights(), std::vector<int>(101, 28));
    QCOMPARE(grid->row_index_width(), 50);
    QCOMPARE(grid->column_header()->height(), 30);
    const auto positions = grid->column_positions();
    QCOMPARE(positions.size(), size_t(11));
    QCOMPARE(positions.back(), 1200);
  }

  void column_boundary_drag_reports_progress_and_end() {
    // Whole columns B to D selected; C's right boundary dragged to 200 px.
    grid->select_column(1);
    grid->create_selection_box(0, 2, grid->row_count(), 4);
    QCOMPARE(grid->selected_whole_columns(), (std::vector<int>{1, 2, 3}));
    QSignalSpy resized(grid.get(), &SheetGrid::column_resized);
    QSignalSpy finished(grid.get(), &SheetGrid::column_resize_finished);
    SheetHeader* header = grid->column_header();
    const int y = header->height() / 2;
    const int edge = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    QCOMPARE(header->handle_at(edge), 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QVERIFY(grid->is_column_resize_dragging());
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 80, y));
    QVERIFY(grid->is_column_resize_dragging());
    QCOMPARE(grid->columnWidth(2), 200);
    QVERIFY(!resized.isEmpty());
    QCOMPARE(resized.last().at(0).toInt(), 2);
    QCOMPARE(resized.last().at(1).toInt(), 200);
    QCOMPARE(finished.size(), 0);
    // The grid itself never spreads a width; the others stay as they were.
    QCOMPARE(grid->columnWidth(1), 120);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 80, y));
    QVERIFY(!grid->is_column_resize_dragging());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toInt(), 2);
    // The drag did not change the selection.
    QCOMPARE(grid->selected_whole_columns(), (std::vector<int>{1, 2, 3}));
  }

  void row_boundary_drag_and_fit() {
    QSignalSpy resized(grid.get(), &SheetGrid::row_resized);
    SheetHeader* index = grid->row_index();
    const int x = index->width() / 2;
    const int edge = index->sectionViewportPosition(3) + index->sectionSize(3) - 1;
    QTest::mousePress(index->viewport(), Qt::LeftButton, {}, QPoint(x, edge));
    QVERIFY(grid->is_row_resize_dragging());
    QVERIFY(!grid->is_column_resize_dragging());
    QTest::mouseMove(index->viewport(), QPoint(x, edge + 12));
    QTest::mouseRelease(index->viewport(), Qt::LeftButton, {}, QPoint(x, edge + 12));
    QCOMPARE(grid->rowHeight(3), 40);
    QVERIFY(!grid->is_row_resize_dragging());
    QCOMPARE(resized.last().at(1).toInt(), 40);

    // Double-click on a boundary fits the contents: three lines need more room.
    grid->set_cell_text(5, 0, "one\ntwo\nthree");
    const int edge5 = index->sectionViewportPosition(5) + index->sectionSize(5) - 1;
    QTest::mouseDClick(index->viewport(), Qt::LeftButton, {}, QPoint(x, edge5));
    const int line = QFontMetrics(grid->font()).lineSpacing();
    QVERIFY2(grid->rowHeight(5) >= 3 * line, qPrintable(QString::number(grid->rowHeight(5))));
    QVERIFY(!grid->is_row_resize_dragging());
  }

  void programmatic_sizes_are_quiet() {
    QSignalSpy resized(grid.get(), &SheetGrid::column_resized);
    std::vector<int> widths(10, 90);
    widths[0] = 0;  // never narrower than the minimum
    grid->set_column_widths(widths);
    grid->set_row_heights(std::vector<int>(101, 33));
    QCOMPARE(resized.size(), 0);
    QCOMPARE(grid->columnWidth(3), 90);
    QCOMPARE(grid->columnWidth(0), sheet_style::MIN_SECTION_SIZE);
    QCOMPARE(grid->rowHeight(100), 33);
  }

  void horizontal_scroll_offset_and_hook() {
    QSignalSpy scrolled(grid.get(), &SheetGrid::horizontally_scrolled);
    grid->horizontalScrollBar()->setValue(150);
    QCOMPARE(grid->horizontal_scroll_offset(), 150);
    QVERIFY(!scrolled.isEmpty());
    QCOMPARE(scrolled.last().at(0).toInt(), 150);
    // Each column starts at its boundary position minus the offset.
    const auto positions = grid->column_positions();
    for (int c = 0; c < grid->column_count(); ++c) {
      QCOMPARE(grid->columnViewportPosition(c), positions[static_cast<size_t>(c)] - 150);
    }
  }
};

QTEST_MAIN(TestGridSizes)
#include "tst_grid_sizes.moc"
