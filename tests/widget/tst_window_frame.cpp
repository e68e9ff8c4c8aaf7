// The window wholly on the screen with the frame the platform reports: Qt's own
// frame geometry (here, as on Windows, blind to the side and bottom borders) is
// grown to the frame the window system tells, at the window's scale, and the
// keep-on-screen step moves and shrinks the window by it.
#include <QTest>
#include <QWidget>

#include "app/platform/fake_input.hpp"
#include "app/platform/fake_windows.hpp"
#include "app/ui/window_frame.hpp"

using zendri::platform::FakeInput;
using zendri::platform::ScreenRect;
using zendri::platform::WindowInfo;

class TestWindowFrame : public QObject {
  Q_OBJECT

 private slots:
  void fitted_client_data() {
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("want");
    const QRect area(0, 0, 1366, 728);
    // A Windows 10 frame: 8 px at the sides and the bottom, 31 above.
    const auto framed = [](QRect c) { return c.adjusted(-8, -31, 8, 8); };
    QTest::newRow("left border off the screen") << QRect(0, 40, 800, 600) << framed(QRect(0, 40, 800, 600))
                                                << QRect(8, 40, 800, 600);
    QTest::newRow("right and bottom off") << QRect(700, 300, 800, 600) << framed(QRect(700, 300, 800, 600))
                                          << QRect(558, 120, 800, 600);
    QTest::newRow("larger than the area") << QRect(0, 0, 1400, 850) << framed(QRect(0, 0, 1400, 850))
                                          << QRect(8, 31, 1350, 689);
    QTest::newRow("already on it") << QRect(100, 100, 700, 400) << framed(QRect(100, 100, 700, 400))
                                   << QRect(100, 100, 700, 400);
    (void)area;
  }
  void fitted_client() {
    QFETCH(QRect, client);
    QFETCH(QRect, frame);
    QFETCH(QRect, want);
    const QRect area(0, 0, 1366, 728);
    const QRect got = zendri::ui::fitted_client(client, frame, area, QSize(660, 390));
    QCOMPARE(got, want);
    QVERIFY(area.contains(got.adjusted(-8, -31, 8, 8)));
  }

  // The real window: placed with its left border and its bottom off the free area
  // as Qt sees none of them; the window system's frame brings them back on.
  void the_window_moves_by_the_frame_the_platform_reports() {
    FakeInput input;
    auto& windows = input.enable_windows();
    QWidget window;
    window.setMinimumSize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area(0, 0, 1920, 1040);  // above a 40-pixel task bar
    // What Qt knows of the frame, on the free area's left edge, reaching below it.
    window.resize(800, 1040);
    window.move(0, 0);
    QTRY_COMPARE(window.frameGeometry().topLeft(), QPoint(0, 0));
    const QRect qt_frame = window.frameGeometry();

    WindowInfo info;
    info.handle = static_cast<zendri::platform::WindowHandle>(window.winId());
    const QRect g = window.geometry();
    info.client = ScreenRect{g.x(), g.y(), g.width(), g.height()};
    info.frame = ScreenRect{g.x() - 8, g.y() - 31, g.width() + 16, g.height() + 39};
    windows.open(info);
    QCOMPARE(zendri::ui::real_frame_geometry(window, &windows), g.adjusted(-8, -31, 8, 8).united(qt_frame));
    QCOMPARE(zendri::ui::real_frame_geometry(window, nullptr), qt_frame);
    QVERIFY(zendri::ui::keep_frame_on_area(window, area, &windows));
    QTRY_COMPARE(window.geometry(), QRect(8, 31, 800, 1040 - 39));
    // Once there, nothing more to do.
    windows.move(info.handle, 8, 31);
    QVERIFY(!zendri::ui::keep_frame_on_area(window, area, &windows));
  }
};

QTEST_MAIN(TestWindowFrame)
#include "tst_window_frame.moc"
