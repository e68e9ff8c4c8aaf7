// The grid's selection keys without the window: a grid and a document, and a
// host that records the status and the rows a fill replaced. The keys are bound
// on the grid itself; Ctrl+A's second press takes everything, Ctrl+Shift+arrow
// keeps its anchor, and Ctrl+D is one undo step that names the rows it rewrote.
#include <QTest>

#include "app/editor/document.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/selection_keys.hpp"

using namespace zendri;
using ui::CellBounds;

namespace {

class RecordingHost final : public ui::SelectionKeysHost {
 public:
  ui::ScriptedDialogs dialogs_;
  QStringList statuses;
  std::vector<std::pair<int, int>> replaced;
  ui::Dialogs& dialogs() override { return dialogs_; }
  QWidget* dialog_parent() override { return nullptr; }
  void update_status(const QString& text) override { statuses << text; }
  void rows_replaced(int first, int last) override { replaced.emplace_back(first, last); }
};

struct Fixture {
  editor::EditorDocument document;
  ui::SheetGrid grid{document.max_rows(), document.max_cols()};
  RecordingHost host;
  ui::SelectionKeys keys{document, host};
  Fixture() {
    keys.attach(&grid);
    grid.resize(800, 600);
    grid.show();
    // A filled block B2:C4 (grid rows 1-3, columns 1-2).
    for (int r = 1; r <= 3; ++r) {
      for (int c = 1; c <= 2; ++c) grid.set_cell_text(r, c, "v" + std::to_string(r) + std::to_string(c));
    }
  }
  void press(Qt::Key key, Qt::KeyboardModifiers mods) { QTest::keyClick(grid.viewport(), key, mods); }
};

}  // namespace

class TestSelectionKeys : public QObject {
  Q_OBJECT

 private slots:
  void ctrl_a_takes_the_block_then_everything() {
    Fixture f;
    f.grid.select_cell(2, 2);
    f.grid.setFocus();
    f.press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.grid.selection_bounds(), std::make_optional(CellBounds{1, 1, 4, 3}));
    QCOMPARE(f.host.statuses.last(), QStringLiteral("연속 범위 선택: B2:C4"));
    f.press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.host.statuses.last(), QStringLiteral("전체 셀 선택"));
    // After anything else changed the selection, Ctrl+A is a first press again.
    f.grid.select_cell(1, 1);
    f.keys.select_contiguous_region();
    QCOMPARE(f.grid.selection_bounds(), std::make_optional(CellBounds{1, 1, 4, 3}));
  }

  void ctrl_shift_arrow_keeps_its_anchor() {
    Fixture f;
    f.grid.select_cell(1, 1);
    f.keys.select_contiguous_direction(editor::Direction::down);
    QCOMPARE(f.grid.selection_bounds(), std::make_optional(CellBounds{1, 1, 4, 2}));
    f.keys.select_contiguous_direction(editor::Direction::right);
    QCOMPARE(f.grid.selection_bounds(), std::make_optional(CellBounds{1, 1, 4, 3}));
    QCOMPARE(f.keys.anchor(), std::make_optional(std::make_pair(1, 1)));
    QCOMPARE(f.keys.focus(), std::make_optional(std::make_pair(3, 2)));
  }

  void ctrl_d_fills_down_as_one_step() {
    Fixture f;
    f.grid.selectionModel()->select(QItemSelection(f.grid.model()->index(3, 1), f.grid.model()->index(6, 2)),
                                    QItemSelectionModel::ClearAndSelect);
    const std::size_t steps = f.grid.undo_history()->count();
    f.keys.fill_from_adjacent_cells(editor::FillDirection::down);
    for (int r = 4; r <= 6; ++r) {
      QCOMPARE(f.grid.cell_text(r, 1), std::string("v31"));
      QCOMPARE(f.grid.cell_text(r, 2), std::string("v32"));
    }
    QCOMPARE(f.grid.undo_history()->count(), steps + 1);
    QCOMPARE(f.host.statuses.last(), QStringLiteral("Ctrl+D 위 셀 복사 완료"));
    QVERIFY(!f.host.replaced.empty());
    f.grid.undo_history()->undo();
    QCOMPARE(f.grid.cell_text(5, 1), std::string());
    // The first row has no cell above it.
    f.grid.select_cell(0, 1);
    f.keys.fill_from_adjacent_cells(editor::FillDirection::down);
    QCOMPARE(f.host.statuses.last(), QStringLiteral("첫 행은 위 셀이 없어 Ctrl+D를 사용할 수 없습니다."));
  }
};

QTEST_MAIN(TestSelectionKeys)
#include "tst_selection_keys.moc"
