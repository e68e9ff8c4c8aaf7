// "위치 보기" without the window: a document, the recording fake with a desktop
// of one 1920 x 1080 screen, a button and a host that records the status. The
// markers are the start coordinate and every coordinate column (input columns
// have none); a position outside every screen is named instead; the preview
// goes on and off by its command and ESC closes it from any program.
#include <QPushButton>
#include <QTest>

#include "app/editor/document.hpp"
#include "app/platform/fake_input.hpp"
#include "app/platform/fake_windows.hpp"
#include "app/ui/position_preview.hpp"

using namespace zendri;
using ui::PositionPreview;

namespace {

class RecordingHost final : public ui::PositionPreviewHost {
 public:
  QStringList statuses;
  void update_status(const QString& text) override { statuses << text; }
  QString column_label(int column) override { return QString(QChar('A' + column - 1)); }
};

struct Fixture {
  editor::EditorDocument document;
  platform::FakeInput input;
  ui::UiPlatform platform{&input, &input.enable_windows(), nullptr};
  RecordingHost host;
  QPushButton button{QStringLiteral("위치 보기")};
  PositionPreview preview{document, platform, host};
  Fixture() {
    button.setCheckable(true);
    preview.set_button(&button);
    document.set_start_coordinate("100,200");
    document.set_start_event("클릭");
    document.column_configs()[1] = {"10,20", "더블클릭", 0.0, false, false, 1, "coord"};
    document.column_configs()[2] = {"30,40", "Enter", 0.0, false, false, 1, "input"};
    document.column_configs()[3] = {"5000,20", "클릭", 0.0, false, false, 1, "coord"};
  }
};

}  // namespace

class TestPositionPreview : public QObject {
  Q_OBJECT

 private slots:
  void the_markers_are_the_positions_on_the_screens() {
    Fixture f;
    QStringList off_screen;
    const auto markers = f.preview.markers(&off_screen);
    QCOMPARE(markers.size(), std::size_t{2});
    QCOMPARE(markers[0].label, QStringLiteral("시작 클릭"));
    QCOMPARE(markers[0].point, QPoint(100, 200));
    QCOMPARE(markers[1].label, QStringLiteral("A 더블클릭"));
    QCOMPARE(markers[1].point, QPoint(10, 20));
    QVERIFY(!markers[1].bound);
    QCOMPARE(off_screen, QStringList{QStringLiteral("C (5000, 20)")});
  }

  void it_goes_on_and_off_and_esc_closes_it() {
    Fixture f;
    f.preview.toggle();
    QVERIFY(f.preview.showing());
    QVERIFY(f.button.isChecked());
    QCOMPARE(f.preview.overlay()->markers().size(), std::size_t{2});
    QCOMPARE(f.host.statuses.last(),
             QStringLiteral("위치 보기: 2개 표시 (다시 누르거나 ESC로 닫기) - 화면 밖: C (5000, 20)"));
    f.preview.toggle();
    QVERIFY(!f.preview.showing());
    QVERIFY(!f.button.isChecked());
    // ESC pressed in another program while it shows.
    f.preview.toggle();
    QVERIFY(f.preview.showing());
    QTest::qWait(3 * PositionPreview::ESC_POLL_MS);
    QVERIFY(f.preview.showing());  // no key yet
    f.input.set_physical_down(platform::vk::ESCAPE, true);
    QTRY_VERIFY_WITH_TIMEOUT(!f.preview.showing(), 1000);
    QVERIFY(!f.button.isChecked());
  }
};

QTEST_MAIN(TestPositionPreview)
#include "tst_position_preview.moc"
