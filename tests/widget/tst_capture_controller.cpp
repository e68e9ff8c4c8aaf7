// The capture controller without the window: the start coordinate as a capture
// target over the recording fake's buttons and pointer, the undo step it writes
// with the window under the point, a cancel that keeps the stored position, and
// the poll that runs only while a capture waits.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include "app/editor/document.hpp"
#include "app/platform/fake_input.hpp"
#include "app/ui/capture_controller.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/sheet_editor.hpp"

using namespace zendri;
using ui::CaptureController;

namespace {

class NoShow final : public ui::SheetEditorHost {
 public:
  ui::ScriptedDialogs dialogs_;
  ui::Dialogs& dialogs() override { return dialogs_; }
  QWidget* dialog_parent() override { return nullptr; }
  void update_status(const QString&) override {}
  void add_debug_message(const QString&) override {}
  bool run_active() const override { return false; }
  bool run_locks_edits() const override { return false; }
  void sync_header_widgets() override {}
  void sync_live_column_settings() override {}
  void sync_sizes() override {}
  void show_sizes() override {}
  void show_alignments() override {}
  void show_note_row() override {}
  void rebuild_header() override {}
  void show_header_column(int) override {}
  void sync_header_widths() override {}
  void show_start_action() override {}
  void cancel_capture() override {}
  QString column_label(int) override { return {}; }
  void forget_all_run_marks() override {}
};

class Host final : public ui::CaptureHost {
 public:
  QStringList statuses;
  int previews_hidden = 0;
  std::optional<common::WindowBinding> binding;
  void update_status(const QString& text) override { statuses << text; }
  void add_debug_message(const QString&) override {}
  std::optional<common::WindowBinding> binding_at(int, int) override { return binding; }
  void hide_position_preview() override { ++previews_hidden; }
  void show_start_window_mark() override {}
};

struct Fixture {
  QElapsedTimer clock;
  platform::FakeInput input{[this] { return clock.elapsed() / 1000.0; }};
  editor::EditorDocument document;
  NoShow editor_host;
  ui::SheetGrid grid{document.max_rows(), document.max_cols()};
  ui::SheetEditor editor{document, editor_host};
  Host host;
  QLineEdit start_entry;
  CaptureController capture{host, document, editor, nullptr};
  Fixture() {
    clock.start();
    editor.attach(&grid);
    capture.set_backend(&input);
    capture.attach(nullptr, &start_entry);
  }
};

}  // namespace

class TestCaptureController : public QObject {
  Q_OBJECT

 private slots:
  // A press after the arming one writes the pointer position and the window
  // under it as one undo step; the poll stops, and the undo takes both back.
  void a_press_writes_the_start_coordinate() {
    Fixture f;
    f.input.set_cursor_pos_reading(platform::ScreenPoint{640, 480});
    common::WindowBinding form;
    form.title = "주문 입력";
    f.host.binding = form;
    f.capture.arm(automation::START_COORDINATE_TARGET, &f.start_entry);
    QVERIFY(f.capture.capture().active());
    QVERIFY(f.capture.polling());
    QCOMPARE(f.host.previews_hidden, 1);
    QVERIFY(f.host.statuses.last().startsWith(QStringLiteral("첫 시작 좌표 입력 모드")));
    const double now = f.clock.elapsed() / 1000.0;
    f.input.add_physical_press(platform::vk::LBUTTON, now + 0.05, now + 0.1);
    QTRY_VERIFY_WITH_TIMEOUT(!f.capture.capture().active(), 2000);
    QVERIFY(!f.capture.polling());
    QCOMPARE(f.document.start_coordinate(), std::string("640,480"));
    QVERIFY(f.document.start_window().has_value());
    QCOMPARE(f.start_entry.text(), QStringLiteral("X:640, Y:480"));
    QVERIFY(f.host.statuses.last().startsWith(QStringLiteral("첫 시작 좌표 설정 완료: (X:640, Y:480)")));
    f.editor.undo();
    QCOMPARE(f.document.start_coordinate(), std::string());
    QVERIFY(!f.document.start_window().has_value());
  }

  // ESC while waiting: nothing is written, the entry shows the stored position
  // again, and the poll stops.
  void a_cancel_keeps_the_stored_position() {
    Fixture f;
    f.document.set_start_coordinate("10,20");
    f.capture.arm(automation::START_COORDINATE_TARGET, &f.start_entry);
    f.start_entry.setText(QStringLiteral("99"));
    f.capture.cancel();
    QVERIFY(!f.capture.capture().active());
    QVERIFY(!f.capture.polling());
    QCOMPARE(f.document.start_coordinate(), std::string("10,20"));
    QCOMPARE(f.start_entry.text(), QStringLiteral("X:10, Y:20"));
    // A target that does not wait is not ended by another's end.
    f.capture.arm(automation::START_COORDINATE_TARGET, &f.start_entry);
    f.capture.end_for(3);
    QVERIFY(f.capture.capture().active());
    f.capture.end_for(automation::START_COORDINATE_TARGET);
    QVERIFY(!f.capture.capture().active());
    QVERIFY(!f.capture.polling());
  }
};

QTEST_MAIN(TestCaptureController)
#include "tst_capture_controller.moc"
