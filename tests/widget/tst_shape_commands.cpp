// Inserting and deleting columns and rows through the window: settings, widths and
// alignments stay attached, questions and refusals, undo and redo of the whole
// step, columns dragged with their settings, and the context menus.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "app/profiles/column_settings.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/setting_spinbox.hpp"
#include "app/ui/sheet_editor.hpp"

using namespace zendri;
using namespace zendri::ui;

namespace {

// What a column carries: its record, its width and its column alignment.
struct Carried {
  // Text in the document's own form, such as "3,3"; a column that was never configured has an
  // empty string here and in event.
  std::string coordinate;
  std::string event;
  // Read from the grid and not from the document, so comparing a Carried also shows that the view
  // was resized.
  int width;
  // Empty when the document's alignment map has no entry for the column.
  std::string align;
  // QCOMPARE needs this; a difference in one of the four fields is enough to fail the check.
  bool operator==(const Carried&) const = default;
};

// QCOMPARE finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// Carried. QTest::toString allocates the returned text and Qt Test frees it. The first arg call
// fills %1 and %2 together, which keeps a percent sign in the coordinate from being taken for a
// marker.
char* toString(const Carried& c) {
  return QTest::toString(QStringLiteral("{%1, %2, %3, %4}")
                             .arg(QString::fromStdString(c.coordinate), QString::fromStdString(c.event))
                             .arg(c.width)
                             .arg(QString::fromStdString(c.align)));
}

}  // namespace

class TestShapeCommands : public QObject {
  Q_OBJECT

  std::shared_ptr<ScriptedDialogs> dialogs_;
  // Built anew by init() before each test, so column changes, selections and history steps do not
  // leak from one test into the next.
  std::unique_ptr<SpreadsheetApp> w_;

  SheetGrid* grid() const { return w_->grid(); }
  editor::EditorDocument& doc() const { return w_->document(); }
  QString status() const { return w_->status_text(); }

  // Columns A..J configured differently: coordinate "c,c", event by column, width
  // 100 + c, alignment on every other column; each cell of row 1 names its column.
  void configure_columns() {
    // Picked with c % 4, so A gets "Enter", B "Tab", C "더블클릭" and D "클릭". expected() repeats this
    // table and the formulas below; change both together.
    static const char* events[] = {"클릭", "Enter", "Tab", "더블클릭"};
    for (int c = 1; c <= doc().max_cols(); ++c) {
      // Written straight into the document's maps, keyed by the column number from 1.
      doc().views().column_coordinates[c] = std::to_string(c) + "," + std::to_string(c);
      doc().views().column_events[c] = events[c % 4];
      doc().set_column_width(c, 100 + c);
      // Odd columns alternate: 1 is "right", 3 "left", 5 "right". Even ones get no entry, so a
      // shift by one column shows up as an alignment appearing or vanishing.
      if (c % 2 == 1) doc().set_column_alignment(c - 1, c % 4 == 1 ? "right" : "left");
      grid()->set_cell_text(1, c - 1, "col" + std::to_string(c));
    }
    // The settings above went into the document directly. The grid and the header widgets have to
    // take them over before a test reads widths or entries from them.
    w_->_apply_sheet_dimensions();
    w_->_apply_alignment_cache();
    w_->_setup_config_headers();
  }

  // Gathers the state of the column now at this position, counted from 1. The record and the
  // alignment come from the document, the width from the grid.
  Carried carried(int column) const {
    const auto config = doc().column(column);
    // A lookup with find leaves the map unchanged for a column without an alignment, which
    // indexing would not.
    const auto it = doc().column_alignments().find(column - 1);
    return {config.coordinates, config.event, grid()->columnWidth(column - 1),
            it != doc().column_alignments().end() ? it->second : std::string()};
  }
  // The argument is the number the column had in configure_columns(), not where it stands now. For
  // 3 the result is {"3,3", "더블클릭", 103, "left"}, wherever column C has moved to.
  Carried expected(int original) const {
    static const char* events[] = {"클릭", "Enter", "Tab", "더블클릭"};
    return {std::to_string(original) + "," + std::to_string(original), events[original % 4], 100 + original,
            original % 2 == 1 ? (original % 4 == 1 ? "right" : "left") : ""};
  }
  // The state of a newly inserted column: nothing is copied from its neighbours.
  Carried fresh() const { return {"", "", editor::DEFAULT_COLUMN_WIDTH, ""}; }

  // What the header shows for a column agrees with the document.
  void header_agrees(int column) const {
    QLineEdit* entry = w_->config_header().coord_entry(column);
    QVERIFY(entry != nullptr);
    const std::string coordinate = profiles::format_coordinate_display_text(doc().column(column).coordinates);
    QCOMPARE(entry->text().toStdString(), coordinate);
    QCOMPARE(w_->config_header().event_combo(column)->currentText().toStdString(), doc().column(column).event);
    QCOMPARE(w_->config_header().column_container(column)->width(), grid()->columnWidth(column - 1));
  }

  // Runs `open` with a hook that records the entries of the menu it brings up. The labels are read
  // as soon as `open` returns, so the hook has to be called within that call.
  QStringList menu_labels(const std::function<void()>& open) {
    QStringList labels;
    w_->menu_hook = [&](QMenu* menu) {
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
          labels << QStringLiteral("---");
        } else {
          // Disabled entries get the prefix "(off) ", so one list comparison checks texts, order
          // and enabled state together.
          labels << (action->isEnabled() ? QString() : QStringLiteral("(off) ")) + action->text();
        }
      }
    };
    open();
    // The hook holds a reference to the local `labels` and must not outlive this call.
    w_->menu_hook = nullptr;
    return labels;
  }

  // The middle of a header section in global coordinates, for an index from 0. The section's
  // position is relative to the viewport, so scrolling is already counted in.
  QPoint column_header_point(int index) const {
    SheetHeader* header = grid()->column_header();
    return header->viewport()->mapToGlobal(
        QPoint(header->sectionViewportPosition(index) + header->sectionSize(index) / 2, header->height() / 2));
  }
  QPoint row_index_point(int index) const {
    SheetHeader* index_view = grid()->row_index();
    return index_view->viewport()->mapToGlobal(
        QPoint(index_view->width() / 2, index_view->sectionViewportPosition(index) + index_view->sectionSize(index) / 2));
  }

 private slots:
  void init() {
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    // Reports success without opening a browser.
    options.open_url = [](const QUrl&) { return true; };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    // The menu and mouse tests compute points from section positions, so the window has to be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    configure_columns();
  }
  void cleanup() { w_.reset(); }

  void insert_before_c_moves_c_to_j_along() {
    w_->insert_column_before(3);
    QCOMPARE(status(), QStringLiteral("C열 앞에 열이 추가되었습니다. (총 11열)"));
    QCOMPARE(doc().max_cols(), 11);
    QCOMPARE(grid()->column_count(), 11);
    QCOMPARE(carried(1), expected(1));
    QCOMPARE(carried(2), expected(2));
    QCOMPARE(carried(3), fresh());
    // Everything from the old C on moves one to the right: column 4 now carries the settings of 3,
    // and column 11 those of 10.
    for (int c = 4; c <= 11; ++c) QCOMPARE(carried(c), expected(c - 1));
    QCOMPARE(grid()->cell_text(1, 3), std::string("col3"));
    // The new column becomes the selection; index 2 is column C.
    QCOMPARE(grid()->selected_whole_columns(), std::vector<int>{2});
    // One column left of the insertion, the new one, the first one shifted and the last.
    for (int c : {2, 3, 4, 11}) header_agrees(c);

    // K is the last of 11 columns, so this covers appending at the right edge.
    w_->insert_column_after(11);
    QCOMPARE(status(), QStringLiteral("K열 뒤에 열이 추가되었습니다. (총 12열)"));
    QCOMPARE(carried(12), fresh());
  }

  void deleting_selected_columns_runs_right_to_left() {
    grid()->select_column(1);
    // Select without Clear adds to the selection, and the Columns flag widens the single index to
    // its whole column.
    grid()->selectionModel()->select(grid()->model()->index(0, 2),
                                     QItemSelectionModel::Select | QItemSelectionModel::Columns);
    grid()->selectionModel()->select(grid()->model()->index(0, 4),
                                     QItemSelectionModel::Select | QItemSelectionModel::Columns);
    QCOMPARE(grid()->selected_whole_columns(), (std::vector<int>{1, 2, 4}));

    // Declined: nothing changes, the selection stays.
    dialogs_->yes_no_answers = {false};
    // Column 3 lies inside the selection, so the command covers B, C and E and not C alone.
    w_->delete_column(3);
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("열 삭제 확인"));
    QCOMPARE(dialogs_->shown.back().text,
             QStringLiteral("정말로 선택된 3개의 열(B, C, E)을 삭제하시겠습니까?\n삭제된 설정과 데이터는 복구할 수 없습니다."));
    QCOMPARE(doc().max_cols(), 10);
    QCOMPARE(grid()->selected_whole_columns(), (std::vector<int>{1, 2, 4}));

    dialogs_->yes_no_answers = {true};
    w_->delete_column(3);
    QCOMPARE(status(), QStringLiteral("3개의 열이 삭제되었습니다. (총 7열)"));
    QCOMPARE(doc().max_cols(), 7);
    // Original numbers left once 2, 3 and 5 are gone. Deleting from the left would shift the later
    // targets: with 2 removed, position 3 holds the old column 4. This list would reveal that.
    const int survivors[] = {1, 4, 6, 7, 8, 9, 10};
    for (int c = 1; c <= 7; ++c) QCOMPARE(carried(c), expected(survivors[c - 1]));
    QCOMPARE(grid()->cell_text(1, 1), std::string("col4"));
    for (int c = 1; c <= 7; ++c) header_agrees(c);

    // One column alone, then the last one: the new last column is selected.
    dialogs_->yes_no_answers = {true};
    w_->delete_column(7);
    QCOMPARE(dialogs_->shown.back().text,
             QStringLiteral("정말로 G열을 삭제하시겠습니까?\n삭제된 설정과 데이터는 복구할 수 없습니다."));
    // Six columns remain, so index 5 is the new last one.
    QCOMPARE(grid()->selected_whole_columns(), std::vector<int>{5});
  }

  void refusals() {
    // Every column selected: refused before any question.
    grid()->selectionModel()->select(
        QItemSelection(grid()->model()->index(0, 0), grid()->model()->index(0, doc().max_cols() - 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    // Counting the dialogs shows that exactly one appeared, the warning, with no question before
    // it.
    const size_t shown = dialogs_->shown.size();
    w_->delete_column(2);
    QCOMPARE(dialogs_->shown.size(), shown + 1);
    QCOMPARE(dialogs_->shown.back().kind, ScriptedDialogs::Kind::Warning);
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("최소 1개의 열은 유지해야 합니다."));
    QCOMPARE(doc().max_cols(), 10);

    // The note row alone, and the direct operation on it.
    grid()->select_row(0);
    w_->delete_row(1);
    QCOMPARE(dialogs_->shown.back().text, QStringLiteral("첫 번째 행(비고)은 삭제할 수 없습니다."));
    // The direct operation refuses the note row as well, not just the command that asks.
    QVERIFY(!w_->_delete_rows_at(1));
    QCOMPARE(doc().max_rows(), 101);

    // Nothing goes before the note row.
    QVERIFY(w_->_insert_rows_at(1));
    // The insertion at position 1 is accepted, but the new row lands at index 1, below the note
    // row.
    QCOMPARE(grid()->selected_whole_rows(), std::vector<int>{1});
    QCOMPARE(grid()->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("비고"));
  }

  void rows_keep_column_settings_and_heights_move() {
    grid()->set_cell_text(1, 0, "first");
    grid()->set_row_height(5, 44);
    // The height was set on the grid; this carries it into the document's size cache before the
    // row is inserted.
    w_->_sync_sheet_dimension_cache();
    doc().set_row_alignment(5, "right");
    w_->_apply_alignment_cache();
    // A delay typed in the header but not committed yet survives a row insertion.
    w_->config_header().delay_spinbox(2)->set_text_value(QStringLiteral("2.5"));
    // Taken while the typed delay is still uncommitted, so it holds the old delay of column 2.
    const auto columns_before = doc().snapshot().columns;
    const auto widths_before = doc().column_widths();

    w_->insert_row_after(1);
    QCOMPARE(status(), QStringLiteral("비고행 뒤에 행이 추가되었습니다. (총 102행)"));
    QCOMPARE(grid()->cell_text(2, 0), std::string("first"));
    QCOMPARE(grid()->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("2"));
    // Inserting at index 1 pushes index 5 down to 6, and the height and the alignment follow.
    QCOMPARE(grid()->rowHeight(6), 44);
    QCOMPARE(doc().row_alignments().at(6), std::string("right"));
    QCOMPARE(doc().column_widths(), widths_before);
    QCOMPARE(doc().column(2).delay, 2.5);
    auto columns_now = doc().snapshot().columns;
    // Entry 1 is column 2. Its delay is the one expected difference, so it is set back before
    // everything else is compared.
    columns_now[1].second.delay = columns_before[1].second.delay;
    QCOMPARE(columns_now, columns_before);

    w_->insert_row_before(7);
    // Position 7 counts the note row, while the label does not, hence "6번행".
    QCOMPARE(status(), QStringLiteral("6번행 앞에 행이 추가되었습니다. (총 103행)"));
  }

  void deleting_selected_rows_skips_the_note_row() {
    for (int r = 0; r < 8; ++r) grid()->set_cell_text(r, 0, "r" + std::to_string(r));
    grid()->set_row_height(6, 50);
    w_->_sync_sheet_dimension_cache();
    grid()->select_row(0);
    for (int r : {2, 5}) {
      grid()->selectionModel()->select(grid()->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QCOMPARE(menu_labels([&] { w_->sheet_editor().open_row_menu(row_index_point(2), w_->menu_hook); }),
             QStringList{QStringLiteral("선택한 행 삭제 (비고 제외 2개)")});
    dialogs_->yes_no_answers = {true};
    w_->delete_row(3);
    QCOMPARE(dialogs_->shown.back().text,
             QStringLiteral("정말로 선택된 2개의 행(2번, 5번)을 삭제하시겠습니까?\n삭제된 데이터는 복구할 수 없습니다."));
    QCOMPARE(status(), QStringLiteral("2개의 행이 삭제되었습니다. (총 99행)"));
    const std::vector<std::string> left = {"r0", "r1", "r3", "r4", "r6", "r7"};
    for (size_t r = 0; r < left.size(); ++r) QCOMPARE(grid()->cell_text(static_cast<int>(r), 0), left[r]);
    QCOMPARE(grid()->rowHeight(4), 50);  // r6 kept its height
    QCOMPARE(doc().row_height(5), 50);
    QCOMPARE(grid()->selected_whole_rows(), std::vector<int>{2});
  }

  // One step of the history each: undo and redo bring back the cells, the header,
  // the size caches and the alignment maps together.
  void undo_and_redo_carry_the_document() {
    editor::UndoHistory* stack = grid()->undo_history();
    const editor::DocumentContent original = editor::content_of(doc());
    w_->insert_column_before(3);
    const editor::DocumentContent inserted = editor::content_of(doc());
    grid()->undo();
    QVERIFY(editor::content_of(doc()) == original);
    QCOMPARE(grid()->column_count(), 10);
    for (int c = 1; c <= 10; ++c) QCOMPARE(carried(c), expected(c));
    for (int c : {2, 3, 10}) header_agrees(c);
    QCOMPARE(w_->config_header().cell_count(), 10);
    grid()->redo();
    QVERIFY(editor::content_of(doc()) == inserted);
    QCOMPARE(carried(3), fresh());
    header_agrees(4);

    grid()->select_column(1);
    grid()->selectionModel()->select(grid()->model()->index(0, 4),
                                     QItemSelectionModel::Select | QItemSelectionModel::Columns);
    dialogs_->yes_no_answers = {true};
    // B and E are not adjacent, so they are removed as two separate runs.
    const int before_delete = static_cast<int>(stack->index());
    w_->delete_column(2);
    QCOMPARE(static_cast<int>(stack->index()), before_delete + 1);  // both runs are one step
    QCOMPARE(doc().max_cols(), 9);
    grid()->undo();
    QVERIFY(editor::content_of(doc()) == inserted);
    // The old D stood at index 4 after the insertion and was one of the deleted columns, so its
    // text has to come back too.
    QCOMPARE(grid()->cell_text(1, 4), std::string("col4"));
    header_agrees(5);

    // Rows: heights and row alignments come back too.
    grid()->set_row_height(8, 60);
    // Without this the snapshot below could miss the height that undo is meant to restore.
    w_->_sync_sheet_dimension_cache();
    doc().set_row_alignment(8, "left");
    const editor::DocumentContent rows_before = editor::content_of(doc());
    grid()->select_row(5);
    dialogs_->yes_no_answers = {true};
    w_->delete_row(6);
    QCOMPARE(grid()->rowHeight(7), 60);
    grid()->undo();
    QVERIFY(editor::content_of(doc()) == rows_before);
    QCOMPARE(grid()->rowHeight(8), 60);
    QCOMPARE(grid()->row_count(), doc().max_rows());
  }

  void dragged_column_takes_its_settings() {
    // Column C dragged before A by its header.
    grid()->select_column(2);
    // The order becomes C, A, B, so positions 1 to 3 carry the settings of 3, 1 and 2.
    QVERIFY(grid()->move_columns({2}, 0));
    QCOMPARE(grid()->cell_text(1, 0), std::string("col3"));
    QCOMPARE(carried(1), expected(3));
    QCOMPARE(carried(2), expected(1));
    QCOMPARE(carried(3), expected(2));
    for (int c = 1; c <= 3; ++c) header_agrees(c);
    grid()->undo();
    for (int c = 1; c <= 10; ++c) QCOMPARE(carried(c), expected(c));
    header_agrees(1);
    grid()->redo();
    QCOMPARE(carried(1), expected(3));

    // Rows keep their height and row alignment; labels belong to the position.
    grid()->set_row_height(4, 33);
    w_->_sync_sheet_dimension_cache();
    doc().set_row_alignment(4, "center");
    QVERIFY(grid()->move_rows({4}, 2));
    QCOMPARE(grid()->rowHeight(2), 33);
    QCOMPARE(doc().row_alignments().at(2), std::string("center"));
    QCOMPARE(grid()->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("2"));
  }

  void column_menu_entries() {
    // C right-clicked while B and E are selected: C alone.
    grid()->select_column(1);
    grid()->selectionModel()->select(grid()->model()->index(0, 4),
                                     QItemSelectionModel::Select | QItemSelectionModel::Columns);
    QCOMPARE(menu_labels([&] { w_->sheet_editor().open_column_menu(std::nullopt, column_header_point(2), w_->menu_hook); }),
             (QStringList{QStringLiteral("C열 앞에 열 추가"), QStringLiteral("C열 뒤에 열 추가"),
                          QStringLiteral("C열 삭제")}));
    QCOMPARE(grid()->selected_whole_columns(), std::vector<int>{2});

    // B right-clicked while B and E are selected.
    grid()->select_column(1);
    grid()->selectionModel()->select(grid()->model()->index(0, 4),
                                     QItemSelectionModel::Select | QItemSelectionModel::Columns);
    QCOMPARE(menu_labels([&] { w_->sheet_editor().open_column_menu(std::nullopt, column_header_point(1), w_->menu_hook); }),
             QStringList{QStringLiteral("선택한 2개 열 삭제")});

    // The event box of column D.
    QStringList labels;
    w_->menu_hook = [&](QMenu* menu) { labels << menu->actions().first()->text(); };
    QTest::mouseClick(w_->config_header().event_combo(4), Qt::RightButton);
    w_->menu_hook = nullptr;
    QCOMPARE(labels, QStringList{QStringLiteral("D열 앞에 열 추가")});

    // Choosing an entry runs its command.
    w_->menu_hook = [](QMenu* menu) { menu->actions().at(1)->trigger(); };
    w_->sheet_editor().open_column_menu(2, QPoint(), w_->menu_hook);
    w_->menu_hook = nullptr;
    QCOMPARE(status(), QStringLiteral("B열 뒤에 열이 추가되었습니다. (총 11열)"));

    // During a run: every entry off, then the notice.
    w_->_set_automation_buttons_state(true);
    QCOMPARE(menu_labels([&] { w_->sheet_editor().open_column_menu(3, QPoint(), w_->menu_hook); }),
             (QStringList{QStringLiteral("(off) C열 앞에 열 추가"), QStringLiteral("(off) C열 뒤에 열 추가"),
                          QStringLiteral("(off) C열 삭제"), QStringLiteral("---"),
                          QStringLiteral("(off) 실행 중에는 열을 추가/삭제할 수 없습니다")}));
    w_->_set_automation_buttons_state(false);
  }

  void row_menu_entries() {
    QCOMPARE(menu_labels([&] { w_->sheet_editor().open_row_menu(row_index_point(0), w_->menu_hook); }),
             (QStringList{QStringLiteral("(off) 비고행 앞에 행 추가 (불가능)"), QStringLiteral("비고행 뒤에 행 추가"),
                          QStringLiteral("(off) 비고행 삭제 (불가능)")}));
    QCOMPARE(menu_labels([&] { w_->sheet_editor().open_row_menu(row_index_point(3), w_->menu_hook); }),
             (QStringList{QStringLiteral("3번행 앞에 행 추가"), QStringLiteral("3번행 뒤에 행 추가"),
                          QStringLiteral("3번행 삭제")}));
    grid()->select_row(2);
    grid()->selectionModel()->select(grid()->model()->index(4, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(menu_labels([&] { w_->sheet_editor().open_row_menu(row_index_point(4), w_->menu_hook); }),
             QStringList{QStringLiteral("선택한 2개 행 삭제")});
    w_->_set_automation_buttons_state(true);
    QCOMPARE(menu_labels([&] { w_->sheet_editor().open_row_menu(row_index_point(3), w_->menu_hook); }).last(),
             QStringLiteral("(off) 실행 중에는 행을 추가/삭제할 수 없습니다"));
    w_->_set_automation_buttons_state(false);

    // A right press on the row index opens the menu and goes no further.
    int opened = 0;
    w_->menu_hook = [&](QMenu*) { ++opened; };
    SheetHeader* index = grid()->row_index();
    QTest::mouseClick(index->viewport(), Qt::RightButton, {},
                      index->viewport()->mapFromGlobal(row_index_point(6)));
    QTest::mouseClick(index->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      index->viewport()->mapFromGlobal(row_index_point(7)));
    w_->menu_hook = nullptr;
    QCOMPARE(opened, 2);
  }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestShapeCommands)
#include "tst_shape_commands.moc"
