// "행 확인" in the toolbar, through the real widgets: it turns on only with a spot
// to check (the first column with "화면 확인", or one the user takes with the
// capture key: the patch around the pointer and the window there), its time and
// spot are each one undo step, ESC ends a spot capture, and a run whose check has
// no spot left is refused with the reason.
#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/automation/app_keys.hpp"
#include "app/common/pixel_image.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/row_check_control.hpp"
#include "app/ui/sheet_editor.hpp"
#include "widget/screen_window_fixture.hpp"

using zendri::common::RowCheckSetting;
using zendri::platform::FakeScreen;

class TestRowCheck : public QObject, zendri::test::ScreenWindowFixture {
  Q_OBJECT

  QString status() const { return w_->widgets().status_label->text(); }
  const RowCheckSetting& setting() const { return w_->document().row_check(); }
  zendri::ui::RowCheckControl& control() const { return *w_->widgets().row_check_control; }
  // Column B clicks at (1500, 900) and checks the spot there (a blue block).
  void check_column_b() {
    w_->document().views().column_events[2] = "클릭";
    w_->document().views().column_coordinates[2] = "1500,900";
    w_->_setup_config_headers();
    QTest::mouseClick(w_->config_header().screen_button(2), Qt::LeftButton);
    QTRY_VERIFY(!w_->document().column(2).screen_patch.empty());
  }
  uint32_t spot_centre() const {
    const auto image = zendri::common::decode_patch_text(setting().spot ? setting().spot->patch : std::string());
    return image ? image->at(24, 24) : 0xDEAD;
  }

 private slots:
  void init() {
    FakeScreen& screen = new_screen();
    screen.fill(1490, 890, 20, 20, 0x2040A0);
    screen.fill(1690, 690, 20, 20, 0x00A000);  // a "저장되었습니다" label, say
    QVERIFY(open_window(true));
  }
  void cleanup() { close_window(); }

  void turns_on_with_the_first_checked_column_and_undoes() {
    QToolButton* toggle = control().toggle_button();
    QCOMPARE(toggle->text(), QStringLiteral("행 확인"));
    // No spot anywhere: it stays off and says why.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!setting().enabled);
    QVERIFY(!toggle->isChecked());
    QVERIFY(status().contains(QStringLiteral("확인 위치가 없습니다")));

    check_column_b();
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(setting().enabled);
    QVERIFY(toggle->isChecked());
    QVERIFY(!setting().spot);
    QVERIFY(status().contains(QStringLiteral("B열 위치")));
    control().show_setting();
    QVERIFY(toggle->toolTip().contains(QStringLiteral("확인 위치: B열 위치")));
    QVERIFY(toggle->toolTip().contains(QStringLiteral("data:image/png;base64,")));

    // The time: one step of its own.
    control().seconds_box()->setValue(4.0);
    QCOMPARE(setting().seconds, 4.0);
    w_->sheet_editor().undo();
    QCOMPARE(setting().seconds, 10.0);
    QCOMPARE(control().seconds_box()->value(), 10.0);
    QVERIFY(setting().enabled);
    w_->sheet_editor().undo();
    QVERIFY(!setting().enabled);
    QVERIFY(!toggle->isChecked());
    w_->sheet_editor().redo();
    QVERIFY(setting().enabled);
    QVERIFY(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!setting().enabled);
    QVERIFY(status().contains(QStringLiteral("행 확인 끔")));
  }

  void the_capture_key_takes_a_spot_of_its_own() {
    zendri::platform::FakeWindows& desk = *desk_;
    zendri::platform::WindowInfo form;
    form.program = "python3 form.py";
    form.window_class = "Tk";
    form.title = "고객 등록";
    form.client = {1600, 600, 300, 200};
    desk.open(form);
    control().take_action()->trigger();
    QVERIFY(control().capturing());
    QVERIFY(status().contains(QStringLiteral("확인할 곳")));
    input_->set_cursor_pos_reading(zendri::platform::ScreenPoint{1700, 700});
    // The capture key the settings chose (the default here).
    const uint8_t key = zendri::automation::capture_key_of(w_->app_settings());
    input_->set_physical_down(key, true);
    QTRY_VERIFY(!control().capturing());
    input_->set_physical_down(key, false);
    QTRY_VERIFY_WITH_TIMEOUT(setting().spot.has_value(), 5000);
    QCOMPARE(setting().spot->coordinates, std::string("1700,700"));
    QCOMPARE(spot_centre(), 0x00A000u);
    QVERIFY(setting().spot->window.has_value());
    QCOMPARE(setting().spot->window->window_class, std::string("Tk"));
    QCOMPARE(setting().spot->window->offset_x, 100);
    QVERIFY(setting().enabled);  // taken to be used
    QVERIFY(status().contains(QStringLiteral("(1700, 700) 주변 화면을 기억했습니다")));
    QVERIFY(control().default_action()->isEnabled());
    // The whole take is one step.
    w_->sheet_editor().undo();
    QCOMPARE(setting(), RowCheckSetting{});
    w_->sheet_editor().redo();
    QCOMPARE(spot_centre(), 0x00A000u);
    // Back to the default spot: no column checks, so the check goes off with it.
    control().default_action()->trigger();
    QVERIFY(!setting().spot);
    QVERIFY(!setting().enabled);

    // ESC ends a waiting capture and keeps what was there.
    w_->sheet_editor().undo();
    control().take_action()->trigger();
    QVERIFY(control().capturing());
    input_->set_physical_down(zendri::platform::vk::ESCAPE, true);
    QTRY_VERIFY(!control().capturing());
    input_->set_physical_down(zendri::platform::vk::ESCAPE, false);
    QVERIFY(status().contains(QStringLiteral("취소")));
    QCOMPARE(setting().spot->coordinates, std::string("1700,700"));
  }

  void a_run_whose_check_lost_its_spot_is_refused() {
    check_column_b();
    QTest::mouseClick(control().toggle_button(), Qt::LeftButton);
    QVERIFY(setting().enabled);
    // The column's check goes off: nothing is left to check after a row.
    QTest::mouseClick(w_->config_header().screen_button(2), Qt::LeftButton);
    QVERIFY(w_->document().column(2).screen_patch.empty());
    w_->execute_automation();
    QVERIFY(!dialogs_->shown.empty());
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("행 확인"));
    QVERIFY(dialogs_->shown.back().text.startsWith(QStringLiteral("행 확인을 켰지만 확인할 위치가 없습니다.")));
    QVERIFY(!w_->automation_running());
  }
};

QTEST_MAIN(TestRowCheck)
#include "tst_row_check.moc"
