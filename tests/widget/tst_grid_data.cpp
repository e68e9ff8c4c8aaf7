// The grid's texts: paste and its growth, editing, undo and redo, moves,
// insertion and deletion, whole-sheet replacement.
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/grid/sheet_style.hpp"

using namespace zendri::ui;

class TestGridData : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SheetGrid> grid;

  std::string at(int r, int c) const { return grid->cell_text(r, c); }

 private slots:
  void init() {
    grid = std::make_unique<SheetGrid>(101, 10);
    grid->resize(900, 600);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
  }
  void cleanup() { grid.reset(); }

  void paste_grows_grid_and_undo_shrinks_it() {
    QSignalSpy pasted(grid.get(), &SheetGrid::cells_pasted);
    QSignalSpy shape(grid.get(), &SheetGrid::shape_changed);
    // Three rows, four columns, from a spreadsheet program; lands at (99, 8).
    const std::string text =
        "a\tb\t\"two\r\nlines\"\td\r\n"
        "e\t\t\"say \"\"hi\"\"\"\th\r\n"
        "i\tj\tk\tl\r\n";
    QVERIFY(grid->paste_text(text, 99, 8));
    QCOMPARE(grid->row_count(), 102);
    QCOMPARE(grid->column_count(), 12);
    QCOMPARE(at(99, 8), std::string("a"));
    QCOMPARE(at(99, 10), std::string("two\r\nlines"));
    QCOMPARE(at(100, 10), std::string("say \"hi\""));
    QCOMPARE(at(101, 11), std::string("l"));
    QCOMPARE(grid->columnWidth(11), sheet_style::DEFAULT_COLUMN_WIDTH);
    QCOMPARE(grid->rowHeight(101), sheet_style::DEFAULT_ROW_HEIGHT);
    QCOMPARE(pasted.size(), 1);
    const auto args = pasted.takeFirst();
    QCOMPARE(args.at(2).toInt(), 3);  // rows
    QCOMPARE(args.at(3).toInt(), 4);  // columns
    QCOMPARE(args.at(4).toInt(), 1);  // added rows
    QCOMPARE(args.at(5).toInt(), 2);  // added columns
    QVERIFY(shape.size() >= 1);

    grid->undo();
    QCOMPARE(grid->row_count(), 101);
    QCOMPARE(grid->column_count(), 10);
    QCOMPARE(at(99, 8), std::string());
    QCOMPARE(shape.last().at(0).toInt(), 101);
    QCOMPARE(shape.last().at(1).toInt(), 10);

    grid->redo();
    QCOMPARE(grid->row_count(), 102);
    QCOMPARE(at(101, 11), std::string("l"));
  }

  void paste_keyboard_at_box_corner_and_copy_round_trip() {
    grid->set_cell_text(1, 1, "x");
    grid->select_cell(1, 1);
    grid->create_selection_box(1, 1, 3, 3);
    QApplication::clipboard()->setText(QStringLiteral("p\tq\nr\t\"multi\nline\"\n"));
    QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(at(1, 1), std::string("p"));
    QCOMPARE(at(2, 2), std::string("multi\nline"));

    grid->clear_cell_selection();
    grid->create_selection_box(1, 1, 3, 3);
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("p\tq\r\nr\t\"multi\nline\"\r\n"));

    QTest::keyClick(grid.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(at(1, 1), std::string());
    QCOMPARE(at(2, 2), std::string());
    QTest::keyClick(grid.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(at(2, 2), std::string("multi\nline"));
    QTest::keyClick(grid.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(at(2, 2), std::string());
    QTest::keyClick(grid.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(grid.get(), Qt::Key_Z, Qt::ControlModifier);  // the paste
    QCOMPARE(at(1, 1), std::string("x"));
    QTest::keyClick(grid.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(at(1, 1), std::string("p"));
  }

  void single_value_fills_a_selection() {
    grid->create_selection_box(2, 0, 4, 2);
    QVERIFY(grid->paste_text("v\r\n", 2, 0));
    for (int r = 2; r < 4; ++r)
      for (int c = 0; c < 2; ++c) QCOMPARE(at(r, c), std::string("v"));
    QCOMPARE(at(4, 0), std::string());
  }

  void typing_edits_and_keys_move() {
    grid->select_cell(3, 2);
    QTest::keyClick(grid.get(), Qt::Key_H);  // starts the edit; the editor takes the rest
    QTest::keyClicks(QApplication::focusWidget(), "i");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(at(3, 2), std::string("hi"));
    QCOMPARE(grid->current_cell()->first, 4);

    // F2 keeps the text; Alt+Enter breaks the line; Tab commits and moves right.
    grid->select_cell(3, 2);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor != grid.get());
    QTest::keyClick(editor, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClicks(editor, "there");
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(at(3, 2), std::string("hi\nthere"));
    QCOMPARE(*grid->current_cell(), CellPos(3, 3));

    // Escape cancels.
    grid->select_cell(3, 2);
    QTest::keyClicks(grid.get(), "z");
    QVERIFY(grid->is_editing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(at(3, 2), std::string("hi\nthere"));

    // A multi-line text survives an edit that only appends.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), "!");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(at(3, 2), std::string("hi\nthere!"));
    grid->undo();
    QCOMPARE(at(3, 2), std::string("hi\nthere"));

    // Navigation.
    grid->select_cell(5, 5);
    QTest::keyClick(grid.get(), Qt::Key_Home);
    QCOMPARE(*grid->current_cell(), CellPos(5, 0));
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(*grid->current_cell(), CellPos(100, 9));
    QTest::keyClick(grid.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(*grid->current_cell(), CellPos(0, 0));
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    QCOMPARE(*grid->current_cell(), CellPos(0, 1));
    QTest::keyClick(grid.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(*grid->current_cell(), CellPos(0, 0));
    QTest::keyClick(grid.get(), Qt::Key_PageDown);
    QVERIFY(grid->current_cell()->first > 5);
  }

  void delete_clears_selection_and_undoes() {
    grid->set_cell_text(1, 0, "a");
    grid->set_cell_text(2, 1, "b");
    grid->create_selection_box(1, 0, 3, 2);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    QCOMPARE(at(1, 0), std::string());
    QCOMPARE(at(2, 1), std::string());
    grid->undo();
    QCOMPARE(at(1, 0), std::string("a"));
    QCOMPARE(at(2, 1), std::string("b"));
  }

  void dragging_the_note_row_down_relabels_rows() {
    grid->set_cell_text(0, 0, "note");
    grid->set_cell_text(1, 0, "first");
    grid->set_cell_text(2, 0, "second");
    QSignalSpy moved(grid.get(), &SheetGrid::rows_moved);
    SheetHeader* index = grid->row_index();
    grid->select_row(0);
    const int x = index->width() / 2;
    const QPoint start(x, index->sectionViewportPosition(0) + 10);
    // Drop on the lower half of row 2: the note row goes after it.
    const QPoint end(x, index->sectionViewportPosition(2) + index->sectionSize(2) - 4);
    QTest::mousePress(index->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(index->viewport(), start + QPoint(0, 8));
    QTest::mouseMove(index->viewport(), end);
    QTest::mouseRelease(index->viewport(), Qt::LeftButton, {}, end);

    QCOMPARE(moved.size(), 1);
    QCOMPARE(at(0, 0), std::string("first"));
    QCOMPARE(at(1, 0), std::string("second"));
    QCOMPARE(at(2, 0), std::string("note"));
    const QAbstractItemModel* m = grid->model();
    QCOMPARE(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("비고"));
    QCOMPARE(m->headerData(2, Qt::Vertical).toString(), QStringLiteral("2"));
    QCOMPARE(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), sheet_style::NOTE_ROW_BG);
    QCOMPARE(m->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), sheet_style::SURFACE);
    QCOMPARE(grid->selected_whole_rows(), std::vector<int>{2});

    grid->undo();
    QCOMPARE(at(0, 0), std::string("note"));
    QCOMPARE(at(2, 0), std::string("second"));
  }

  // A set of rows goes in one step with the result of deleting them one by one,
  // and comes back whole with its texts, heights and alignments.
  void deleting_a_set_of_rows_is_one_step() {
    auto fill = [](SheetGrid& g) {
      for (int r = 0; r < 40; ++r) {
        g.set_cell_text(r, 1, "r" + std::to_string(r));
        g.set_row_height(r, 20 + r);
      }
      g.set_row_alignment(9, CellAlignment::Right);
      g.set_cell_alignment(30, 2, CellAlignment::Left);
    };
    SheetGrid one_by_one(40, 3);
    grid = std::make_unique<SheetGrid>(40, 3);
    fill(one_by_one);
    fill(*grid);
    const SheetRows before = grid->get_sheet_data();
    const std::vector<int> heights_before = grid->row_heights();
    const AlignmentMaps alignments_before = grid->alignments();

    const std::vector<int> rows = {39, 4, 5, 6, 12, 20, 5, 99};
    QVERIFY(grid->delete_row_set(rows));
    for (int r : {39, 20, 12, 6, 5, 4}) QVERIFY(one_by_one.delete_rows(r, 1));
    QCOMPARE(grid->row_count(), 34);
    QCOMPARE(grid->get_sheet_data(), one_by_one.get_sheet_data());
    QCOMPARE(grid->row_heights(), one_by_one.row_heights());
    QVERIFY(grid->alignments() == one_by_one.alignments());
    QCOMPARE(grid->undo_history()->count(), size_t{1});

    grid->undo();
    QCOMPARE(grid->get_sheet_data(), before);
    QCOMPARE(grid->row_heights(), heights_before);
    QVERIFY(grid->alignments() == alignments_before);
    grid->redo();
    QCOMPARE(grid->get_sheet_data(), one_by_one.get_sheet_data());
    QVERIFY(!grid->delete_row_set({-1, 40}));
  }

  void clicking_a_selected_row_without_dragging_selects_it_alone() {
    grid->select_row(3);
    grid->create_selection_box(4, 0, 6, grid->column_count());
    SheetHeader* index = grid->row_index();
    const QPoint p(index->width() / 2, index->sectionViewportPosition(4) + 5);
    QTest::mouseClick(index->viewport(), Qt::LeftButton, {}, p);
    QCOMPARE(grid->selected_whole_rows(), std::vector<int>{4});
  }

  void move_columns_carries_widths() {
    grid->set_cell_text(1, 0, "A");
    grid->set_cell_text(1, 3, "D");
    grid->set_column_width(3, 77);
    QVERIFY(grid->move_columns({3}, 0));
    QCOMPARE(at(1, 0), std::string("D"));
    QCOMPARE(at(1, 1), std::string("A"));
    QCOMPARE(grid->columnWidth(0), 77);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
    grid->undo();
    QCOMPARE(at(1, 3), std::string("D"));
    QCOMPARE(grid->columnWidth(3), 77);
  }

  void insert_and_delete_keep_texts_sizes_and_undo() {
    grid->set_cell_text(5, 2, "five");
    grid->set_row_height(5, 50);
    QVERIFY(grid->insert_rows(3, 2, {40}));
    QCOMPARE(grid->row_count(), 103);
    QCOMPARE(grid->rowHeight(3), 40);
    QCOMPARE(grid->rowHeight(4), sheet_style::DEFAULT_ROW_HEIGHT);
    QCOMPARE(at(7, 2), std::string("five"));
    QCOMPARE(grid->rowHeight(7), 50);
    QVERIFY(grid->delete_rows(7, 1));
    QCOMPARE(at(7, 2), std::string());
    grid->undo();
    QCOMPARE(at(7, 2), std::string("five"));
    QCOMPARE(grid->rowHeight(7), 50);
    grid->undo();
    QCOMPARE(grid->row_count(), 101);
    QCOMPARE(at(5, 2), std::string("five"));

    grid->set_cell_text(0, 9, "last");
    QVERIFY(grid->insert_columns(1, 1, {60}));
    QCOMPARE(grid->columnWidth(1), 60);
    QCOMPARE(at(0, 10), std::string("last"));
    QVERIFY(grid->delete_columns(10, 1));
    QCOMPARE(grid->column_count(), 10);
    grid->undo();
    QCOMPARE(at(0, 10), std::string("last"));
  }

  void sheet_replacement_keeps_shape_and_sizes() {
    grid->set_column_width(2, 200);
    grid->set_cell_text(50, 5, "old");
    grid->paste_text("x", 1, 1);
    zendri::ui::SheetRows data = {{"n0"}, {"a", "b"}};
    grid->set_sheet_data(data);
    QCOMPARE(grid->row_count(), 101);
    QCOMPARE(grid->column_count(), 10);
    QCOMPARE(at(1, 1), std::string("b"));
    QCOMPARE(at(50, 5), std::string());
    QCOMPARE(grid->columnWidth(2), 200);
    QVERIFY(!grid->undo_history()->can_undo());
    const auto read = grid->get_sheet_data();
    QCOMPARE(read.size(), size_t(101));
    QCOMPARE(read[1].size(), size_t(10));
    QCOMPARE(read[0][0], std::string("n0"));

    // Larger data grows the grid instead of losing texts.
    zendri::ui::SheetRows wide(3, std::vector<std::string>(12, "w"));
    grid->set_sheet_data(wide);
    QCOMPARE(grid->column_count(), 12);
    QCOMPARE(at(2, 11), std::string("w"));
    QCOMPARE(at(3, 0), std::string());
  }
};

QTEST_MAIN(TestGridData)
#include "tst_grid_data.moc"
