// Selection and focus as the mouse and keyboard make them: the anchor of a
// Shift+click after a click inside a selection, the view staying put when a
// header's menu selects its row or column, Ctrl+A's first and second press after
// a click, and buttons that leave the keyboard focus in an entry.
#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <filesystem>

#include "app/ui/config_header.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/setting_spinbox.hpp"
#include "support/temp_folder.hpp"

using namespace zendri;
using namespace zendri::ui;

class TestSelectionFocus : public QObject {
  Q_OBJECT

  std::unique_ptr<testing::TempFolder> folder_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> w_;

  SheetGrid* grid() const { return w_->grid(); }
  QString status() const { return w_->status_text(); }
  std::optional<CellBounds> bounds() const { return grid()->selection_bounds(); }

  // The middle of a section of the column header (row index), in its viewport.
  QPoint section_point(SheetHeader* header, int section) const {
    const int along = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    return header->orientation() == Qt::Horizontal ? QPoint(along, header->height() / 2)
                                                   : QPoint(header->width() / 2, along);
  }
  void click_section(SheetHeader* header, int section, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, section_point(header, section));
  }
  QPoint cell_point(int row, int column) const {
    return QPoint(grid()->columnViewportPosition(column) + grid()->columnWidth(column) / 2,
                  grid()->rowViewportPosition(row) + grid()->rowHeight(row) / 2);
  }
  void click_cell(int row, int column, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, mods, cell_point(row, column));
  }
  void ctrl_a() { QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier); }

 private slots:
  void init() {
    folder_ = std::make_unique<testing::TempFolder>();
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.data_dir = folder_->path();
    options.open_url = [](const QUrl&) { return true; };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }
  void cleanup() {
    w_.reset();
    folder_.reset();
  }

  // Select 1-3 by click and Shift+click, click 2 inside the selection (2 alone
  // is selected), Shift+click 4: 2-4, and the delete question names them.
  void a_click_inside_a_selection_moves_the_anchor() {
    for (const bool columns : {true, false}) {
      SheetHeader* header = columns ? grid()->column_header() : grid()->row_index();
      auto selected = [&] { return columns ? grid()->selected_whole_columns() : grid()->selected_whole_rows(); };
      click_section(header, 1);
      click_section(header, 3, Qt::ShiftModifier);
      QCOMPARE(selected(), (std::vector<int>{1, 2, 3}));
      click_section(header, 2);
      QCOMPARE(selected(), (std::vector<int>{2}));
      click_section(header, 4, Qt::ShiftModifier);
      QCOMPARE(selected(), (std::vector<int>{2, 3, 4}));
      dialogs_->shown.clear();
      if (columns) {
        w_->delete_column(3);
        QCOMPARE(dialogs_->shown.back().text,
                 QStringLiteral("정말로 선택된 3개의 열(C, D, E)을 삭제하시겠습니까?\n삭제된 설정과 데이터는 복구할 수 없습니다."));
      } else {
        w_->delete_row(3);
        QCOMPARE(dialogs_->shown.back().text,
                 QStringLiteral("정말로 선택된 3개의 행(2번, 3번, 4번)을 삭제하시겠습니까?\n삭제된 데이터는 복구할 수 없습니다."));
      }
    }
    // Cells: a block by click and Shift+click, a click inside it, Shift+click.
    click_cell(2, 1);
    click_cell(4, 3, Qt::ShiftModifier);
    QCOMPARE(bounds(), (CellBounds{2, 1, 5, 4}));
    click_cell(3, 2);
    click_cell(5, 4, Qt::ShiftModifier);
    QCOMPARE(bounds(), (CellBounds{3, 2, 6, 5}));
  }

  // The row (column) menu selects the row (column) under the pointer and leaves
  // the view where it was, scrolled sideways (down).
  void header_menus_leave_the_view_where_it_was() {
    for (int c = 0; c < grid()->column_count(); ++c) grid()->setColumnWidth(c, 300);
    QScrollBar* across = grid()->horizontalScrollBar();
    QScrollBar* down = grid()->verticalScrollBar();
    QVERIFY(across->maximum() > 0 && down->maximum() > 0);
    across->setValue(across->maximum());
    down->setValue(down->maximum() / 2);
    const int x = across->value();
    const int y = down->value();
    int menus = 0;
    w_->menu_hook = [&](QMenu*) { ++menus; };

    SheetHeader* rows = grid()->row_index();
    const int row = rows->logicalIndexAt(rows->height() / 2);
    QTest::mousePress(rows->viewport(), Qt::RightButton, {}, section_point(rows, row));
    QCOMPARE(menus, 1);
    QCOMPARE(grid()->selected_whole_rows(), std::vector<int>{row});
    QCOMPARE(across->value(), x);
    QCOMPARE(down->value(), y);

    SheetHeader* columns = grid()->column_header();
    const int column = columns->logicalIndexAt(columns->width() / 2);
    QTest::mousePress(columns->viewport(), Qt::RightButton, {}, section_point(columns, column));
    QCOMPARE(menus, 2);
    QCOMPARE(grid()->selected_whole_columns(), std::vector<int>{column});
    QCOMPARE(across->value(), x);
    QCOMPARE(down->value(), y);

    // A plain click on a row number, inside a selection of rows or not, keeps
    // the sideways scroll too.
    click_section(rows, row + 1);
    QCOMPARE(across->value(), x);
    click_section(rows, row + 1);
    QCOMPARE(grid()->selected_whole_rows(), std::vector<int>{row + 1});
    QCOMPARE(across->value(), x);
    w_->menu_hook = nullptr;
  }

  // A click selects the clicked cell; the first Ctrl+A after it is a first press.
  void ctrl_a_after_a_click_is_a_first_press() {
    grid()->set_cell_text(3, 2, "x");
    // An empty cell: itself, then everything.
    click_cell(6, 1);
    ctrl_a();
    QCOMPARE(status(), QStringLiteral("현재 셀이 비어 있어 현재 셀만 선택했습니다."));
    QCOMPARE(bounds(), (CellBounds{6, 1, 7, 2}));
    ctrl_a();
    QCOMPARE(status(), QStringLiteral("전체 셀 선택"));
    QCOMPARE(bounds(), (CellBounds{0, 0, 101, 10}));
    // A click elsewhere in between makes the next press a first one again.
    click_cell(6, 1);
    ctrl_a();
    click_cell(7, 1);
    ctrl_a();
    QCOMPARE(status(), QStringLiteral("현재 셀이 비어 있어 현재 셀만 선택했습니다."));
    QCOMPARE(bounds(), (CellBounds{7, 1, 8, 2}));
    // A filled cell standing alone: the block (itself), then everything.
    click_cell(3, 2);
    ctrl_a();
    QCOMPARE(status(), QStringLiteral("연속 범위 선택: C4:C4"));
    ctrl_a();
    QCOMPARE(status(), QStringLiteral("전체 셀 선택"));
  }

  // A block whose top-left cell is empty: the current cell stays where the user
  // started, so the second press selects everything.
  void ctrl_a_keeps_the_current_cell_where_it_started() {
    grid()->set_cell_text(1, 1, "b");
    grid()->set_cell_text(2, 0, "a");
    grid()->set_cell_text(2, 1, "c");
    click_cell(2, 1);
    ctrl_a();
    QCOMPARE(status(), QStringLiteral("연속 범위 선택: A2:B3"));
    QCOMPARE(bounds(), (CellBounds{1, 0, 3, 2}));
    QCOMPARE(grid()->current_cell(), (std::optional<CellPos>{CellPos{2, 1}}));
    ctrl_a();
    QCOMPARE(status(), QStringLiteral("전체 셀 선택"));
    QCOMPARE(bounds(), (CellBounds{0, 0, 101, 10}));
  }

  // Clicking a button of the profile card leaves the focus in a header entry:
  // nothing is committed or reported while the command's chooser is open.
  void profile_buttons_leave_the_focus_in_an_entry() {
    const ProfileCard& card = w_->profile_card();
    for (QPushButton* button : {card.save_button(), card.delete_button(), card.export_button(), card.import_button()}) {
      SettingSpinBox* delay = w_->config_header().delay_spinbox(1);
      QVERIFY(delay != nullptr);
      delay->setFocus(Qt::MouseFocusReason);
      QTRY_VERIFY(delay->hasFocus());
      w_->update_status(QStringLiteral("준비"));
      dialogs_->shown.clear();
      QWidget* focus_while_open = nullptr;
      QString status_while_open;
      dialogs_->while_open = [&](const ScriptedDialogs::Shown&) {
        focus_while_open = QApplication::focusWidget();
        status_while_open = status();
      };
      QTest::mouseClick(button, Qt::LeftButton);
      dialogs_->while_open = nullptr;
      QVERIFY2(!dialogs_->shown.empty(), qPrintable(button->text()));  // a box or a chooser came up
      QVERIFY2(focus_while_open == delay, qPrintable(button->text()));
      QCOMPARE(status_while_open, QStringLiteral("준비"));
      QVERIFY(delay->hasFocus());
      QVERIFY(!button->hasFocus());
      QCOMPARE(button->focusPolicy(), Qt::TabFocus);  // Tab still reaches it
    }
    // A bad value left in the entry is not replaced behind the user's back: the
    // save names it and keeps it.
    SettingSpinBox* delay = w_->config_header().delay_spinbox(3);
    delay->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(delay->hasFocus());
    delay->line_edit()->setText(QStringLiteral("abc"));
    w_->profile_card().profile_name_entry()->setText(QStringLiteral("P"));
    grid()->set_cell_text(1, 0, "v");
    dialogs_->shown.clear();
    QTest::mouseClick(card.save_button(), Qt::LeftButton);
    QCOMPARE(dialogs_->shown.size(), size_t{1});
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("입력 오류"));
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("C열 대기시간은 0~60초 사이여야 합니다: abc"));
    QCOMPARE(delay->text(), QStringLiteral("abc"));
    QVERIFY(!std::filesystem::exists(folder_->path() / "event_profiles.json"));
  }
};

QTEST_MAIN(TestSelectionFocus)
#include "tst_selection_focus.moc"
