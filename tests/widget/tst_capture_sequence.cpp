// "위치 잡기" in the window, with the recording backend: the columns whose event
// acts at a position are captured one after another by taps (a press and release
// at once), the window out of the way and the capture bar naming the column and
// the next one; input-mode columns and events without a position are skipped;
// each capture is its own undo step; ESC (from any program) or the bar's 취소
// ends the sequence, 건너뛰기 keeps a position, a press on the bar is not a
// position, and with nothing to capture the status says why.
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/platform/fake_input.hpp"
#include "app/ui/capture_bar.hpp"
#include "app/ui/capture_controller.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/sheet_editor.hpp"

using namespace zendri;
using platform::FakeInput;
using ui::ScriptedDialogs;
using ui::SpreadsheetApp;
using ui::WindowOptions;
namespace vk = platform::vk;

class TestCaptureSequence : public QObject {
  Q_OBJECT

  std::unique_ptr<SpreadsheetApp> w_;
  FakeInput* input_ = nullptr;
  QElapsedTimer clock_;

  QString status() const { return w_->widgets().status_label->text(); }
  const ui::CaptureBar* bar() const { return w_->findChild<ui::CaptureController*>()->bar(); }
  std::string coordinates(int column) const { return w_->document().views().column_coordinates.get(column).value_or(""); }
  // A tap of the left button (down and up at once) with the pointer at (x, y),
  // as a hand makes it: a moment after the capture was armed.
  void tap(int x, int y, uint8_t button = vk::LBUTTON) {
    QTest::qWait(80);
    input_->set_cursor_pos_reading(platform::ScreenPoint{x, y});
    const double now = clock_.elapsed() / 1000.0 + 0.005;
    input_->add_physical_press(button, now, now);
  }
  void press_escape() {
    const double now = clock_.elapsed() / 1000.0 + 0.005;
    input_->add_physical_press(vk::ESCAPE, now, now + 0.002);
  }
  // The window has stepped aside and the bar names `title`.
  void wait_aside(const QString& title) {
    QTRY_VERIFY(bar() != nullptr && bar()->isVisible());
    QTRY_COMPARE(bar()->title(), title);
    QVERIFY(w_->isMinimized());
  }

 private slots:
  void init() {
    clock_.start();
    WindowOptions options;
    options.dialogs = std::make_shared<ScriptedDialogs>();
    options.make_backend = [this] {
      auto fake = std::make_unique<FakeInput>([this] { return clock_.elapsed() / 1000.0; });
      input_ = fake.get();
      return fake;
    };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    // A: 클릭, B: (셀)복사/붙여넣기, C: Tab (no position), D: 클릭 in input
    // mode, E: 더블클릭, F: nothing.
    auto& views = w_->document().views();
    views.column_events[1] = "클릭";
    views.column_events[2] = "(셀)복사/붙여넣기";
    views.column_events[3] = "Tab";
    views.column_events[4] = "클릭";
    views.column_modes[4] = "input";
    views.column_events[5] = "더블클릭";
    views.column_coordinates[5] = "5,5";
    w_->_setup_config_headers();
  }
  void cleanup() { w_.reset(); }

  void a_whole_form_in_one_pass() {
    auto* capture = w_->findChild<ui::CaptureController*>();
    QCOMPARE(capture->sequence_columns(), (std::vector<int>{1, 2, 5}));
    QTest::mouseClick(w_->widgets().capture_all_button, Qt::LeftButton);
    QVERIFY(w_->capture().armed_for(1));
    QVERIFY(status().startsWith(QStringLiteral("좌표 입력 모드: A열")));
    wait_aside(QStringLiteral("A열 위치 잡기 (1/3)"));
    QCOMPARE(bar()->next(), QStringLiteral("다음: B열"));
    QVERIFY(bar()->help().contains(QStringLiteral("` (숫자 1 왼쪽) 키")));
    tap(700, 310);
    QTRY_VERIFY(w_->capture().armed_for(2));
    wait_aside(QStringLiteral("B열 위치 잡기 (2/3)"));
    QCOMPARE(bar()->next(), QStringLiteral("다음: E열"));
    tap(700, 355, vk::RBUTTON);
    QTRY_VERIFY2(w_->capture().armed_for(5), qPrintable(status()));
    wait_aside(QStringLiteral("E열 위치 잡기 (3/3)"));
    QCOMPARE(bar()->next(), QStringLiteral("마지막 열입니다"));
    tap(760, 480);
    QTRY_VERIFY(!w_->capture().active());
    QTRY_VERIFY(!w_->isMinimized());  // back
    QVERIFY(!bar()->isVisible());
    QCOMPARE(status(), QStringLiteral("위치 잡기 완료: A열, B열, E열 (3개)"));
    QCOMPARE(coordinates(1), std::string("700,310"));
    QCOMPARE(coordinates(2), std::string("700,355"));
    QCOMPARE(coordinates(3), std::string());
    QCOMPARE(coordinates(4), std::string());
    QCOMPARE(coordinates(5), std::string("760,480"));
    QCOMPARE(w_->config_header().coord_entry(1)->text(), QStringLiteral("X:700, Y:310"));
    // One undo step per capture, last first.
    w_->sheet_editor().undo();
    QCOMPARE(coordinates(5), std::string("5,5"));
    QCOMPARE(coordinates(2), std::string("700,355"));
    w_->sheet_editor().undo();
    QCOMPARE(coordinates(2), std::string());
    QCOMPARE(coordinates(1), std::string("700,310"));
  }

  // ESC from another program, 건너뛰기 and the bar's own buttons.
  void stopping_skipping_and_the_bar() {
    QTest::mouseClick(w_->widgets().capture_all_button, Qt::LeftButton);
    wait_aside(QStringLiteral("A열 위치 잡기 (1/3)"));
    // A press on the bar is for the bar: nothing captured.
    const QPoint on_bar = bar()->frameGeometry().center();
    tap(on_bar.x(), on_bar.y());
    QTest::qWait(150);
    QVERIFY(w_->capture().armed_for(1));
    QCOMPARE(coordinates(1), std::string());
    QTest::mouseClick(bar()->skip_button(), Qt::LeftButton);  // A keeps its (empty) position
    QVERIFY(w_->capture().armed_for(2));
    wait_aside(QStringLiteral("B열 위치 잡기 (2/3)"));
    tap(640, 400);
    QTRY_VERIFY(w_->capture().armed_for(5));
    QTest::mouseClick(bar()->skip_button(), Qt::LeftButton);  // E keeps "5,5"
    QTRY_VERIFY(!w_->capture().active());
    QTRY_VERIFY(!w_->isMinimized());
    QCOMPARE(coordinates(5), std::string("5,5"));
    QCOMPARE(w_->config_header().coord_entry(5)->text(), QStringLiteral("X:5, Y:5"));
    QCOMPARE(status(), QStringLiteral("위치 잡기 완료: B열 (1개)"));

    // ESC while the window is out of the way (the target has the focus).
    QTest::mouseClick(w_->widgets().capture_all_button, Qt::LeftButton);
    wait_aside(QStringLiteral("A열 위치 잡기 (1/3)"));
    tap(300, 300);
    QTRY_VERIFY(w_->capture().armed_for(2));
    wait_aside(QStringLiteral("B열 위치 잡기 (2/3)"));
    press_escape();
    QTRY_VERIFY(!w_->capture().active());
    QTRY_VERIFY(!w_->isMinimized());
    QCOMPARE(coordinates(1), std::string("300,300"));
    QCOMPARE(coordinates(2), std::string("640,400"));
    QCOMPARE(status(), QStringLiteral("위치 잡기를 멈췄습니다. 잡은 위치: A열 (Ctrl+Z로 하나씩 되돌리기)"));

    // 취소 on the bar: nothing taken.
    QTest::mouseClick(w_->widgets().capture_all_button, Qt::LeftButton);
    wait_aside(QStringLiteral("A열 위치 잡기 (1/3)"));
    QTest::mouseClick(bar()->cancel_button(), Qt::LeftButton);
    QVERIFY(!w_->capture().active());
    QTRY_VERIFY(!w_->isMinimized());
    QCOMPARE(status(), QStringLiteral("위치 잡기를 취소했습니다. 위치는 그대로입니다."));
    QCOMPARE(coordinates(1), std::string("300,300"));
  }

  // A single capture steps aside too, and the tap is taken.
  void one_entry_steps_aside_and_comes_back() {
    w_->on_coord_entry_click(3, w_->config_header().coord_entry(3));
    wait_aside(QStringLiteral("C열 위치 잡기"));
    QCOMPARE(bar()->next(), QString());
    QVERIFY(!bar()->skip_button()->isVisible());
    tap(123, 456);
    QTRY_VERIFY(!w_->capture().active());
    QTRY_VERIFY(!w_->isMinimized());
    QCOMPARE(coordinates(3), std::string("123,456"));
    QCOMPARE(status(), QStringLiteral("좌표 입력 완료: C열 = (x:123, y:456)"));
  }

  void nothing_to_capture_says_why() {
    auto& views = w_->document().views();
    for (int c : {1, 2, 5}) views.column_events[c] = "Enter";
    w_->_setup_config_headers();
    QTest::mouseClick(w_->widgets().capture_all_button, Qt::LeftButton);
    QVERIFY(!w_->capture().active());
    QVERIFY(!w_->isMinimized());
    QVERIFY(status().startsWith(QStringLiteral("위치 잡기: 위치가 필요한 열이 없습니다.")));
  }
};

QTEST_MAIN(TestCaptureSequence)
#include "tst_capture_sequence.moc"
