// The grid inside the main window: resize spreading after a drag, header
// following the grid, alignment command and maps, clearing the sheet.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/theme.hpp"

using namespace zendri::ui;

class TestWindowGrid : public QObject {
  Q_OBJECT

  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> window_;

  SheetGrid* grid() const { return window_->grid(); }
  QString status() const { return window_->status_text(); }

  // Drags a boundary in a header from `from` to `to` (positions along it).
  static void press_and_move(SheetHeader* header, QPoint from, QPoint to) {
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(header->viewport(), (from + to) / 2);
    QTest::mouseMove(header->viewport(), to);
  }

 private slots:
  void init() {
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.open_url = [](const QUrl&) { return true; };
    window_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QVERIFY(grid() != nullptr);
  }
  void cleanup() { window_.reset(); }

  void grid_created_from_the_window_state() {
    QCOMPARE(grid()->row_count(), 101);
    QCOMPARE(grid()->column_count(), 10);
    QCOMPARE(grid()->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("비고"));
    QCOMPARE(grid()->model()->headerData(100, Qt::Vertical).toString(), QStringLiteral("100"));
    QCOMPARE(window_->_get_sheet_column_widths(), std::vector<int>(10, 120));
    QCOMPARE(window_->_get_sheet_row_heights(), std::vector<int>(101, 28));
  }

  // A cell being edited drops its edit on ESC when nothing waits; while a run or
  // a capture waits, ESC keeps its meaning and the edit stays.
  void escape_in_a_cell_editor() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    const auto edit = [this](const QString& typed) {
      grid()->select_cell(1, 0);
      grid()->setFocus();
      grid()->start_editing(&typed);
      QWidget* editor = QApplication::focusWidget();
      return editor != grid() ? editor : nullptr;
    };
    grid()->set_cell_text(1, 0, "원래 값");
    QWidget* editor = edit(QStringLiteral("바뀐 값"));
    QVERIFY(editor != nullptr && grid()->is_editing());
    const QString before = status();
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!grid()->is_editing());
    QCOMPARE(grid()->cell_text(1, 0), std::string("원래 값"));
    QCOMPARE(status(), before);

    // A run: ESC stops it.
    editor = edit(QStringLiteral("실행 중"));
    QVERIFY(editor != nullptr);
    window_->_set_automation_buttons_state(true);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(status(), QStringLiteral("⚠️ ESC 키 감지 - 즉시 중단 중..."));
    QVERIFY(grid()->is_editing());
    window_->_set_automation_buttons_state(false);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!grid()->is_editing());

    // A capture: ESC cancels it.
    window_->on_coord_entry_click(2, window_->config_header().coord_entry(2));
    QVERIFY(window_->capture().active());
    editor = edit(QStringLiteral("좌표 대기 중"));
    QVERIFY(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!window_->capture().active());
    QCOMPARE(status(), QStringLiteral("좌표 입력 모드가 취소되었습니다."));
    QVERIFY(grid()->is_editing());
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!grid()->is_editing());
    QCOMPARE(grid()->cell_text(1, 0), std::string("원래 값"));
  }

  // The square above the row index is flat SHEET_HEADER_BG with the grid's
  // light lines at its right and bottom edges, like the headers beside it.
  void top_left_corner_is_flat() {
    auto* corner = grid()->findChild<QAbstractButton*>();
    QVERIFY(corner != nullptr);
    const QImage image = corner->grab().toImage();
    QVERIFY(image.width() > 10 && image.height() > 10);
    const QColor flat(QLatin1String(Theme::SHEET_HEADER_BG));
    const QColor line(QLatin1String(Theme::SHEET_GRID));
    for (int y = 0; y < image.height() - 1; ++y) {
      for (int x = 0; x < image.width() - 1; ++x) {
        QVERIFY2(image.pixelColor(x, y) == flat, qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(
                                                   image.pixelColor(x, y).name())));
      }
    }
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 1), line);
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() / 2), line);
  }

  void column_drag_spreads_to_selected_columns_after_release() {
    grid()->select_column(1);
    grid()->create_selection_box(0, 2, grid()->row_count(), 4);  // B, C, D
    SheetHeader* header = grid()->column_header();
    const int y = header->height() / 2;
    const int edge = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    press_and_move(header, {edge, y}, {edge + 80, y});
    QCOMPARE(grid()->columnWidth(2), 200);
    QTest::qWait(150);  // the drag goes on: nothing spreads
    QCOMPARE(grid()->columnWidth(1), 120);
    QCOMPARE(grid()->columnWidth(3), 120);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, {edge + 80, y});
    QTRY_COMPARE_WITH_TIMEOUT(grid()->columnWidth(1), 200, 500);
    QCOMPARE(grid()->columnWidth(3), 200);
    QCOMPARE(grid()->columnWidth(4), 120);
    QCOMPARE(status(), QStringLiteral("선택한 3개 열의 너비를 200px로 맞췄습니다."));
    QCOMPARE(window_->document().column_widths().at(2), 200);
    QCOMPARE(window_->document().column_widths().at(4), 200);
    QCOMPARE(window_->config_header().strip()->width(), 120 * 7 + 200 * 3);

    // A column outside the selection changes alone, without a status text.
    window_->update_status(QStringLiteral("-"));
    const int edge6 = header->sectionViewportPosition(6) + header->sectionSize(6) - 1;
    press_and_move(header, {edge6, y}, {edge6 + 30, y});
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, {edge6 + 30, y});
    QTest::qWait(150);
    QCOMPARE(grid()->columnWidth(6), 150);
    QCOMPARE(grid()->columnWidth(1), 200);
    QCOMPARE(status(), QStringLiteral("-"));
  }

  void row_drag_spreads_to_selected_rows() {
    grid()->select_row(2);
    grid()->create_selection_box(3, 0, 7, grid()->column_count());  // rows 2 to 6
    SheetHeader* index = grid()->row_index();
    const int x = index->width() / 2;
    const int edge = index->sectionViewportPosition(4) + index->sectionSize(4) - 1;
    press_and_move(index, {x, edge}, {x, edge + 12});
    QTest::mouseRelease(index->viewport(), Qt::LeftButton, {}, {x, edge + 12});
    QTRY_COMPARE_WITH_TIMEOUT(grid()->rowHeight(2), 40, 500);
    for (int r = 2; r <= 6; ++r) QCOMPARE(grid()->rowHeight(r), 40);
    QCOMPARE(grid()->rowHeight(7), 28);
    QCOMPARE(status(), QStringLiteral("선택한 5개 행의 높이를 40px로 맞췄습니다."));
    QCOMPARE(window_->document().row_heights().at(7), 40);  // grid row number 7 is grid index 6
  }

  void header_strip_follows_horizontal_scrolling() {
    grid()->horizontalScrollBar()->setValue(150);
    QTRY_COMPARE(window_->config_header().strip()->x(), -150);
    // Every column boundary of the strip lies exactly above the grid's.
    const auto positions = grid()->column_positions();
    for (int c = 0; c < grid()->column_count(); ++c) {
      const QPoint strip = window_->config_header().strip()->mapTo(window_.get(), QPoint(positions[static_cast<size_t>(c)], 0));
      const QPoint column = grid()->viewport()->mapTo(window_.get(), QPoint(grid()->columnViewportPosition(c), 0));
      QCOMPARE(strip.x(), column.x());
    }
    QCOMPARE(window_->config_header().strip()->width(), 1200);
    grid()->horizontalScrollBar()->setValue(0);
    QTRY_COMPARE(window_->config_header().strip()->x(), 0);
  }

  void alignment_command_and_maps() {
    // Whole rows labelled 2 to 4.
    grid()->select_row(2);
    grid()->create_selection_box(3, 0, 5, grid()->column_count());
    window_->apply_text_alignment(QStringLiteral("right"));
    QCOMPARE(status(), QStringLiteral("텍스트 정렬: 오른쪽 (3행)"));
    QCOMPARE(window_->document().row_alignments().size(), size_t(3));
    QCOMPARE(window_->document().row_alignments().at(4), std::string("right"));
    QCOMPARE(grid()->sheet_model()->alignment(3, 5), CellAlignment::Right);

    // Column B and a 2 x 2 box.
    grid()->select_column(1);
    grid()->create_selection_box(10, 4, 12, 6);
    window_->apply_text_alignment(QStringLiteral("left"));
    QCOMPARE(status(), QStringLiteral("텍스트 정렬: 왼쪽 (1열, 4셀)"));
    QCOMPARE(window_->document().column_alignments().at(1), std::string("left"));
    QCOMPARE(window_->document().cell_alignments().size(), size_t(4));

    // Only a current cell.
    grid()->clear_cell_selection();
    grid()->selectionModel()->setCurrentIndex(grid()->model()->index(20, 2), QItemSelectionModel::NoUpdate);
    window_->apply_text_alignment(QStringLiteral("center"));
    QVERIFY(status().endsWith(QStringLiteral("(현재 셀)")));
    QCOMPARE(window_->document().cell_alignments().at({20, 2}), std::string("center"));

    // Nothing at all.
    grid()->selectionModel()->clear();
    const auto before = window_->document().cell_alignments();
    window_->apply_text_alignment(QStringLiteral("left"));
    QCOMPARE(status(), QStringLiteral("정렬할 셀, 행 또는 열을 먼저 선택하세요."));
    QCOMPARE(window_->document().cell_alignments(), before);

    // Unknown names do nothing.
    window_->apply_text_alignment(QStringLiteral("justify"));
    QCOMPARE(status(), QStringLiteral("정렬할 셀, 행 또는 열을 먼저 선택하세요."));

    // Maps replaced from outside (a profile load): the display shows exactly them.
    zendri::editor::Alignments maps;
    maps.cell_alignments = {{{5, 2}, "right"}, {{500, 2}, "left"}};
    window_->document().replace_alignments(maps);
    window_->_apply_alignment_cache();
    QCOMPARE(grid()->sheet_model()->alignment(5, 2), CellAlignment::Right);
    QCOMPARE(grid()->sheet_model()->alignment(3, 5), CellAlignment::Center);
    QCOMPARE(grid()->alignments().cells.size(), size_t(1));

    // Deleting a row above the cell moves its alignment up with it.
    dialogs_->yes_no_answers = {true};
    window_->delete_row(4);
    QCOMPARE(window_->document().cell_alignments().count({4, 2}), size_t(1));
    QCOMPARE(grid()->sheet_model()->alignment(4, 2), CellAlignment::Right);
  }

  void clear_all_asks_and_empties() {
    grid()->set_cell_text(3, 3, "data");
    window_->document().set_cell_alignment(3, 3, "left");
    window_->_apply_alignment_cache();
    dialogs_->yes_no_answers = {false};
    window_->clear_all();
    QCOMPARE(grid()->cell_text(3, 3), std::string("data"));
    QCOMPARE(window_->document().cell_alignments().size(), size_t(1));
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("확인"));
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("모든 데이터와 설정을 초기화하시겠습니까?"));

    dialogs_->yes_no_answers = {true};
    window_->clear_all();
    QCOMPARE(grid()->cell_text(3, 3), std::string());
    QCOMPARE(grid()->row_count(), 101);
    QCOMPARE(grid()->column_count(), 10);
    QVERIFY(window_->document().cell_alignments().empty());
    QVERIFY(grid()->alignments().empty());
    QCOMPARE(status(), QStringLiteral("모든 설정이 초기화되었습니다."));
  }

  // The add commands: the integer dialog's answer, the records, widths and
  // alignments of the columns behind an insertion, the status texts.
  void add_commands() {
    // Cancelled: nothing is added.
    dialogs_->integer_answers = {std::nullopt};
    window_->add_column();
    QCOMPARE(window_->document().max_cols(), 10);
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("열 추가"));
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("추가할 열의 개수를 입력하세요  (1~50)"));

    dialogs_->integer_answers = {3};
    window_->add_column();
    QCOMPARE(window_->document().max_cols(), 13);
    QCOMPARE(grid()->column_count(), 13);
    QCOMPARE(status(), QStringLiteral("3개의 열이 추가되었습니다. (총 13열)"));
    QCOMPARE(grid()->selected_whole_columns(), std::vector<int>{10});  // column K
    QCOMPARE(window_->document().column_configs().size(), size_t(13));

    // Inserting before C moves C's settings, width and alignment to D.
    QComboBox* combo = window_->config_header().event_combo(3);
    QVERIFY(combo->findText(QStringLiteral("클릭")) > 0);
    combo->setCurrentIndex(combo->findText(QStringLiteral("클릭")));
    window_->config_header().on_event_change(3, combo->currentText());
    grid()->set_column_width(2, 150);
    window_->document().set_column_alignment(2, "right");
    QVERIFY(window_->_insert_columns_at(3, 1));
    QCOMPARE(window_->document().max_cols(), 14);
    QCOMPARE(window_->document().views().column_events[3], std::string());
    QCOMPARE(window_->document().views().column_events[4], std::string("클릭"));
    QCOMPARE(grid()->columnWidth(2), 120);
    QCOMPARE(grid()->columnWidth(3), 150);
    QCOMPARE(window_->document().column_alignments().count(2), size_t(0));
    QCOMPARE(window_->document().column_alignments().at(3), std::string("right"));
    QCOMPARE(window_->config_header().event_combo(4)->currentText(), QStringLiteral("클릭"));

    dialogs_->integer_answers = {10};
    window_->add_rows();
    QCOMPARE(window_->document().max_rows(), 111);
    QCOMPARE(grid()->row_count(), 111);
    QCOMPARE(status(), QStringLiteral("10개의 행이 추가되었습니다. (총 111행)"));
    QCOMPARE(grid()->model()->headerData(110, Qt::Vertical).toString(), QStringLiteral("110"));
    QCOMPARE(window_->document().views().column_events[4], std::string("클릭"));
  }

  void paste_growth_reaches_the_window() {
    QVERIFY(grid()->paste_text("a\tb\tc\r\nd\te\tf\r\n", 100, 8));
    QCOMPARE(window_->document().max_rows(), 102);
    QCOMPARE(window_->document().max_cols(), 11);
    QCOMPARE(window_->document().column_widths().at(11), 120);
    QVERIFY(status().startsWith(QStringLiteral("2행 × 3열을 붙여넣었습니다.")));
    grid()->undo();
    QCOMPARE(window_->document().max_rows(), 101);
    QCOMPARE(window_->document().max_cols(), 10);
  }
};

QTEST_MAIN(TestWindowGrid)
#include "tst_window_grid.moc"
