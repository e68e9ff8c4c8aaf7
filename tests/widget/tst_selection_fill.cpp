// The grid's selection and fill keys in the window: Ctrl+A, Ctrl+Shift+arrows,
// Ctrl+D and Ctrl+R pressed on the grid, with the status texts, the remembered
// anchor, and undo of a fill.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/selection_keys.hpp"

using namespace zendri::ui;

class TestSelectionFill : public QObject {
  Q_OBJECT

  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> window_;

  SheetGrid* grid() const { return window_->grid(); }
  QString status() const { return window_->status_text(); }
  std::optional<CellBounds> bounds() const { return grid()->selection_bounds(); }
  std::string text(int row, int column) const { return grid()->cell_text(row, column); }

  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    QTest::keyClick(grid(), key, mods);
  }
  void ctrl_shift(Qt::Key key) { press(key, Qt::ControlModifier | Qt::ShiftModifier); }

  // Sheet of the window's shape with the given cells set.
  void fill(const std::vector<std::tuple<int, int, std::string>>& cells) {
    SheetRows rows(101, std::vector<std::string>(10));
    for (const auto& [r, c, t] : cells) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = t;
    grid()->set_sheet_data(rows);
  }

 private slots:
  void init() {
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.open_url = [](const QUrl&) { return true; };
    window_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    grid()->setFocus();
  }
  void cleanup() {
    QVERIFY(dialogs_->shown.empty());  // no command failed
    window_.reset();
  }

  void ctrl_a_selects_the_block_then_everything() {
    // Columns A to C of the data rows labelled 1 to 10; (11, 3) touches only at
    // a corner and stays out.
    std::vector<std::tuple<int, int, std::string>> cells;
    for (int r = 1; r <= 10; ++r)
      for (int c = 0; c < 3; ++c) cells.emplace_back(r, c, "v");
    cells.emplace_back(11, 3, "corner");
    fill(cells);
    grid()->select_cell(5, 1);
    press(Qt::Key_A);
    QCOMPARE(status(), QStringLiteral("연속 범위 선택: A2:C11"));
    QCOMPARE(bounds(), (CellBounds{1, 0, 11, 3}));
    press(Qt::Key_A);
    QCOMPARE(status(), QStringLiteral("전체 셀 선택"));
    QCOMPARE(bounds(), (CellBounds{0, 0, 101, 10}));

    // Text in the note row above the block takes the region into the note row;
    // Ctrl with Shift (upper-case A) does the same.
    fill({{0, 2, "note"}, {1, 0, "a"}, {1, 1, "b"}, {1, 2, "c"}});
    grid()->select_cell(1, 0);
    press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(status(), QStringLiteral("연속 범위 선택: A1:C2"));
    QCOMPARE(bounds(), (CellBounds{0, 0, 2, 3}));
  }

  void ctrl_a_on_an_empty_cell_selects_it_alone() {
    fill({{40, 5, "   "}, {40, 6, "x"}});  // spaces count as empty
    grid()->select_cell(40, 5);
    grid()->create_selection_box(40, 5, 42, 7);
    press(Qt::Key_A);
    QCOMPARE(status(), QStringLiteral("현재 셀이 비어 있어 현재 셀만 선택했습니다."));
    QCOMPARE(bounds(), (CellBounds{40, 5, 41, 6}));
    press(Qt::Key_A);
    QCOMPARE(status(), QStringLiteral("전체 셀 선택"));
    QCOMPARE(bounds(), (CellBounds{0, 0, 101, 10}));
  }

  void ctrl_shift_down_walks_runs_and_keeps_the_anchor() {
    std::vector<std::tuple<int, int, std::string>> cells;
    for (int r : {1, 2, 3, 4, 5, 9, 10, 11, 12}) cells.emplace_back(r, 1, "v");
    fill(cells);
    grid()->select_cell(1, 1);
    const std::vector<std::pair<CellBounds, QString>> steps = {
        {{1, 1, 6, 2}, QStringLiteral("단축키 범위 선택: B2:B6")},
        {{1, 1, 10, 2}, QStringLiteral("단축키 범위 선택: B2:B10")},
        {{1, 1, 13, 2}, QStringLiteral("단축키 범위 선택: B2:B13")},
        {{1, 1, 101, 2}, QStringLiteral("단축키 범위 선택: B2:B101")},
    };
    for (const auto& [box, text] : steps) {
      ctrl_shift(Qt::Key_Down);
      QCOMPARE(bounds(), box);
      QCOMPARE(status(), text);
    }
    QCOMPARE(window_->selection_keys().anchor(), std::make_optional(std::make_pair(1, 1)));
    QCOMPARE(window_->selection_keys().focus(), std::make_optional(std::make_pair(100, 1)));
    // Back up from the last row: to the end of the second run, the anchor kept.
    ctrl_shift(Qt::Key_Up);
    QCOMPARE(bounds(), (CellBounds{1, 1, 13, 2}));

    // A click elsewhere: the next press starts from the new cell.
    grid()->select_cell(20, 3);
    ctrl_shift(Qt::Key_Right);
    QCOMPARE(bounds(), (CellBounds{20, 3, 21, 10}));
    QCOMPARE(status(), QStringLiteral("단축키 범위 선택: D21:J21"));
    QCOMPARE(window_->selection_keys().anchor(), std::make_optional(std::make_pair(20, 3)));

    // Ctrl+A's select-all forgets the corners.
    press(Qt::Key_A);
    press(Qt::Key_A);
    QCOMPARE(status(), QStringLiteral("전체 셀 선택"));
    QVERIFY(!window_->selection_keys().anchor() && !window_->selection_keys().focus());
  }

  void ctrl_shift_up_in_the_note_row_stays_and_reports_again() {
    fill({});
    grid()->select_cell(0, 2);
    ctrl_shift(Qt::Key_Up);
    QCOMPARE(bounds(), (CellBounds{0, 2, 1, 3}));
    QCOMPARE(status(), QStringLiteral("단축키 범위 선택: C1:C1"));
    window_->update_status(QStringLiteral("-"));
    ctrl_shift(Qt::Key_Up);
    QCOMPARE(bounds(), (CellBounds{0, 2, 1, 3}));
    QCOMPARE(status(), QStringLiteral("단축키 범위 선택: C1:C1"));
  }

  void ctrl_d_copies_down_as_one_undoable_step() {
    // One cell in the data row labelled 1: the note row's cell comes down.
    fill({{0, 0, "노트"}, {1, 0, "old"}});
    grid()->select_cell(1, 0);
    press(Qt::Key_D);
    QCOMPARE(text(1, 0), std::string("노트"));
    QCOMPARE(status(), QStringLiteral("Ctrl+D 위 셀 복사 완료"));

    // Rows 3 to 6, columns B and C: row 3 goes into rows 4 to 6, spaces and empty
    // source cells included; the selection stays.
    fill({{3, 1, " "}, {3, 2, ""}, {4, 1, "b4"}, {4, 2, "c4"}, {6, 2, "c6"}, {7, 1, "below"}});
    grid()->clear_cell_selection();
    grid()->create_selection_box(3, 1, 7, 3);
    press(Qt::Key_D);
    for (int r = 4; r <= 6; ++r) {
      QCOMPARE(text(r, 1), std::string(" "));
      QCOMPARE(text(r, 2), std::string());
    }
    QCOMPARE(text(7, 1), std::string("below"));
    QCOMPARE(bounds(), (CellBounds{3, 1, 7, 3}));

    press(Qt::Key_Z);
    QCOMPARE(text(4, 1), std::string("b4"));
    QCOMPARE(text(4, 2), std::string("c4"));
    QCOMPARE(text(5, 1), std::string());
    QCOMPARE(text(6, 2), std::string("c6"));
    QCOMPARE(bounds(), (CellBounds{3, 1, 7, 3}));
    press(Qt::Key_Y);
    QCOMPARE(text(4, 1), std::string(" "));
    QCOMPARE(text(6, 2), std::string());
  }

  void ctrl_r_copies_right() {
    fill({{2, 1, "src"}, {3, 1, "two"}, {2, 3, "gone"}});
    grid()->clear_cell_selection();
    grid()->create_selection_box(2, 1, 4, 4);  // columns B to D, two rows
    press(Qt::Key_R);
    QCOMPARE(status(), QStringLiteral("Ctrl+R 왼쪽 셀 복사 완료"));
    for (int c = 2; c <= 3; ++c) {
      QCOMPARE(text(2, c), std::string("src"));
      QCOMPARE(text(3, c), std::string("two"));
    }
    // One cell: from the column to its left.
    fill({{5, 3, "left"}});
    grid()->select_cell(5, 4);
    press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(text(5, 4), std::string("left"));
  }

  void fills_without_a_source_are_refused() {
    fill({{0, 2, "note"}, {1, 0, "a"}});
    grid()->select_cell(0, 2);
    press(Qt::Key_D);
    QCOMPARE(status(), QStringLiteral("첫 행은 위 셀이 없어 Ctrl+D를 사용할 수 없습니다."));
    grid()->select_cell(1, 0);
    press(Qt::Key_R);
    QCOMPARE(status(), QStringLiteral("첫 열은 왼쪽 셀이 없어 Ctrl+R을 사용할 수 없습니다."));
    QCOMPARE(text(0, 2), std::string("note"));
    QCOMPARE(text(1, 0), std::string("a"));
    QCOMPARE(grid()->undo_history()->count(), size_t{0});
  }

  void keys_typed_into_a_cell_editor_stay_there() {
    fill({{0, 0, "top"}});
    grid()->select_cell(1, 0);
    grid()->start_editing();
    auto* editor = grid()->findChild<QPlainTextEdit*>();
    QVERIFY(editor != nullptr && grid()->is_editing());
    QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(text(1, 0), std::string());
    QCOMPARE(grid()->undo_history()->count(), size_t{0});
    QVERIFY(grid()->is_editing());
  }

  void commands_without_a_starting_cell_say_so() {
    fill({{1, 1, "x"}});
    grid()->selectionModel()->clear();  // no selection and no current cell
    press(Qt::Key_A);
    QCOMPARE(status(), QStringLiteral("연속 범위를 선택할 기준 셀을 먼저 선택하세요."));
    ctrl_shift(Qt::Key_Down);
    QCOMPARE(status(), QStringLiteral("범위를 선택할 기준 셀을 먼저 선택하세요."));
    press(Qt::Key_D);
    QCOMPARE(status(), QStringLiteral("복사할 대상 셀을 먼저 선택하세요."));
    QVERIFY(!bounds());
  }
};

QTEST_MAIN(TestSelectionFill)
#include "tst_selection_fill.moc"
