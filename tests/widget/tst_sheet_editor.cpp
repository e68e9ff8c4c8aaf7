// The sheet editor without the window: a grid, a document and a host that
// records what it is asked to show. Shape steps as one undo step each, refused
// changes that leave nothing behind, what an undo shows, the document following
// the grid's own growth, and the whole-content swap of "시트 초기화".
#include <QTest>

#include "app/editor/document.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/sheet_editor.hpp"

using namespace zendri;
using ui::ScriptedDialogs;
using ui::SheetEditor;
using ui::ShapeChange;

namespace {

class RecordingHost final : public ui::SheetEditorHost {
 public:
  ScriptedDialogs dialogs_;
  QStringList calls;
  QStringList statuses;
  bool locked = false;
  int header_syncs = 0;

  ui::Dialogs& dialogs() override { return dialogs_; }
  QWidget* dialog_parent() override { return nullptr; }
  void update_status(const QString& text) override { statuses << text; }
  void add_debug_message(const QString&) override {}
  bool run_active() const override { return locked; }
  bool run_locks_edits() const override { return locked; }
  void sync_header_widgets() override { ++header_syncs; }
  void sync_live_column_settings() override {}
  void sync_sizes() override {}
  void show_sizes() override { calls << "sizes"; }
  void show_alignments() override { calls << "alignments"; }
  void show_note_row() override { calls << "note"; }
  void rebuild_header() override { calls << "header"; }
  void show_header_column(int column) override { calls << QStringLiteral("column %1").arg(column); }
  void sync_header_widths() override { calls << "widths"; }
  void show_start_action() override { calls << "start"; }
  void cancel_capture() override { calls << "cancel capture"; }
  QString column_label(int column) override { return QString(QChar('A' + column - 1)); }
  void forget_all_run_marks() override { calls << "forget marks"; }
  QStringList take() { return std::exchange(calls, {}); }
};

struct Fixture {
  editor::EditorDocument document;
  RecordingHost host;
  ui::SheetGrid grid{document.max_rows(), document.max_cols()};
  SheetEditor editor{document, host};
  Fixture() { editor.attach(&grid); }
};

}  // namespace

class TestSheetEditor : public QObject {
  Q_OBJECT

 private slots:
  // Every shape command is one step that goes both ways: grid and document keep
  // the same shape, the texts move with their columns and rows, and the undo
  // shows everything again and says so.
  void shape_commands_are_one_step_each_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("label");
    QTest::newRow("insert columns") << "insert columns" << 101 << 12 << "열 추가";
    QTest::newRow("delete columns") << "delete columns" << 101 << 8 << "열 삭제";
    QTest::newRow("insert rows") << "insert rows" << 103 << 10 << "행 추가";
    QTest::newRow("delete rows") << "delete rows" << 99 << 10 << "행 삭제";
  }
  void shape_commands_are_one_step_each() {
    QFETCH(QString, command);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, label);
    Fixture f;
    f.grid.set_cell_text(3, 3, "D4");
    const std::size_t steps = f.editor.history().count();
    bool ok = false;
    if (command == "insert columns") ok = f.editor.insert_columns_at(2, 2);
    if (command == "delete columns") ok = f.editor.delete_columns_at(1, 2);
    if (command == "insert rows") ok = f.editor.insert_rows_at(2, 2);
    if (command == "delete rows") ok = f.editor.delete_rows_at(2, 2);
    QVERIFY(ok);
    QCOMPARE(f.editor.history().count(), steps + 1);
    QCOMPARE(f.grid.row_count(), rows);
    QCOMPARE(f.grid.column_count(), columns);
    QCOMPARE(f.document.max_rows(), rows);
    QCOMPARE(f.document.max_cols(), columns);
    const int row = command.endsWith("rows") ? 3 + (rows - 101) : 3;
    const int column = command.endsWith("columns") ? 3 + (columns - 10) : 3;
    QCOMPARE(f.grid.cell_text(row, column), std::string("D4"));
    QCOMPARE(f.host.header_syncs > 0, true);  // the header's widgets were taken over first
    f.host.take();
    f.editor.undo();
    QCOMPARE(f.grid.row_count(), 101);
    QCOMPARE(f.grid.column_count(), 10);
    QCOMPARE(f.document.max_rows(), 101);
    QCOMPARE(f.document.max_cols(), 10);
    QCOMPARE(f.grid.cell_text(3, 3), std::string("D4"));
    QCOMPARE(f.host.take(), (QStringList{"sizes", "alignments", "note", "header", "widths", "cancel capture"}));
    QCOMPARE(f.host.statuses.last(), QStringLiteral("실행 취소: ") + label);
    f.editor.redo();
    QCOMPARE(f.document.max_rows(), rows);
    QCOMPARE(f.document.max_cols(), columns);
    QCOMPARE(f.host.statuses.last(), QStringLiteral("다시 실행: ") + label);
  }

  // A change the grid refuses keeps nothing: no step, the document as it was,
  // and the error box names the command.
  void a_refused_change_leaves_nothing() {
    Fixture f;
    const std::size_t steps = f.editor.history().count();
    const bool ok = f.editor.run_shape_step(ShapeChange{
        QStringLiteral("열 추가"), true, [&] { return f.grid.insert_columns(99, 1); },
        [&] { return std::unique_ptr<editor::UndoStep>(); }, true, {}});
    QVERIFY(!ok);
    QCOMPARE(f.editor.history().count(), steps);
    QCOMPARE(f.document.max_cols(), 10);
    QCOMPARE(f.grid.column_count(), 10);
    QCOMPARE(f.host.dialogs_.shown.size(), std::size_t(1));
    QCOMPARE(f.host.dialogs_.shown.back().text,
             QStringLiteral("열 추가 중 오류가 발생했습니다:\n시트가 변경을 받아들이지 않았습니다."));
    // A grid change that went through but whose document step fails is undone too.
    const bool half = f.editor.run_shape_step(ShapeChange{
        QStringLiteral("열 추가"), true, [&] { return f.grid.insert_columns(10, 1); },
        [&]() -> std::unique_ptr<editor::UndoStep> { throw std::runtime_error("no"); }, true, {}});
    QVERIFY(!half);
    QCOMPARE(f.grid.column_count(), 10);
    QCOMPARE(f.document.max_cols(), 10);
    QVERIFY(!f.editor.restoring());
  }

  // The grid growing on its own (outside any step of the editor) is followed by
  // the document, and so is the undo of that growth.
  void the_document_follows_the_grids_own_growth() {
    Fixture f;
    QVERIFY(f.grid.insert_columns(10, 3));
    QCOMPARE(f.document.max_cols(), 13);
    QVERIFY(f.host.take().contains("header"));
    QVERIFY(f.grid.insert_rows(101, 4));
    QCOMPARE(f.document.max_rows(), 105);
    QVERIFY(f.host.take().contains("note"));
    f.editor.undo();
    f.editor.undo();
    QCOMPARE(f.document.max_rows(), 101);
    QCOMPARE(f.document.max_cols(), 10);
  }

  // While a run types, undo and redo refuse and say so; nothing changes.
  void undo_waits_for_the_run() {
    Fixture f;
    QVERIFY(f.editor.insert_rows_at(2, 1));
    f.host.locked = true;
    f.editor.undo();
    QCOMPARE(f.document.max_rows(), 102);
    QCOMPARE(f.host.statuses.last(), QStringLiteral("자동화 실행 중에는 되돌릴 수 없습니다."));
    f.editor.redo();
    QCOMPARE(f.host.statuses.last(), QStringLiteral("자동화 실행 중에는 다시 실행할 수 없습니다."));
    f.host.locked = false;
    f.editor.undo();
    QCOMPARE(f.document.max_rows(), 101);
    f.editor.undo();
    QCOMPARE(f.host.statuses.last(), QStringLiteral("되돌릴 작업이 없습니다."));
  }

  // "시트 초기화" after its question: texts, alignments and records go in one
  // step, the run marks are forgotten, and one undo brings all of it back.
  void clearing_the_sheet_is_one_step() {
    Fixture f;
    f.grid.set_cell_text(2, 1, "고객1");
    f.document.column_configs().find(2)->event = "클릭";
    f.host.dialogs_.yes_no_answers = {false, true};
    f.editor.clear_all();
    QCOMPARE(f.grid.cell_text(2, 1), std::string("고객1"));  // "아니요": nothing
    f.editor.clear_all();
    QCOMPARE(f.grid.cell_text(2, 1), std::string());
    QCOMPARE(f.document.column_configs().find(2)->event, std::string());
    QVERIFY(f.host.calls.contains("forget marks"));
    QCOMPARE(f.host.statuses.last(), QStringLiteral("모든 설정이 초기화되었습니다."));
    f.editor.undo();
    QCOMPARE(f.grid.cell_text(2, 1), std::string("고객1"));
    QCOMPARE(f.document.column_configs().find(2)->event, std::string("클릭"));
    QCOMPARE(f.host.statuses.last(), QStringLiteral("실행 취소: 시트 초기화"));
  }
};

QTEST_MAIN(TestSheetEditor)
#include "tst_sheet_editor.moc"
