// The grid's look: vertical centring of cell texts, alignment precedence and
// the alignment positions following insertion and deletion, long texts cut to
// their start and "…", the lines between selected cells.
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include "app/ui/grid/cell_alignment.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_style.hpp"
#include "app/ui/grid/text_layout.hpp"

using namespace zendri::ui;

namespace {

// First and last pixel rows with text ink inside a cell's rectangle (the text
// colour is dark, everything else the grid paints is light).
std::pair<int, int> ink_rows(const QImage& image, const QRect& cell) {
  int first = -1;
  int last = -1;
  for (int y = cell.top(); y < cell.bottom(); ++y) {
    for (int x = cell.left() + 1; x < cell.right() - 1; ++x) {
      if (qGray(image.pixel(x, y)) < 110) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return {first, last};
}

}  // namespace

class TestGridLook : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SheetGrid> grid;

  QRect cell_rect(int r, int c) const {
    return {grid->columnViewportPosition(c), grid->rowViewportPosition(r), grid->columnWidth(c),
            grid->rowHeight(r)};
  }
  QImage render() const { return grid->viewport()->grab().toImage(); }
  int line_height() const { return QFontMetrics(grid->font()).lineSpacing(); }

 private slots:
  void init() {
    grid = std::make_unique<SheetGrid>(20, 6);
    grid->resize(900, 700);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
  }
  void cleanup() { grid.reset(); }

  void shift_rule() {
    struct Case {
      double top, bottom, line;
      int lines;
      double shift;
    };
    const Case cases[] = {
        {0, 28, 16, 1, 3.0},    // (28 - 16) / 2 - 3
        {100, 128, 16, 1, 3.0}, // only the height matters
        {0, 100, 16, 3, 23.0},  // three lines: (100 - 48) / 2 - 3
        {0, 22, 16, 1, 0.0},    // 6 px taller than a line: natural position
        {0, 20, 16, 1, 0.0},    // smaller difference: never negative
        {0, 28, 0, 1, 10.5},    // line height taken as at least 1
        {0, 28, 16, 0, 3.0},    // at least one line
    };
    for (const Case& c : cases) {
      QCOMPARE(vertical_text_shift(c.top, c.bottom, c.line, c.lines), c.shift);
    }
    QCOMPARE(header_text_shift(30, 16), 4.0);
    QCOMPARE(text_line_count(std::string_view("")), 1);
    QCOMPARE(text_line_count(std::string_view("a\nb\nc")), 3);
  }

  void three_line_cell_is_centred_as_a_block() {
    const int L = line_height();
    grid->set_row_height(2, 100);
    grid->set_cell_text(2, 1, "Ag\nAg\nAg");
    QCoreApplication::processEvents();
    const QRect cell = cell_rect(2, 1);
    const auto [top, bottom] = ink_rows(render(), cell);
    QVERIFY(top >= 0);
    const int block_top = cell.top() + sheet_style::TEXT_TOP_PADDING +
                          static_cast<int>(vertical_text_shift(0, 100, L, 3));
    QVERIFY2(top >= block_top && bottom < block_top + 3 * L,
             qPrintable(QStringLiteral("ink %1..%2, block %3+%4").arg(top).arg(bottom).arg(block_top).arg(3 * L)));
    // The block stands in the middle: the margins above and below differ by less
    // than a line's inner spacing.
    const int above = top - cell.top();
    const int below = cell.bottom() - bottom;
    QVERIFY2(std::abs(above - below) <= L / 2,
             qPrintable(QStringLiteral("above %1 below %2").arg(above).arg(below)));
  }

  void rows_little_taller_than_a_line_keep_the_natural_position() {
    const int L = line_height();
    // Rows 1 and 3: 2 px and 6 px taller than a line; row 5: 26 px taller.
    const int heights[] = {L + 2, L + 6, L + 26};
    const int rows[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
      grid->set_row_height(rows[i], heights[i]);
      grid->set_cell_text(rows[i], 0, "Ag");
    }
    QCoreApplication::processEvents();
    const QImage image = render();
    const int natural1 = ink_rows(image, cell_rect(1, 0)).first - cell_rect(1, 0).top();
    const int natural3 = ink_rows(image, cell_rect(3, 0)).first - cell_rect(3, 0).top();
    const int shifted5 = ink_rows(image, cell_rect(5, 0)).first - cell_rect(5, 0).top();
    QCOMPARE(natural3, natural1);
    QCOMPARE(shifted5 - natural1, 10);  // (L + 26 - L) / 2 - 3
  }

  void alignment_precedence_cell_over_row_over_column() {
    grid->set_column_alignment(1, CellAlignment::Right);
    grid->set_row_alignment(2, CellAlignment::Left);
    grid->set_cell_alignment(2, 1, CellAlignment::Center);
    const SheetModel* m = grid->sheet_model();
    QCOMPARE(m->alignment(2, 1), CellAlignment::Center);  // cell
    QCOMPARE(m->alignment(2, 3), CellAlignment::Left);    // row
    QCOMPARE(m->alignment(4, 1), CellAlignment::Right);   // column
    QCOMPARE(m->alignment(4, 3), CellAlignment::Center);  // default

    // And the painting follows it: a left-aligned text starts near the left edge.
    grid->set_cell_text(2, 3, "L");
    grid->set_cell_text(4, 1, "R");
    QCoreApplication::processEvents();
    const QImage image = render();
    auto first_ink_x = [&](const QRect& cell) {
      for (int x = cell.left() + 1; x < cell.right() - 1; ++x)
        for (int y = cell.top() + 1; y < cell.bottom() - 1; ++y)
          if (qGray(image.pixel(x, y)) < 110) return x - cell.left();
      return -1;
    };
    const int left_x = first_ink_x(cell_rect(2, 3));
    const int right_x = first_ink_x(cell_rect(4, 1));
    QVERIFY(left_x >= 0 && left_x < 15);
    QVERIFY(right_x > grid->columnWidth(1) - 25);
  }

  void a_long_text_shows_its_start_and_an_ellipsis_whatever_its_alignment() {
    grid->set_column_width(1, 90);
    grid->set_column_width(2, 90);
    QCoreApplication::processEvents();
    const int pad = sheet_style::TEXT_SIDE_PADDING;
    const int room = grid->columnWidth(1) - 2 * pad;
    const QFontMetrics fm(grid->font());
    const QString long_text = QStringLiteral("서울특별시 강남구 테헤란로 123 4층");
    const QString elided = elide_line_end(fm, long_text, room);
    QVERIFY(elided.endsWith(QChar(0x2026)));
    QVERIFY(long_text.startsWith(elided.chopped(1)));
    QVERIFY(fm.horizontalAdvance(elided) <= room);

    // Column 2 holds the expected drawing: the cut text from the left edge.
    struct Case {
      const char* name;
      CellAlignment align;
      QString text;
      bool fits;
    };
    const Case cases[] = {
        {"long, centred (the default)", CellAlignment::Center, long_text, false},
        {"long, right", CellAlignment::Right, long_text, false},
        {"long, left", CellAlignment::Left, long_text, false},
        {"long second line", CellAlignment::Center, QStringLiteral("AB\n") + long_text, false},
        {"fits, centred", CellAlignment::Center, QStringLiteral("AB"), true},
        {"fits, right", CellAlignment::Right, QStringLiteral("AB"), true},
    };
    int row = 1;
    for (const Case& c : cases) {
      grid->set_row_height(row, 3 * line_height());
      grid->set_cell_text(row, 1, c.text.toStdString());
      grid->set_cell_alignment(row, 1, c.align);
      ++row;
    }
    QCoreApplication::processEvents();
    const QImage image = render();
    const auto ink_columns = [&](const QRect& cell) {
      int first = -1;
      int last = -1;
      for (int x = cell.left(); x <= cell.right(); ++x) {
        for (int y = cell.top() + 1; y < cell.bottom() - 1; ++y) {
          if (qGray(image.pixel(x, y)) < 110) {
            if (first < 0) first = x - cell.left();
            last = x - cell.left();
            break;
          }
        }
      }
      return std::make_pair(first, last);
    };
    row = 1;
    for (const Case& c : cases) {
      const QRect cell = cell_rect(row, 1);
      const auto [first, last] = ink_columns(cell);
      const QString at = QStringLiteral("%1: ink %2..%3 in %4").arg(QLatin1String(c.name)).arg(first).arg(last).arg(cell.width());
      QVERIFY2(first >= 0, qPrintable(at));
      QVERIFY2(last <= cell.width() - pad, qPrintable(at + QStringLiteral(" (cut at the right edge)")));
      if (!c.fits) {
        QVERIFY2(first >= pad - 1 && first <= pad + 2, qPrintable(at + QStringLiteral(" (not from the start)")));
        if (c.text != long_text) {
          ++row;
          continue;
        }
        // Drawn as the cut text left-aligned would be.
        grid->set_cell_text(row, 2, elided.toStdString());
        grid->set_cell_alignment(row, 2, CellAlignment::Left);
        QCoreApplication::processEvents();
        const QImage expected = render();
        const QRect twin = cell_rect(row, 2);
        bool same = true;
        for (int y = 1; y < cell.height() - 1 && same; ++y) {
          for (int x = 0; x < cell.width() - 1 && same; ++x) {
            same = expected.pixel(cell.left() + x, cell.top() + y) == expected.pixel(twin.left() + x, twin.top() + y);
          }
        }
        QVERIFY2(same, qPrintable(at + QStringLiteral(" (not the cut text with its ellipsis)")));
      } else if (c.align == CellAlignment::Center) {
        QVERIFY2(std::abs((first + last) / 2 - cell.width() / 2) <= 3, qPrintable(at + QStringLiteral(" (not centred)")));
      } else {
        QVERIFY2(first > cell.width() / 2, qPrintable(at + QStringLiteral(" (not right-aligned)")));
      }
      ++row;
    }

    // A line of a hundred thousand characters costs a short cut.
    const QString huge(100000, QLatin1Char('x'));
    const QString cut = elide_line_end(fm, huge, room);
    QVERIFY(cut.endsWith(QChar(0x2026)) && cut.size() < 200);
    QCOMPARE(elide_line_end(fm, long_text, 0), QString());
  }

  void the_line_between_selected_columns_shows() {
    grid->set_cell_text(3, 1, "가나다라마바사아자차카타파하");
    grid->set_cell_text(3, 2, "가나다라마바사아자차카타파하");
    grid->create_selection_box(2, 1, 4, 2);
    QCoreApplication::processEvents();
    const QImage image = render();
    const QRect left = cell_rect(3, 1);
    const QColor line = image.pixelColor(left.right(), left.center().y() - 8);
    const QColor fill = image.pixelColor(left.left() + 1, left.top() + 2);
    QCOMPARE(fill, sheet_style::SELECT_BG);
    // Plainly darker than the selection around it, between the rows too.
    QVERIFY2(qGray(fill.rgb()) - qGray(line.rgb()) >= 30,
             qPrintable(QStringLiteral("line %1 on %2").arg(line.name(), fill.name())));
    const QColor row_line = image.pixelColor(left.center().x(), left.bottom());
    QVERIFY(qGray(fill.rgb()) - qGray(row_line.rgb()) >= 30);
  }

  void alignment_positions_follow_insertion_and_deletion() {
    struct Step {
      const char* name;
      void (AlignmentMaps::*op)(int, int);
      int index;
      int count;
      std::map<int, CellAlignment> columns;
      std::map<std::pair<int, int>, CellAlignment> cells;
    };
    const auto R = CellAlignment::Right;
    const Step steps[] = {
        {"column inserted before B", &AlignmentMaps::insert_columns, 1, 1, {{2, R}}, {{{5, 3}, R}}},
        {"column B deleted", &AlignmentMaps::delete_columns, 1, 1, {}, {{{5, 1}, R}}},
        {"column A deleted", &AlignmentMaps::delete_columns, 0, 1, {{0, R}}, {{{5, 1}, R}}},
        {"row labelled 3 deleted", &AlignmentMaps::delete_rows, 3, 1, {{1, R}}, {{{4, 2}, R}}},
        {"row labelled 5 deleted", &AlignmentMaps::delete_rows, 5, 1, {{1, R}}, {}},
        {"two rows inserted at 5", &AlignmentMaps::insert_rows, 5, 2, {{1, R}}, {{{7, 2}, R}}},
    };
    for (const Step& s : steps) {
      AlignmentMaps maps;
      maps.columns[1] = R;
      maps.cells[{5, 2}] = R;
      (maps.*s.op)(s.index, s.count);
      QVERIFY2(maps.columns == s.columns, s.name);
      QVERIFY2(maps.cells == s.cells, s.name);
    }
    AlignmentMaps rows;
    rows.rows = {{2, R}, {3, R}, {4, R}};
    rows.delete_rows(2, 2);  // rows 2 and 3 go; 4 becomes 2
    QVERIFY((rows.rows == std::map<int, CellAlignment>{{2, R}}));

    // The grid carries its alignments along, and undo brings them back.
    grid->set_column_alignment(1, R);
    grid->set_cell_alignment(5, 2, R);
    QVERIFY(grid->delete_columns(1, 1));
    QVERIFY(grid->alignments().columns.empty());
    QCOMPARE(grid->sheet_model()->alignment(5, 1), R);
    grid->undo();
    QCOMPARE(grid->sheet_model()->alignment(5, 2), R);
    QCOMPARE(grid->sheet_model()->alignment(9, 1), R);
    // Moving rows leaves alignments at their positions.
    QVERIFY(grid->move_rows({5}, 0));
    QCOMPARE(grid->sheet_model()->alignment(5, 2), R);
  }
};

QTEST_MAIN(TestGridLook)
#include "tst_grid_look.moc"
