// When the configuration header's cells are made: those in view with the build,
// the others while the window is idle, at once when asked for or scrolled into
// view; each shows its own record wherever it was made. And the work a window
// leaves for after its first frame.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/ui/config_header.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/header_input.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/setting_spinbox.hpp"
#include "app/ui/startup.hpp"

using zendri::ui::ConfigHeader;
using zendri::ui::ScriptedDialogs;
using zendri::ui::SpreadsheetApp;
using zendri::ui::WindowOptions;

namespace {

constexpr int COLUMNS = 200;

// The cell widget of `column` among the strip's children, found without asking
// the header (which would make it).
QWidget* made_cell(ConfigHeader& header, int column) {
  for (QWidget* child : header.strip()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->property(zendri::ui::HEADER_PART_PROPERTY).toString() == QLatin1String("cell") &&
        child->property(zendri::ui::HEADER_COLUMN_PROPERTY).toInt() == column) {
      return child;
    }
  }
  return nullptr;
}

}  // namespace

class TestHeaderCells : public QObject {
  Q_OBJECT

  std::unique_ptr<SpreadsheetApp> w_;

  ConfigHeader& header() { return w_->config_header(); }
  int column_x(int column) {
    int x = 0;
    for (int c = 1; c < column; ++c) x += w_->grid()->columnWidth(c - 1);
    return x;
  }
  // The cell of `column` stands over its grid column and shows its record.
  void check_cell(int column, const QString& coordinate, const QString& event, const QString& delay) {
    QWidget* cell = header().column_container(column);
    QVERIFY(cell != nullptr);
    QCOMPARE(cell->x(), column_x(column));
    QCOMPARE(cell->width(), w_->grid()->columnWidth(column - 1));
    QVERIFY(cell->isVisibleTo(header().strip()));
    QCOMPARE(header().coord_entry(column)->text(), coordinate);
    QCOMPARE(header().event_combo(column)->currentText(), event);
    QCOMPARE(header().delay_spinbox(column)->text_value(), delay);
  }

 private slots:
  void init() {
    WindowOptions options;
    options.dialogs = std::make_shared<ScriptedDialogs>();
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    // A wide sheet (the header is built with the grid's new shape), then records
    // far out of view, which the cells read when they are made.
    w_->grid()->raw_insert_columns(w_->document().max_cols(), COLUMNS - w_->document().max_cols(), {}, {});
    w_->document().column_configs()[150] = {"300,400", "Enter", 2.5, false, false, 1, "coord"};
    w_->document().column_configs()[120] = {"10,20", "Enter", 0.5, false, false, 1, "coord"};
  }
  void cleanup() { w_.reset(); }

  // The build makes the cells in view only; the rest follow while the window is
  // idle, each over its own column with its own record.
  void cells_out_of_view_follow_while_idle() {
    QCOMPARE(header().cell_count(), COLUMNS);
    const int made = header().made_cell_count();
    QVERIFY(made > 0 && made < COLUMNS);
    QVERIFY(made_cell(header(), 1) != nullptr);
    QVERIFY(made_cell(header(), 150) == nullptr);
    QTRY_COMPARE(header().made_cell_count(), COLUMNS);
    QVERIFY(made_cell(header(), 120) != nullptr);
    check_cell(120, QStringLiteral("X:10, Y:20"), QStringLiteral("Enter"), QStringLiteral("0.5"));
    check_cell(COLUMNS, QString(), QString(), QStringLiteral("1.0"));
  }

  // A cell not made yet is made the moment anything asks for one of its widgets.
  void a_cell_asked_for_is_made_at_once() {
    QVERIFY(made_cell(header(), 150) == nullptr);
    check_cell(150, QStringLiteral("X:300, Y:400"), QStringLiteral("Enter"), QStringLiteral("2.5"));
    QVERIFY(made_cell(header(), 150) != nullptr);
    // A later build keeps it and shows the record again.
    w_->document().column_configs()[150].delay = 3.0;
    w_->_setup_config_headers();
    check_cell(150, QStringLiteral("X:300, Y:400"), QStringLiteral("Enter"), QStringLiteral("3.0"));
  }

  // Scrolled to the far end before the idle turns got there: the cells in view
  // are made with the scroll, so no empty strip shows over the grid.
  void cells_scrolled_into_view_are_made_with_the_scroll() {
    QVERIFY(made_cell(header(), COLUMNS) == nullptr);
    header()._place_header_strip(column_x(COLUMNS - 2));
    QVERIFY(made_cell(header(), COLUMNS - 2) != nullptr);
    QVERIFY(made_cell(header(), COLUMNS) != nullptr);
    check_cell(COLUMNS - 1, QString(), QString(), QStringLiteral("1.0"));
  }

  // Work left for after the first frame runs once the window has painted; for a
  // window that never paints, at the latest after the time given; never once
  // its context is gone.
  void work_after_the_first_frame() {
    QWidget shown;
    int ran = 0;
    zendri::ui::after_first_frame(&shown, &shown, [&] { ++ran; }, 60000);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    QTRY_COMPARE(ran, 1);

    QWidget hidden;
    int late = 0;
    zendri::ui::after_first_frame(&hidden, &hidden, [&] { ++late; }, 50);
    QTest::qWait(20);
    QCOMPARE(late, 0);
    QTRY_COMPARE(late, 1);

    QWidget other;
    int never = 0;
    auto* context = new QObject;
    zendri::ui::after_first_frame(&other, context, [&] { ++never; }, 20);
    delete context;
    QTest::qWait(80);
    QCOMPARE(never, 0);
    QCOMPARE(ran + late, 2);  // each once
  }
};

QTEST_MAIN(TestHeaderCells)
#include "tst_header_cells.moc"
