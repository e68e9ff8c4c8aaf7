// One undo history over every edit, tried through the window as a user works:
// settings, sizes and alignments made after a shape step survive its undo, every
// edit is a step of its own, a load and "시트 초기화" come back whole, and the
// window always shows what the document holds.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QTest>

#include <filesystem>

#include "app/editor/document.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/setting_spinbox.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/start_action_tools.hpp"
#include "support/temp_folder.hpp"

using namespace zendri;
using namespace zendri::ui;

class TestUndoHistory : public QObject {
  Q_OBJECT

  std::unique_ptr<zendri::testing::TempFolder> folder_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> w_;

  SheetGrid* grid() const { return w_->grid(); }
  editor::EditorDocument& doc() const { return w_->document(); }
  ConfigHeader& header() const { return w_->config_header(); }
  QString status() const { return w_->status_text(); }

  // A user's commits in the header: the widget changes, then its commit handler runs.
  void set_event(int column, const QString& event) {
    QComboBox* combo = header().event_combo(column);
    combo->setCurrentIndex(combo->findText(event));
    header().on_event_change(column, event);
  }
  void set_delay(int column, const QString& delay) {
    header().delay_spinbox(column)->set_text_value(delay);
    header().on_delay_change(column, delay);
  }
  void set_repeat_count(int column, const QString& count) {
    header().repeat_spinbox(column)->set_text_value(count);
    header().on_repeat_count_change(column, count);
  }

  void ctrl_z() { QTest::keyClick(grid(), Qt::Key_Z, Qt::ControlModifier); }
  void ctrl_y() { QTest::keyClick(grid(), Qt::Key_Y, Qt::ControlModifier); }

  // Picks an entry of the column menu of `column` by its label.
  void column_menu(int column, const QString& label) {
    bool found = false;
    w_->menu_hook = [&](QMenu* menu) {
      for (QAction* action : menu->actions()) {
        if (action->text() == label) {
          found = true;
          action->trigger();
        }
      }
    };
    w_->sheet_editor().open_column_menu(column, QPoint(10, 10), w_->menu_hook);
    w_->menu_hook = nullptr;
    QVERIFY2(found, qPrintable(label));
  }

  // The header shows what the document holds for a column.
  void header_shows(int column) const {
    const profiles::ColumnConfig config = doc().column(column);
    QCOMPARE(header().event_combo(column)->currentText().toStdString(), config.event);
    QCOMPARE(header().delay_spinbox(column)->text_value().toDouble(), config.delay);
    QCOMPARE(header().mode_button(column)->text(),
             config.mode == "input" ? QStringLiteral("입력") : QStringLiteral("좌표"));
    if (config.mode != "input") {
      QCOMPARE(profiles::normalize_coordinate_entry_text(header().coord_entry(column)->text().toStdString()),
               config.coordinates);
    }
    QCOMPARE(header().column_container(column)->width(), grid()->columnWidth(column - 1));
  }

  // The grid shows the document's sizes and alignments.
  void grid_shows_document() const {
    QCOMPARE(grid()->row_count(), doc().max_rows());
    QCOMPARE(grid()->column_count(), doc().max_cols());
    QCOMPARE(grid()->column_widths(), doc().column_width_list());
    QCOMPARE(grid()->row_heights(), doc().row_height_list());
    for (const auto& [key, align] : doc().cell_alignments()) {
      QCOMPARE(std::string(alignment_name(grid()->alignments().resolve(key.first, key.second))), align);
    }
    QCOMPARE(header().cell_count(), doc().max_cols());
  }

  // A user's drag of a column boundary in the grid's header.
  void drag_column_edge(int column, int dx) {
    SheetHeader* h = grid()->column_header();
    const QPoint edge(h->sectionViewportPosition(column) + h->sectionSize(column) - 1, h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    for (int step = 1; step <= 4; ++step) {
      QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(dx * step / 4, 0)),
                       h->viewport()->mapToGlobal(QPointF(edge + QPoint(dx * step / 4, 0))), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(h->viewport(), &move);
    }
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(dx, 0));
    QTest::qWait(3 * SpreadsheetApp::RESIZE_CHECK_MS);
  }

 private slots:
  void init() {
    folder_ = std::make_unique<zendri::testing::TempFolder>();
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.data_dir = folder_->path();
    options.open_url = [](const QUrl&) { return true; };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  void cleanup() {
    w_.reset();
    folder_.reset();
  }

  // Column settings made after an insertion are steps of their own: Ctrl+Z takes
  // back the last one only, and Ctrl+Y brings everything back.
  void settings_after_an_insertion_survive_its_undo() {
    column_menu(3, QStringLiteral("C열 앞에 열 추가"));
    QCOMPARE(doc().max_cols(), 11);
    set_event(1, QStringLiteral("클릭"));
    set_delay(1, QStringLiteral("4.0"));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid()->visualRect(grid()->model()->index(3, 4)).center());

    ctrl_z();
    QCOMPARE(status(), QStringLiteral("실행 취소: A열 대기시간"));
    QCOMPARE(doc().column(1).delay, 1.0);
    QCOMPARE(doc().column(1).event, std::string("클릭"));
    QCOMPARE(doc().max_cols(), 11);
    header_shows(1);
    ctrl_z();
    QCOMPARE(doc().column(1).event, std::string());
    header_shows(1);
    ctrl_z();
    QCOMPARE(status(), QStringLiteral("실행 취소: 열 추가"));
    QCOMPARE(doc().max_cols(), 10);
    grid_shows_document();

    for (int i = 0; i < 3; ++i) ctrl_y();
    QCOMPARE(status(), QStringLiteral("다시 실행: A열 대기시간"));
    QCOMPARE(doc().max_cols(), 11);
    QCOMPARE(doc().column(1).event, std::string("클릭"));
    QCOMPARE(doc().column(1).delay, 4.0);
    header_shows(1);
    grid_shows_document();
  }

  // A drag over selected columns, a cell alignment and a row height, each set after
  // a shape step, are steps of their own and come back with Ctrl+Y.
  void sizes_and_alignments_after_a_shape_step_survive_its_undo() {
    w_->insert_column_before(3);
    grid()->select_column(0);
    grid()->selectionModel()->select(grid()->model()->index(0, 1),
                                     QItemSelectionModel::Select | QItemSelectionModel::Columns);
    drag_column_edge(0, 60);
    QCOMPARE(grid()->columnWidth(0), 180);
    QCOMPARE(grid()->columnWidth(1), 180);  // the selected column took the width at the end of the drag
    QCOMPARE(doc().column_width(2), 180);
    QCOMPARE(QString::fromStdString(w_->sheet_editor().history().undo_label()), QStringLiteral("열 너비"));
    const size_t after_drag = w_->sheet_editor().history().index();
    grid()->select_cell(2, 0);
    w_->apply_text_alignment(QStringLiteral("left"));
    w_->insert_row_after(2);
    grid()->row_index()->resizeSection(3, 60);
    QCOMPARE(doc().row_height(4), 60);

    ctrl_z();  // the height
    QCOMPARE(grid()->rowHeight(3), editor::DEFAULT_ROW_HEIGHT);
    QCOMPARE(doc().max_rows(), 102);
    ctrl_z();  // the row
    QCOMPARE(doc().max_rows(), 101);
    ctrl_z();  // the alignment
    QCOMPARE(status(), QStringLiteral("실행 취소: 정렬: 왼쪽"));
    QVERIFY(doc().cell_alignments().empty());
    QCOMPARE(grid()->alignments().resolve(2, 0), CellAlignment::Center);
    QCOMPARE(w_->sheet_editor().history().index(), after_drag);
    ctrl_z();  // the drag: both columns at once
    QCOMPARE(grid()->columnWidth(0), editor::DEFAULT_COLUMN_WIDTH);
    QCOMPARE(grid()->columnWidth(1), editor::DEFAULT_COLUMN_WIDTH);
    header_shows(1);
    ctrl_z();
    QCOMPARE(doc().max_cols(), 10);
    grid_shows_document();

    for (int i = 0; i < 5; ++i) ctrl_y();
    QCOMPARE(doc().max_cols(), 11);
    QCOMPARE(grid()->columnWidth(0), 180);
    QCOMPARE(grid()->columnWidth(1), 180);
    QCOMPARE(grid()->alignments().resolve(3, 0), CellAlignment::Left);  // moved down by the new row
    QCOMPARE(grid()->rowHeight(3), 60);
    header_shows(1);
    header_shows(2);
    grid_shows_document();
  }

  // "이벤트 초기화" is one step: undoing an older insertion after it does not bring
  // the cleared settings back.
  void clearing_events_is_one_step() {
    set_event(1, QStringLiteral("클릭"));
    header().coord_entry(1)->setText(QStringLiteral("10,20"));
    header()._sync_column_settings_from_widgets(false);
    QCOMPARE(doc().column(1).coordinates, std::string("10,20"));
    w_->insert_column_before(3);
    dialogs_->yes_no_answers = {true};
    w_->clear_all_coordinates();
    QCOMPARE(doc().column(1).event, std::string());

    ctrl_z();
    QCOMPARE(status(), QStringLiteral("실행 취소: 이벤트 초기화"));
    QCOMPARE(doc().column(1).event, std::string("클릭"));
    QCOMPARE(doc().column(1).coordinates, std::string("10,20"));
    header_shows(1);
    ctrl_y();
    QCOMPARE(doc().column(1).event, std::string());
    header_shows(1);
    // Undoing back past the clearing and redoing again leaves it cleared.
    ctrl_z();
    ctrl_z();
    QCOMPARE(doc().max_cols(), 10);
    QCOMPARE(doc().column(1).event, std::string("클릭"));
    ctrl_y();
    ctrl_y();
    QCOMPARE(doc().max_cols(), 11);
    QCOMPARE(doc().column(1).event, std::string());
    QCOMPARE(doc().column(1).coordinates, std::string());
    header_shows(1);
  }

  // A long chain of every kind of edit: undoing all of it gives the start, redoing
  // all of it the end, cells included.
  void a_long_chain_undoes_and_redoes_whole() {
    grid()->paste_text("a\tb\tc\td\n1\t2\t3\t4\n", 1, 0);
    const editor::DocumentContent start = editor::content_of(doc());
    const SheetRows start_texts = grid()->get_sheet_data();
    const size_t start_index = w_->sheet_editor().history().index();

    header().toggle_mode(3);                               // C: input mode
    set_delay(3, QStringLiteral("30"));     // C: 30 s
    header().toggle_repeat_mode(2);
    set_repeat_count(2, QStringLiteral("3"));
    w_->insert_column_before(1);                           // C moves to D
    grid()->select_column(3);
    grid()->move_columns({3}, 0);                          // D dragged to the front
    w_->_insert_rows_at(3, 2);
    grid()->select_row(5);
    dialogs_->yes_no_answers = {true};
    w_->delete_row(5);
    grid()->select_cell(1, 1);
    w_->apply_text_alignment(QStringLiteral("right"));
    grid()->column_header()->resizeSection(2, 77);
    w_->start_action_tools().on_event_change(QStringLiteral("클릭"));
    grid()->paste_text("x\ty", 4, 10);                      // past the right edge: the grid grows
    dialogs_->integer_answers = {3};
    w_->add_rows();
    const editor::DocumentContent end = editor::content_of(doc());
    const SheetRows end_texts = grid()->get_sheet_data();
    QCOMPARE(doc().column(1).mode, std::string("input"));  // C's settings at the front
    QCOMPARE(doc().column(1).delay, 30.0);
    QVERIFY(w_->sheet_editor().history().index() - start_index >= 12);

    while (w_->sheet_editor().history().index() > start_index) ctrl_z();
    QVERIFY(editor::content_of(doc()) == start);
    QCOMPARE(grid()->get_sheet_data(), start_texts);
    grid_shows_document();
    header_shows(3);
    while (w_->sheet_editor().history().can_redo()) ctrl_y();
    QVERIFY(editor::content_of(doc()) == end);
    QCOMPARE(grid()->get_sheet_data(), end_texts);
    grid_shows_document();
    header_shows(1);
    QCOMPARE(w_->widgets().start_event_combo->currentText(), QStringLiteral("클릭"));
  }

  // Loading a profile and "시트 초기화" are one step each: Ctrl+Z brings back the
  // sheet, the settings, the sizes and the alignments as they were.
  void a_load_and_a_clear_are_undone_whole() {
    // A profile saved from one set-up...
    grid()->paste_text("저장\t된\n값\t들\n", 1, 0);
    set_event(2, QStringLiteral("클릭"));
    grid()->column_header()->resizeSection(1, 200);
    w_->profile_card().profile_name_entry()->setText(QStringLiteral("저장본"));
    w_->save_profile();
    // ... loaded over another one, with more rows than the profile.
    grid()->set_sheet_data({});
    dialogs_->integer_answers = {50};
    w_->add_rows();
    grid()->paste_text("붙여넣은\t데이터\n", 100, 0);
    set_event(1, QStringLiteral("Enter"));
    set_delay(3, QStringLiteral("2.5"));
    grid()->row_index()->resizeSection(120, 45);
    grid()->select_cell(100, 1);
    w_->apply_text_alignment(QStringLiteral("right"));
    const editor::DocumentContent before = editor::content_of(doc());
    const SheetRows before_texts = grid()->get_sheet_data();

    const auto found = w_->profile_card().profile_listbox()->findItems(QStringLiteral("저장본"), Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    w_->profile_card().profile_listbox()->setCurrentItem(found.front());
    w_->load_profile();
    QCOMPARE(grid()->cell_text(1, 0), std::string("저장"));
    QCOMPARE(doc().column(2).event, std::string("클릭"));
    const editor::DocumentContent loaded = editor::content_of(doc());
    const SheetRows loaded_texts = grid()->get_sheet_data();

    ctrl_z();
    QCOMPARE(status(), QStringLiteral("실행 취소: 프로파일 불러오기 '저장본'"));
    QVERIFY(editor::content_of(doc()) == before);
    QCOMPARE(grid()->get_sheet_data(), before_texts);
    QCOMPARE(grid()->rowHeight(120), 45);
    QCOMPARE(grid()->alignments().resolve(100, 1), CellAlignment::Right);
    grid_shows_document();
    header_shows(1);
    header_shows(3);
    ctrl_y();
    QVERIFY(editor::content_of(doc()) == loaded);
    QCOMPARE(grid()->get_sheet_data(), loaded_texts);
    header_shows(2);

    dialogs_->yes_no_answers = {true};
    w_->clear_all();
    QCOMPARE(grid()->cell_text(1, 0), std::string());
    QCOMPARE(doc().column(2).event, std::string());
    ctrl_z();
    QCOMPARE(status(), QStringLiteral("실행 취소: 시트 초기화"));
    QVERIFY(editor::content_of(doc()) == loaded);
    QCOMPARE(grid()->get_sheet_data(), loaded_texts);
    header_shows(2);
  }

  // A value typed into a header box and not yet committed is a step of its own,
  // before the edit that takes it in; an edit that changes nothing is no step.
  void a_pending_header_value_is_a_step_of_its_own() {
    const double delay = doc().column(2).delay;
    header().delay_spinbox(2)->set_text_value(QStringLiteral("2.5"));  // typed into B, not committed
    QVERIFY(grid()->move_columns({3}, 0));                             // D dragged to the front: B is C now
    QCOMPARE(doc().column(3).delay, 2.5);
    ctrl_z();  // the move only
    QCOMPARE(doc().column(2).delay, 2.5);
    header_shows(2);
    ctrl_z();  // the typed value
    QCOMPARE(doc().column(2).delay, delay);
    header_shows(2);
    ctrl_z();
    QCOMPARE(status(), QStringLiteral("되돌릴 작업이 없습니다."));

    QVERIFY(doc().start_coordinate().empty());
    w_->clear_start_coordinate();  // nothing to clear
    ctrl_z();
    QCOMPARE(status(), QStringLiteral("되돌릴 작업이 없습니다."));
  }

  // While a run goes on, Ctrl+Z and Ctrl+Y change nothing.
  void undo_is_refused_while_a_run_goes_on() {
    set_event(1, QStringLiteral("클릭"));
    w_->_set_automation_buttons_state(true);
    ctrl_z();
    QCOMPARE(doc().column(1).event, std::string("클릭"));
    QCOMPARE(status(), QStringLiteral("자동화 실행 중에는 되돌릴 수 없습니다."));
    w_->_set_automation_buttons_state(false);
    ctrl_z();
    QCOMPARE(doc().column(1).event, std::string());
    ctrl_z();
    QCOMPARE(status(), QStringLiteral("되돌릴 작업이 없습니다."));
  }
};

QTEST_MAIN(TestUndoHistory)
#include "tst_undo_history.moc"
