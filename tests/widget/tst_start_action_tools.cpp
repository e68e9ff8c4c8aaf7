// The toolbar's start action without the window: a document, the toolbar's
// widgets and a host that keeps the steps in an undo history. Showing puts the
// document's values in the widgets; each change is one step that goes both
// ways, a value the document holds already makes none, and unbinding the start
// coordinate keeps its position.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>

#include "app/editor/document.hpp"
#include "app/editor/undo_history.hpp"
#include "app/ui/start_action_tools.hpp"

using namespace zendri;
using ui::StartActionTools;

namespace {

class RecordingHost final : public ui::StartActionHost {
 public:
  editor::UndoHistory history;
  QStringList statuses;
  int records_shown = 0;
  void update_status(const QString& text) override { statuses << text; }
  void push_step(std::unique_ptr<editor::UndoStep> step) override { history.push(std::move(step)); }
  void show_records_choice() override { ++records_shown; }
};

struct Fixture {
  editor::EditorDocument document;
  RecordingHost host;
  QLineEdit entry;
  QComboBox event;
  QDoubleSpinBox screen_wait;
  QDoubleSpinBox window_wait;
  StartActionTools tools{document, host};
  Fixture() {
    event.addItems({QString(), QStringLiteral("클릭"), QStringLiteral("더블클릭")});
    screen_wait.setRange(1, 600);
    window_wait.setRange(0, 600);
    window_wait.setDecimals(1);
    tools.set_widgets({&entry, &event, &screen_wait, &window_wait, nullptr, nullptr});
  }
};

}  // namespace

class TestStartActionTools : public QObject {
  Q_OBJECT

 private slots:
  void showing_puts_the_document_in_the_widgets() {
    Fixture f;
    f.document.set_start_coordinate("100,200");
    f.document.set_start_event("더블클릭");
    f.document.set_screen_check_timeout(25);
    f.tools.show();
    QCOMPARE(f.entry.text(), QStringLiteral("X:100, Y:200"));
    QCOMPARE(f.event.currentText(), QStringLiteral("더블클릭"));
    QCOMPARE(f.screen_wait.value(), 25.0);
    QCOMPARE(f.window_wait.value(), f.document.window_wait_seconds());
    QCOMPARE(f.host.records_shown, 1);
    QCOMPARE(f.host.history.count(), std::size_t{0});  // showing is no edit
  }

  void each_change_is_one_step() {
    Fixture f;
    f.tools.on_event_change(QStringLiteral("클릭"));
    QCOMPARE(f.document.start_event(), std::string("클릭"));
    QCOMPARE(f.host.statuses.last(), QStringLiteral("첫 시작 이벤트: 클릭"));
    f.tools.on_event_change(QStringLiteral("클릭"));  // the same again: no step
    QCOMPARE(f.host.history.count(), std::size_t{1});
    f.tools.on_window_wait_change(12.5);
    QCOMPARE(f.document.window_wait_seconds(), 12.5);
    QCOMPARE(f.host.statuses.last(), QStringLiteral("대상 창 대기 시간: 12.5초"));
    f.tools.on_screen_wait_change(30);
    QCOMPARE(f.document.screen_check_timeout(), 30.0);
    QCOMPARE(f.host.history.count(), std::size_t{3});
    f.host.history.undo();
    f.host.history.undo();
    f.host.history.undo();
    QCOMPARE(f.document.start_event(), std::string());
    QVERIFY(f.document.window_wait_seconds() != 12.5);
  }

  void unbinding_keeps_the_position() {
    Fixture f;
    f.document.set_start_coordinate("100,200");
    f.document.set_start_window(common::WindowBinding{"form.py", "Tk", "Form", 5, 6});
    f.tools.unbind_window();
    QVERIFY(!f.document.start_window());
    QCOMPARE(f.document.start_coordinate(), std::string("100,200"));
    QVERIFY(f.host.statuses.last().startsWith(QStringLiteral("첫 시작 좌표의 창 고정을 풀었습니다.")));
    f.host.history.undo();
    QVERIFY(f.document.start_window().has_value());
    f.host.history.redo();
    f.tools.unbind_window();  // nothing bound: nothing kept
    QCOMPARE(f.host.history.count(), std::size_t{1});
  }
};

QTEST_MAIN(TestStartActionTools)
#include "tst_start_action_tools.moc"
