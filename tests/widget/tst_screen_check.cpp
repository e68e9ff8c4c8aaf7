// "화면 확인" in the configuration header and "화면 대기" in the toolbar, through
// the real widgets: the patch is taken from the screen around the column's
// position, shown in the tooltip, taken again, turned off, undone; the wait time
// is one profile setting with undo.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "app/common/pixel_image.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/screen_patch_grab.hpp"
#include "app/ui/sheet_editor.hpp"
#include "widget/screen_window_fixture.hpp"

using zendri::platform::FakeScreen;

class TestScreenCheck : public QObject, zendri::test::ScreenWindowFixture {
  Q_OBJECT

  QString status() const { return w_->widgets().status_label->text(); }
  zendri::profiles::ColumnConfig record(int column) const { return w_->document().column(column); }
  // The colour the fake screen shows at the middle of the patch taken for `column`.
  uint32_t patch_centre(int column) const {
    const auto image = zendri::common::decode_patch_text(record(column).screen_patch);
    return image ? image->at(24, 24) : 0xDEAD;
  }

 private slots:
  void init() {
    // The screen: white, a blue block around (1500, 900), far from the window.
    new_screen().fill(1490, 890, 20, 20, 0x2040A0);
    QVERIFY(open_window(false));
  }
  void cleanup() { close_window(); }

  void turning_on_takes_the_spot_and_shows_it() {
    auto& header = w_->config_header();
    w_->document().column_configs()[2].coordinates = "1500,900";
    header.show_column(2);
    QPushButton* toggle = header.screen_button(2);
    QVERIFY(toggle != nullptr);
    QCOMPARE(toggle->text(), QStringLiteral("화면"));
    QVERIFY(toggle->toolTip().startsWith(QStringLiteral("화면 확인")));
    QVERIFY(!header.retake_button(2)->isEnabled());

    QTest::mouseClick(toggle, Qt::LeftButton);
    QTRY_VERIFY(!record(2).screen_patch.empty());
    QCOMPARE(patch_centre(2), 0x2040A0u);
    QVERIFY(toggle->toolTip().contains(QStringLiteral("data:image/png;base64,")));
    QVERIFY(header.column_container(2)->toolTip().contains(QStringLiteral("<img")));
    QVERIFY(header.retake_button(2)->isEnabled());
    QVERIFY(status().contains(QStringLiteral("B열 화면 확인")));

    // Taken again after the target changed.
    screen_->fill(1490, 890, 20, 20, 0x00A000);
    QTest::mouseClick(header.retake_button(2), Qt::LeftButton);
    QTRY_COMPARE(patch_centre(2), 0x00A000u);

    // Undo gives back the first patch, then no check at all.
    w_->sheet_editor().undo();
    QCOMPARE(patch_centre(2), 0x2040A0u);
    w_->sheet_editor().undo();
    QVERIFY(record(2).screen_patch.empty());
    QVERIFY(!header.retake_button(2)->isEnabled());
    QVERIFY(!header.screen_button(2)->toolTip().contains(QStringLiteral("<img")));
    w_->sheet_editor().redo();
    QCOMPARE(patch_centre(2), 0x2040A0u);

    // A second click turns it off.
    QTest::mouseClick(header.screen_button(2), Qt::LeftButton);
    QVERIFY(record(2).screen_patch.empty());
    QVERIFY(status().contains(QStringLiteral("화면 확인 끔")));
  }

  void a_new_position_takes_its_own_spot() {
    auto& header = w_->config_header();
    w_->document().column_configs()[2].coordinates = "1500,900";
    header.show_column(2);
    QTest::mouseClick(header.screen_button(2), Qt::LeftButton);
    QTRY_COMPARE(patch_centre(2), 0x2040A0u);
    // The column is captured again elsewhere (a green spot): the check waits for
    // what the new position shows, not for the old spot.
    screen_->fill(1690, 690, 20, 20, 0x00A000);
    w_->on_coord_entry_click(2, header.coord_entry(2));
    QVERIFY(w_->capture().armed_for(2));
    input_->set_cursor_pos_reading(zendri::platform::ScreenPoint{1700, 700});
    input_->set_physical_down(zendri::platform::vk::GRAVE, true);
    QTRY_VERIFY(!w_->capture().active());
    input_->set_physical_down(zendri::platform::vk::GRAVE, false);
    QCOMPARE(record(2).coordinates, std::string("1700,700"));
    QTRY_COMPARE(patch_centre(2), 0x00A000u);
    QVERIFY(status().contains(QStringLiteral("B열 화면 확인")));
    // Undo: the old patch, then the old position with it.
    w_->sheet_editor().undo();
    QCOMPARE(patch_centre(2), 0x2040A0u);
    w_->sheet_editor().undo();
    QCOMPARE(record(2).coordinates, std::string("1500,900"));
  }

  void needs_a_position_and_a_readable_screen() {
    auto& header = w_->config_header();
    QTest::mouseClick(header.screen_button(1), Qt::LeftButton);
    QVERIFY(record(1).screen_patch.empty());
    QVERIFY(status().contains(QStringLiteral("좌표를 먼저 지정하세요")));

    w_->document().column_configs()[1].coordinates = "1500,900";
    header.show_column(1);
    screen_->set_unreadable(true);
    QTest::mouseClick(header.screen_button(1), Qt::LeftButton);
    QTRY_VERIFY(status().contains(QStringLiteral("화면을 읽을 수 없어")));
    QVERIFY(record(1).screen_patch.empty());

    w_->document().column_configs()[1].mode = "input";
    header.show_column(1);
    QVERIFY(!header.screen_button(1)->isEnabled());
  }

  // The target gets the focus before the grabs, so the patch shows its focused look
  // (the ring it draws only then); a caret blinking meanwhile is left out, and the
  // tooltip says so.
  void the_spot_is_taken_focused_leaving_out_what_blinks() {
    zendri::platform::FakeWindows& desk = input_->enable_windows();
    zendri::platform::WindowInfo form;
    form.program = "python3 form.py";
    form.window_class = "Tk";
    form.title = "Form";
    form.client = {1400, 800, 300, 200};
    const auto target = desk.open(form);
    bool caret = false;
    QTimer painter;
    connect(&painter, &QTimer::timeout, this, [&] {
      const bool focused = input_->focused_window() == target;
      screen_->fill(1480, 880, 40, 40, focused ? 0x3070E0 : 0xB0B0B0);
      screen_->fill(1482, 882, 36, 36, 0xFFFFFF);
      caret = !caret;
      screen_->fill(1499, 885, 2, 30, caret ? 0x000000 : 0xFFFFFF);
    });
    painter.start(70);
    auto& header = w_->config_header();
    w_->document().column_configs()[2].coordinates = "1500,900";
    header.show_column(2);
    QTest::mouseClick(header.screen_button(2), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!record(2).screen_patch.empty(), 5000);
    painter.stop();
    const auto texts = input_->texts();
    QVERIFY(std::find(texts.begin(), texts.end(), "focus 0x1000") != texts.end());
    auto image = zendri::common::decode_patch_text(record(2).screen_patch);
    QVERIFY(image.has_value());
    QCOMPARE(image->at(4, 24), 0x3070E0u);  // the ring of the focused field (patch from 1476,876)
    QVERIFY(!record(2).screen_patch_mask.empty());
    QVERIFY(zendri::common::apply_mask_text(*image, record(2).screen_patch_mask));
    QCOMPARE(image->ignored[static_cast<size_t>(24 * 48 + 23)], uint8_t{1});  // the caret
    QCOMPARE(image->ignored[static_cast<size_t>(24 * 48 + 4)], uint8_t{0});   // the ring counts
    QVERIFY(header.screen_button(2)->toolTip().contains(QStringLiteral("비교하지 않습니다")));
  }

  void the_window_is_out_of_the_way_when_it_covers_the_spot() {
    auto& header = w_->config_header();
    // The window itself is where the patch is: the screen must show what is
    // under it, so the window goes away for the moment of the grab.
    w_->document().column_configs()[3].coordinates = "100,100";
    header.show_column(3);
    bool minimised_during_grab = false;
    QTest::mouseClick(header.screen_button(3), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w_->isMinimized() || !record(3).screen_patch.empty(), 2000);
    minimised_during_grab = w_->isMinimized() || w_->windowState().testFlag(Qt::WindowMinimized);
    QTRY_VERIFY_WITH_TIMEOUT(!record(3).screen_patch.empty(), 3000);
    QVERIFY(minimised_during_grab);
    QTRY_VERIFY(!w_->isMinimized());
  }

  void the_wait_time_is_one_profile_setting_with_undo() {
    QDoubleSpinBox* spin = w_->widgets().screen_wait_spin;
    QVERIFY(spin != nullptr);
    QCOMPARE(spin->value(), 10.0);
    QCOMPARE(spin->suffix(), QStringLiteral("초"));
    spin->setValue(4.0);
    QCOMPARE(w_->document().screen_check_timeout(), 4.0);
    w_->sheet_editor().undo();
    QCOMPARE(w_->document().screen_check_timeout(), 10.0);
    QCOMPARE(spin->value(), 10.0);
    w_->sheet_editor().redo();
    QCOMPARE(spin->value(), 4.0);
  }
};

QTEST_MAIN(TestScreenCheck)
#include "tst_screen_check.moc"
