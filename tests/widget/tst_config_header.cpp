// The configuration header, coordinate capture and the run launch, driven through
// the real widgets with a recording input backend.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "app/platform/fake_input.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/setting_spinbox.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"
#include "app/ui/window_mark.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/sheet_editor.hpp"

using zendri::automation::START_COORDINATE_TARGET;
using zendri::platform::FakeInput;
using zendri::ui::ScriptedDialogs;
using zendri::ui::SpreadsheetApp;
using zendri::ui::Theme;
using zendri::ui::WindowOptions;
namespace vk = zendri::platform::vk;

namespace {
QColor pixel(QWidget* w, QPoint p) { return w->grab().toImage().pixelColor(p); }
}  // namespace

class TestConfigHeader : public QObject {
  Q_OBJECT

  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> w_;
  FakeInput* input_ = nullptr;

  QString status() const { return w_->status_text(); }
  const ScriptedDialogs::Shown& last_box() const { return dialogs_->shown.back(); }

 private slots:
  void init() {
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.make_backend = [this] {
      auto fake = std::make_unique<FakeInput>();
      input_ = fake.get();
      return fake;
    };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  void cleanup() {
    if (w_ && w_->automation_running()) {
      w_->_request_automation_stop();
      QVERIFY(w_->run_controller().wait_for_worker(std::chrono::milliseconds(3000)));
    }
    w_.reset();
  }

  // A fresh window keeps one default record per column, in order, so that the
  // first choice in a column's event box is stored and reported.
  void fresh_window_has_a_record_per_column() {
    QCOMPARE(w_->document().column_configs().keys().to_vector(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (const auto& [column, config] : w_->document().column_configs()) QVERIFY(config == zendri::profiles::ColumnConfig{});
    QComboBox* combo = w_->config_header().event_combo(1);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex item = combo->model()->index(combo->findText(QStringLiteral("클릭")), 0);
    QVERIFY(item.isValid());
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QCOMPARE(w_->document().views().column_events[1], std::string("클릭"));
    QCOMPARE(status(), QStringLiteral("A열 이벤트: 클릭"));
    QCOMPARE(w_->document().column_configs().keys().to_vector(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  }

  // The header is built from the records alone: labels, initial values, looks.
  void header_is_built_from_the_column_records() {
    w_->document().fit_shape(w_->document().max_rows(), 30);
    w_->document().column_configs()[2] = {"300,400", " 복사/붙여넣기", 2.25, true, false, 7, "coord"};
    w_->document().column_configs()[3] = {"1,1", "Enter", 1.0, false, false, 1, "input"};
    w_->_setup_config_headers();
    QCOMPARE(w_->config_header().cell_count(), size_t{30});
    QCOMPARE(w_->get_column_label(27), QStringLiteral("AA"));
    QCOMPARE(w_->get_column_label(30), QStringLiteral("AD"));
    QCOMPARE(w_->config_header().coord_entry(2)->text(), QStringLiteral("X:300, Y:400"));  // as after a capture
    QCOMPARE(w_->config_header().event_combo(2)->currentText(), QStringLiteral("(셀)복사/붙여넣기"));
    QCOMPARE(w_->config_header().event_combo(2)->count(), 25);
    QCOMPARE(w_->config_header().delay_spinbox(2)->text_value(), QStringLiteral("2.25"));
    QCOMPARE(w_->config_header().repeat_spinbox(2)->text_value(), QStringLiteral("7"));
    QCOMPARE(w_->config_header().increment_button(2)->property("zendriToggle").toString(), QStringLiteral("on"));
    QCOMPARE(w_->config_header().repeat_button(2)->property("zendriToggle").toString(), QStringLiteral("off"));
    QCOMPARE(w_->config_header().mode_button(3)->text(), QStringLiteral("입력"));
    QVERIFY(!w_->config_header().coord_entry(3)->isEnabled());
    QVERIFY(w_->config_header().coord_entry(3)->text().isEmpty());
    QCOMPARE(w_->config_header().mode_button(1)->text(), QStringLiteral("좌표"));
    QCOMPARE(w_->config_header().delay_spinbox(1)->text_value(), QStringLiteral("1.0"));
    // Cells side by side, each as wide as its column.
    QCOMPARE(w_->config_header().column_container(2)->x(), 120);
    QCOMPARE(w_->config_header().column_container(2)->width(), 120);
    QCOMPARE(w_->config_header().strip()->width(), 30 * 120);
    QCOMPARE(w_->config_header().strip()->height(), 112);
    // Looks: white entry, DISABLED_BG for input mode.
    QTest::qWait(60);
    QCOMPARE(pixel(w_->config_header().coord_entry(1), QPoint(6, 6)), zendri::ui::theme_color(Theme::WHITE));
    QCOMPARE(pixel(w_->config_header().coord_entry(3), QPoint(6, 6)), zendri::ui::theme_color(Theme::DISABLED_BG));
    QCOMPARE(pixel(w_->config_header().increment_button(2), QPoint(2, 2)), zendri::ui::theme_color(Theme::TOGGLE_ON_BG));
    QCOMPARE(pixel(w_->config_header().repeat_button(2), QPoint(2, 2)), zendri::ui::theme_color(Theme::TOGGLE_OFF_BG));
    // A rebuild forgets uncommitted text.
    w_->config_header().delay_spinbox(1)->set_text_value(QStringLiteral("9"));
    w_->_setup_config_headers();
    QCOMPARE(w_->config_header().delay_spinbox(1)->text_value(), QStringLiteral("1.0"));
  }

  void toggles_exclude_each_other() {
    w_->config_header().toggle_repeat_mode(1);
    QCOMPARE(status(), QStringLiteral("A열 반복 모드 활성화"));
    QVERIFY(w_->document().views().column_repeat_mode[1]);
    QTest::mouseClick(w_->config_header().increment_button(1), Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("A열 증감 모드 활성화"));
    QVERIFY(w_->document().views().column_increment_mode[1]);
    QVERIFY(!w_->document().views().column_repeat_mode[1]);
    QCOMPARE(w_->config_header().repeat_button(1)->property("zendriToggle").toString(), QStringLiteral("off"));
    QTest::mouseClick(w_->config_header().increment_button(1), Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("A열 증감 모드 비활성화"));
    QVERIFY(!w_->document().views().column_increment_mode[1]);
    QVERIFY(!w_->document().views().column_repeat_mode[1]);
    QCOMPARE(w_->config_header().increment_button(1)->focusPolicy(), Qt::NoFocus);
  }

  // Tab commits (resetting a bad value without a status) and moves to the same
  // kind of widget in the next column; at the ends the focus stays.
  void tab_commits_and_moves_without_wrapping() {
    auto* a = w_->config_header().repeat_spinbox(1);
    a->setFocus();
    a->set_text_value(QStringLiteral("2.5"));
    const QString before = status();
    QTest::keyClick(a, Qt::Key_Tab);
    QCOMPARE(w_->document().views().column_repeat_count[1], 1);
    QCOMPARE(a->text_value(), QStringLiteral("1"));
    QCOMPARE(status(), before);
    QTRY_COMPARE(QApplication::focusWidget() == w_->config_header().repeat_spinbox(2) ||
                     QApplication::focusWidget() == w_->config_header().repeat_spinbox(2)->line_edit(),
                 true);
    QCOMPARE(w_->config_header().repeat_spinbox(2)->line_edit()->selectedText(), QStringLiteral("1"));

    auto* last = w_->config_header().delay_spinbox(10);
    last->setFocus();
    last->set_text_value(QStringLiteral("60"));
    QTest::keyClick(last, Qt::Key_Tab);
    QCOMPARE(w_->document().views().column_delays[10], 60.0);
    QCOMPARE(status(), QStringLiteral("J열 대기시간: 60.0초"));
    QTest::qWait(20);
    QVERIFY(last->hasFocus());

    auto* first = w_->config_header().event_combo(1);
    first->setFocus();
    first->setCurrentIndex(first->findText(QStringLiteral("Enter")));
    QTest::keyClick(first, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(w_->document().views().column_events[1], std::string("Enter"));
    QCOMPARE(status(), QStringLiteral("A열 이벤트: Enter"));
    QTest::qWait(20);
    QVERIFY(first->hasFocus());

    auto* delay = w_->config_header().delay_spinbox(3);
    delay->setFocus();
    delay->set_text_value(QStringLiteral("60.01"));
    w_->config_header().coord_entry(4)->setFocus();  // focus loss commits
    QCOMPARE(w_->document().views().column_delays[3], 1.0);
    QCOMPARE(delay->text_value(), QStringLiteral("1.0"));
  }

  void clearing_coordinates_and_events() {
    w_->document().views().column_coordinates[2] = "100,200";
    w_->document().views().column_events[2] = "클릭";
    w_->document().views().column_delays[2] = 0.3;
    w_->_setup_config_headers();
    w_->config_header().coord_entry(2)->setText(QStringLiteral("X:100, Y:200"));
    w_->config_header().coord_entry(2)->setFocus();
    QTest::keyClick(w_->config_header().coord_entry(2), Qt::Key_Backspace);
    QVERIFY(w_->config_header().coord_entry(2)->text().isEmpty());
    QCOMPARE(w_->document().views().column_coordinates[2], std::string());
    QCOMPARE(status(), QStringLiteral("B열 좌표 초기화됨"));

    w_->document().views().column_coordinates[2] = "5,5";
    dialogs_->yes_no_answers = {false};
    QTest::mouseClick(w_->widgets().clear_coordinates_button, Qt::LeftButton);
    QCOMPARE(last_box().title, QStringLiteral("확인"));
    QCOMPARE(w_->document().views().column_events[2], std::string("클릭"));
    dialogs_->yes_no_answers = {true};
    QTest::mouseClick(w_->widgets().clear_coordinates_button, Qt::LeftButton);
    QCOMPARE(w_->document().views().column_events[2], std::string());
    QCOMPARE(w_->document().views().column_coordinates[2], std::string());
    QCOMPARE(w_->document().views().column_delays[2], 0.3);
    QCOMPARE(w_->config_header().event_combo(2)->currentText(), QString());
    QCOMPARE(status(), QStringLiteral("이벤트 설정이 초기화되었습니다."));
  }

  void right_or_ctrl_click_in_a_cell_opens_the_column_menu() {
    std::vector<int> opened;
    // The menu's first entry names the column ("D열 앞에 열 추가").
    w_->menu_hook = [&](QMenu* menu) {
      const QString first = menu->actions().first()->text();
      opened.push_back(first.at(0).unicode() - 'A' + 1);
    };
    QTest::mouseClick(w_->config_header().delay_spinbox(4)->line_edit(), Qt::RightButton);
    QTest::mouseClick(w_->config_header().coord_entry(2), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseClick(w_->config_header().column_container(5)->findChildren<QWidget*>().first(), Qt::RightButton);
    QTest::mouseClick(w_->config_header().repeat_button(6), Qt::RightButton);
    QCOMPARE(opened, (std::vector<int>{4, 2, 5, 6}));
    QVERIFY2(!w_->capture().active(), "a Ctrl+click does not arm a capture");
  }

  // Arming press not captured; the next press is, into entry and record; the
  // status and the looks follow.
  void capture_writes_both_forms() {
    input_->set_cursor_pos_reading(zendri::platform::ScreenPoint{-1200, 300});
    input_->set_physical_down(vk::LBUTTON, true);  // the arming press, still down
    QTest::mousePress(w_->config_header().coord_entry(2), Qt::LeftButton);
    QVERIFY(w_->capture().armed_for(2));
    QCOMPARE(status(), QStringLiteral("좌표 입력 모드: B열 - 원하는 위치를 왼쪽/오른쪽 클릭하세요 - 클릭 없이 잡으려면 ` 키 (ESC로 취소)"));
    QTest::qWait(60);
    QCOMPARE(pixel(w_->config_header().coord_entry(2), QPoint(6, 6)), zendri::ui::theme_color(Theme::CAPTURE_BG));
    QVERIFY(w_->capture().armed_for(2));  // still held: nothing captured
    input_->set_physical_down(vk::LBUTTON, false);
    QTRY_VERIFY(!w_->capture().waiting_for_release);
    input_->set_physical_down(vk::RBUTTON, true);
    QTRY_VERIFY(!w_->capture().active());
    input_->set_physical_down(vk::RBUTTON, false);
    QCOMPARE(w_->config_header().coord_entry(2)->text(), QStringLiteral("X:-1200, Y:300"));
    QCOMPARE(w_->document().views().column_coordinates[2], std::string("-1200,300"));
    QCOMPARE(status(), QStringLiteral("좌표 입력 완료: B열 = (x:-1200, y:300)"));
    QVERIFY(!w_->capture_polling());
    QTest::qWait(30);
    QCOMPARE(pixel(w_->config_header().coord_entry(2), QPoint(6, 6)), zendri::ui::theme_color(Theme::WHITE));

    // The start coordinate.
    input_->set_cursor_pos_reading(zendri::platform::ScreenPoint{7, 8});
    QTest::mousePress(w_->widgets().start_coord_entry, Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("첫 시작 좌표 입력 모드 - 원하는 위치를 왼쪽/오른쪽 클릭하세요 - 클릭 없이 잡으려면 ` 키 (ESC로 취소)"));
    QTest::qWait(80);  // past the polls that still belong to the arming press
    input_->set_physical_down(vk::LBUTTON, true);
    QTRY_VERIFY(!w_->capture().active());
    input_->set_physical_down(vk::LBUTTON, false);
    QCOMPARE(w_->document().start_coordinate(), std::string("7,8"));
    QCOMPARE(w_->widgets().start_coord_entry->text(), QStringLiteral("X:7, Y:8"));
    QCOMPARE(status(), QStringLiteral("첫 시작 좌표 설정 완료: (X:7, Y:8)"));
  }

  void capture_cancel_and_moves() {
    w_->document().views().column_coordinates[2] = "100,200";
    w_->document().views().column_modes[4] = "input";
    w_->_setup_config_headers();
    // Input mode: nothing at all.
    const QString before = status();
    QTest::mousePress(w_->config_header().column_container(4), Qt::LeftButton,
                      {}, w_->config_header().coord_entry(4)->mapTo(w_->config_header().column_container(4), QPoint(5, 5)));
    w_->on_coord_entry_click(4, w_->config_header().coord_entry(4));
    QVERIFY(!w_->capture().active());
    QCOMPARE(status(), before);
    // B armed, then C: B keeps its coordinate.
    QTest::mousePress(w_->config_header().coord_entry(2), Qt::LeftButton);
    QCOMPARE(w_->config_header().coord_entry(2)->text(), QStringLiteral("X:100, Y:200"));  // shown text left alone
    w_->config_header().coord_entry(2)->clear();
    QTest::mousePress(w_->config_header().coord_entry(2), Qt::LeftButton);
    QCOMPARE(w_->config_header().coord_entry(2)->text(), QStringLiteral("X:100, Y:200"));  // empty: stored, display form
    QTest::mousePress(w_->config_header().coord_entry(3), Qt::LeftButton);
    QVERIFY(w_->capture().armed_for(3));
    QCOMPARE(w_->document().views().column_coordinates[2], std::string("100,200"));
    // Back to B, type over it, ESC: restored, status, no ESC effect beyond that.
    QTest::mousePress(w_->config_header().coord_entry(2), Qt::LeftButton);
    w_->config_header().coord_entry(2)->setText(QStringLiteral("junk"));
    QTest::keyClick(w_->config_header().coord_entry(2), Qt::Key_Escape);
    QVERIFY(!w_->capture().active());
    QCOMPARE(w_->config_header().coord_entry(2)->text(), QStringLiteral("X:100, Y:200"));
    QCOMPARE(w_->document().views().column_coordinates[2], std::string("100,200"));
    QCOMPARE(status(), QStringLiteral("좌표 입력 모드가 취소되었습니다. B열 좌표는 그대로입니다."));
    QVERIFY(!w_->capture_polling());
    // A column without a coordinate: only the first sentence.
    QTest::mousePress(w_->config_header().coord_entry(3), Qt::LeftButton);
    QTest::keyClick(w_->config_header().coord_entry(3), Qt::Key_Escape);
    QCOMPARE(status(), QStringLiteral("좌표 입력 모드가 취소되었습니다."));
    QVERIFY(w_->config_header().coord_entry(3)->text().isEmpty());
    // Mode toggle: the coordinate goes for good.
    QTest::mouseClick(w_->config_header().mode_button(2), Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("B열: 입력 모드로 변경"));
    QCOMPARE(w_->document().views().column_coordinates[2], std::string());
    QVERIFY(!w_->config_header().coord_entry(2)->isEnabled());
    QTest::mouseClick(w_->config_header().mode_button(2), Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("B열: 좌표 모드로 변경"));
    QVERIFY(w_->config_header().coord_entry(2)->isEnabled());
    QVERIFY(w_->config_header().coord_entry(2)->text().isEmpty());
  }

  // While a capture waits its entry has the focus, yet no text cursor shows,
  // in either phase of the blink.
  void capture_never_shows_a_text_cursor() {
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    // The arming press held: the window stays where it is until it ends.
    input_->set_physical_down(vk::LBUTTON, true);
    for (QLineEdit* entry : {w_->config_header().coord_entry(1), w_->widgets().start_coord_entry}) {
      QTest::mousePress(entry, Qt::LeftButton);
      QVERIFY(w_->capture().active());
      QVERIFY(entry->hasFocus());
      for (int i = 0; i < 4; ++i) {
        const QImage image = entry->grab().toImage();
        const QRect inside = image.rect().adjusted(2, 2, -2, -2);  // within the outline
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
          for (int x = inside.left(); x <= inside.right(); ++x) {
            QVERIFY2(qGray(image.pixel(x, y)) > 150, qPrintable(QStringLiteral("dark pixel at %1,%2").arg(x).arg(y)));
          }
        }
        QTest::qWait(300);
      }
      QTest::keyClick(entry, Qt::Key_Escape);
      QVERIFY(!w_->capture().active());
    }
    input_->set_physical_down(vk::LBUTTON, false);
  }

  // Every legal value shows whole in a column of the default width: the same
  // picture with the text cursor at the start of the text as at its end.
  void every_legal_value_fits_its_box() {
    QTest::qWait(100);  // the header's widths settle
    const auto whole = [](QLineEdit* edit, const QString& text) {
      edit->setText(text);
      edit->setCursorPosition(0);
      const QImage start = edit->grab().toImage();
      edit->end(false);
      const QImage end = edit->grab().toImage();
      return start == end;
    };
    for (const QString& text : {QStringLiteral("X:-32768, Y:-32768"), QStringLiteral("X:1550, Y:950"),
                                QStringLiteral("X:3839, Y:2159"), QStringLiteral("-32768,-32768")}) {
      QVERIFY2(whole(w_->config_header().coord_entry(1), text), qPrintable(text));
      QVERIFY2(whole(w_->widgets().start_coord_entry, text), qPrintable(text));
    }
    for (const QString& text : {QStringLiteral("9999"), QStringLiteral("1")}) {
      QVERIFY2(whole(w_->config_header().repeat_spinbox(2)->line_edit(), text), qPrintable(text));
    }
    for (const QString& text : {QStringLiteral("60.0"), QStringLiteral("0.25"), QStringLiteral("12.345")}) {
      QVERIFY2(whole(w_->config_header().delay_spinbox(3)->line_edit(), text), qPrintable(text));
    }
    // A bound position: the chain mark at the entry's end covers no digit.
    w_->document().column_configs()[1].window = zendri::common::WindowBinding{"form.exe", "Form", "입력", 5, 5};
    w_->config_header().show_window_binding(1);
    QVERIFY(zendri::ui::window_mark_of(w_->config_header().coord_entry(1)) != nullptr);
    for (const QString& text : {QStringLiteral("X:1550, Y:950"), QStringLiteral("X:3839, Y:2159"),
                                QStringLiteral("X:-1920, Y:-1080")}) {
      QVERIFY2(whole(w_->config_header().coord_entry(1), text), qPrintable(QStringLiteral("bound ") + text));
    }
    w_->document().column_configs()[1].window.reset();
    w_->config_header().show_window_binding(1);
    // The check itself sees a value that cannot show whole.
    QVERIFY(!whole(w_->config_header().coord_entry(1), QStringLiteral("X:-2147483648, Y:-2147483648")));
    // After a capture and after a cancel the entry shows the start of its text.
    w_->document().views().column_coordinates[4] = "-2147483648,-2147483648";
    QTest::mousePress(w_->config_header().coord_entry(4), Qt::LeftButton);
    QCOMPARE(w_->config_header().coord_entry(4)->cursorPosition(), 0);
    w_->cancel_coord_input_mode();
    QCOMPARE(w_->config_header().coord_entry(4)->text(), QStringLiteral("X:-2147483648, Y:-2147483648"));
    QCOMPARE(w_->config_header().coord_entry(4)->cursorPosition(), 0);
  }

  // Every control of the header and of the start action says what it does, and
  // an empty coordinate entry says how it is filled.
  void every_header_control_says_what_it_does() {
    auto& header = w_->config_header();
    const std::pair<const char*, QWidget*> controls[] = {
        {"mode", header.mode_button(1)},         {"coordinate", header.coord_entry(1)},
        {"repeat", header.repeat_button(1)},     {"repeat count", header.repeat_spinbox(1)},
        {"increment", header.increment_button(1)}, {"delay", header.delay_spinbox(1)},
        {"start coordinate", w_->widgets().start_coord_entry}, {"start event", w_->widgets().start_event_combo},
        {"screen wait", w_->widgets().screen_wait_spin},
    };
    for (const auto& [name, widget] : controls) {
      QVERIFY2(widget != nullptr, name);
      QVERIFY2(!widget->toolTip().isEmpty(), name);
    }
    QVERIFY(w_->widgets().screen_wait_spin->toolTip().contains(QStringLiteral("모든 열")));
    QVERIFY(!header.coord_entry(1)->placeholderText().isEmpty());
    QVERIFY(!w_->widgets().start_coord_entry->placeholderText().isEmpty());
    // The mode's tooltip follows the mode, the entry's placeholder too.
    const QString coord_tip = header.mode_button(1)->toolTip();
    QTest::mouseClick(header.mode_button(1), Qt::LeftButton);
    QVERIFY(header.mode_button(1)->toolTip() != coord_tip);
    QCOMPARE(header.coord_entry(1)->placeholderText(), QStringLiteral("입력 모드"));
    w_->sheet_editor().undo();
    QCOMPARE(header.mode_button(1)->toolTip(), coord_tip);
    // A bound entry's tooltip names the window and that the unbinding is undone
    // by Ctrl+Z; unbound again, the entry's own tooltip is back.
    const QString plain_tip = header.coord_entry(1)->toolTip();
    w_->document().column_configs()[1].coordinates = "10,20";
    w_->document().column_configs()[1].window = zendri::common::WindowBinding{"form.exe", "Form", "입력", 5, 5};
    header.show_window_binding(1);
    QVERIFY(header.coord_entry(1)->toolTip().contains(QStringLiteral("Ctrl+Z")));
    zendri::ui::window_mark_of(header.coord_entry(1))->trigger();
    QVERIFY(status().contains(QStringLiteral("Ctrl+Z로 되돌릴 수 있습니다")));
    QCOMPARE(header.coord_entry(1)->toolTip(), plain_tip);
    w_->sheet_editor().undo();
    QVERIFY(w_->document().column_configs().find(1)->window.has_value());
  }

  // A coordinate shows in one form, "X:x, Y:y", after a capture, an undo, a
  // rebuild of the header (which every load does) alike.
  void a_coordinate_shows_in_one_form_everywhere() {
    QLineEdit* entry = w_->config_header().coord_entry(2);
    w_->on_coord_entry_click(2, entry);
    w_->set_coord_from_click(900, 557);
    QCOMPARE(entry->text(), QStringLiteral("X:900, Y:557"));
    w_->on_coord_entry_click(2, entry);
    w_->set_coord_from_click(40, 50);
    w_->sheet_editor().undo();
    QCOMPARE(entry->text(), QStringLiteral("X:900, Y:557"));
    w_->sheet_editor().redo();
    QCOMPARE(entry->text(), QStringLiteral("X:40, Y:50"));
    w_->_setup_config_headers();
    QCOMPARE(w_->config_header().coord_entry(2)->text(), QStringLiteral("X:40, Y:50"));
    // A text that is no coordinate shows as it is.
    w_->document().column_configs()[3].coordinates = "abc";
    w_->_setup_config_headers();
    QCOMPARE(w_->config_header().coord_entry(3)->text(), QStringLiteral("abc"));
  }

  // A spin box commits whenever it loses the focus, but reports in the status
  // bar only when the focus stays in the window: a dialog or another program
  // taking it must not overwrite what the status bar says.
  void focus_lost_to_another_window_commits_without_a_status() {
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    auto* delay = w_->config_header().delay_spinbox(5);
    delay->setFocus();
    QTRY_VERIFY(delay->hasFocus());
    delay->set_text_value(QStringLiteral("2.5"));
    w_->update_status(QStringLiteral("⚠️ 자동화 중단됨 - 3행 완료"));
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(w_->document().views().column_delays[5], 2.5);
    QCOMPARE(status(), QStringLiteral("⚠️ 자동화 중단됨 - 3행 완료"));
    other.close();

    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    auto* count = w_->config_header().repeat_spinbox(5);
    count->setFocus();
    QTRY_VERIFY(count->hasFocus());
    count->set_text_value(QStringLiteral("3"));
    w_->config_header().delay_spinbox(6)->setFocus();  // within the window
    QCOMPARE(w_->document().views().column_repeat_count[5], 3);
    QCOMPARE(status(), QStringLiteral("E열 반복 횟수: 3회"));
  }

  // Tab and Shift+Tab scroll the grid, and with it the header, until the column
  // that takes the focus is in view.
  void tab_brings_the_focused_column_into_view() {
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    QTest::qWait(100);
    const auto in_view = [this](int column) {
      QWidget* cell = w_->config_header().column_container(column);
      const QRect shown(cell->mapTo(w_->config_header().clipping_area(), QPoint(0, 0)), cell->size());
      const int left = w_->grid()->columnViewportPosition(column - 1);
      return left >= 0 && left + w_->grid()->columnWidth(column - 1) <= w_->grid()->viewport()->width() &&
             w_->config_header().clipping_area()->rect().contains(shown);
    };
    QVERIFY(in_view(1));
    QVERIFY(!in_view(10));
    w_->config_header().event_combo(8)->setFocus();
    QTest::keyClick(w_->config_header().event_combo(8), Qt::Key_Tab);
    QTRY_VERIFY(w_->config_header().event_combo(9)->hasFocus());
    QTest::keyClick(w_->config_header().event_combo(9), Qt::Key_Tab);
    QTRY_VERIFY(w_->config_header().event_combo(10)->hasFocus());
    QTRY_VERIFY(in_view(10));
    QVERIFY(!in_view(1));

    w_->config_header().delay_spinbox(2)->setFocus();  // out of view now
    QTest::keyClick(w_->config_header().delay_spinbox(2), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(w_->config_header().delay_spinbox(1)->hasFocus());
    QTRY_VERIFY(in_view(1));
    QCOMPARE(w_->grid()->horizontalScrollBar()->value(), 0);
  }

  // Over the header the wheel scrolls (the grid sideways, the header with it);
  // a box changes by the wheel only once it has the focus.
  void wheel_over_the_header_scrolls_unless_a_box_has_the_focus() {
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    QTest::qWait(100);
    // As the window system delivers it: to the widget under the pointer, which
    // may take the focus by it, then on to its parents.
    const auto wheel = [](QWidget* target, int delta) {
      const QPointF pos(target->width() / 2.0, target->height() / 2.0);
      QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QSpontaneKeyEvent::setSpontaneous(&event);
      qApp->notify(target, &event);
    };
    QScrollBar* bar = w_->grid()->horizontalScrollBar();
    const QString before = status();
    QCOMPARE(bar->value(), 0);
    for (QWidget* over : std::initializer_list<QWidget*>{
             w_->config_header().event_combo(2), w_->config_header().delay_spinbox(3)->line_edit(), w_->config_header().repeat_spinbox(4),
             w_->config_header().coord_entry(2), w_->config_header().mode_button(3), w_->config_header().column_container(4),
             w_->config_header().index_strip()->findChildren<QLabel*>().value(0)}) {
      bar->setValue(0);
      QTRY_COMPARE(w_->config_header().strip()->x(), 0);
      wheel(over, -120);
      QVERIFY2(bar->value() > 0, qPrintable(over->metaObject()->className()));
      QTRY_COMPARE(-w_->config_header().strip()->x(), bar->value());
    }
    int offset = bar->value();
    QCOMPARE(w_->config_header().event_combo(2)->currentIndex(), 0);
    QCOMPARE(w_->config_header().delay_spinbox(3)->text_value(), QStringLiteral("1.0"));
    QCOMPARE(w_->config_header().repeat_spinbox(4)->text_value(), QStringLiteral("1"));
    QVERIFY(!w_->config_header().delay_spinbox(3)->hasFocus() && !w_->config_header().event_combo(2)->hasFocus());
    QCOMPARE(w_->document().views().column_events[2], std::string());
    QCOMPARE(status(), before);
    wheel(w_->config_header().event_combo(2), 120);
    QVERIFY(bar->value() < offset);  // the other way

    // With the focus the box takes the wheel and the grid stays.
    w_->config_header().delay_spinbox(3)->setFocus();
    offset = bar->value();
    wheel(w_->config_header().delay_spinbox(3)->line_edit(), 120);
    QCOMPARE(w_->config_header().delay_spinbox(3)->text_value(), QStringLiteral("1.1"));
    w_->config_header().event_combo(2)->setFocus();
    wheel(w_->config_header().event_combo(2), -120);
    QCOMPARE(w_->config_header().event_combo(2)->currentIndex(), 1);
    QCOMPARE(bar->value(), offset);
  }

  void launch_refusals() {
    // Nothing planned.
    w_->document().views().column_events[1] = "클릭";  // coordinate mode without a coordinate
    w_->_setup_config_headers();
    QTest::mouseClick(w_->run_control().execute_button(), Qt::LeftButton);
    QCOMPARE(last_box().title, QStringLiteral("경고"));
    QCOMPARE(last_box().text, QStringLiteral("이벤트가 설정된 열이 없습니다."));
    QVERIFY(w_->run_log().text_box()->toPlainText().contains(QStringLiteral("자동화 시작")));

    // Strict sync: C's bad delay; A and B taken over, D not.
    w_->config_header().delay_spinbox(1)->set_text_value(QStringLiteral("0.5"));
    w_->config_header().delay_spinbox(3)->set_text_value(QStringLiteral("abc"));
    w_->config_header().delay_spinbox(4)->set_text_value(QStringLiteral("2"));
    w_->execute_automation();
    QCOMPARE(last_box().title, QStringLiteral("입력 오류"));
    QCOMPARE(last_box().text, QStringLiteral("C열 대기시간은 0~60초 사이여야 합니다: abc"));
    QCOMPARE(w_->document().views().column_delays[1], 0.5);
    QCOMPARE(w_->document().views().column_delays[4], 1.0);
    w_->config_header().delay_spinbox(3)->set_text_value(QStringLiteral("1"));

    // Coordinate text that does not parse: logged, left out.
    w_->config_header().coord_entry(1)->setText(QStringLiteral("abc"));
    w_->execute_automation();
    QVERIFY(w_->run_log().text_box()->toPlainText().contains(QStringLiteral("A열 좌표 형식 오류: abc")));

    // Row mode with an empty sheet.
    w_->config_header().coord_entry(1)->setText(QStringLiteral("X:1, Y:2"));
    w_->config_header().event_combo(1)->setCurrentIndex(1);  // (셀)복사/붙여넣기
    w_->execute_automation();
    QCOMPARE(last_box().text, QStringLiteral("시트에 입력된 데이터가 없습니다.\n비고 행 아래 1행부터 데이터를 입력하세요."));
    QVERIFY(!w_->automation_running());
  }

  // A one-shot run: question, running state, ESC stops it, "중단됨" box, buttons back.
  void launch_runs_on_a_worker_and_escape_stops_it() {
    w_->document().views().column_modes[2] = "input";
    w_->document().views().column_events[2] = "Enter";
    w_->_setup_config_headers();
    dialogs_->yes_no_answers = {false};
    w_->execute_automation();
    QCOMPARE(last_box().title, QStringLiteral("확인"));
    QCOMPARE(last_box().text, QStringLiteral("행 데이터를 사용하는 이벤트가 없어 설정된 이벤트를 1회만 실행합니다.\n"
                                             "설정된 열: B(Enter)\n\n3초 후 시작됩니다.\n\n"
                                             "💡 실행 중 ESC 키를 누르면 중단할 수 있습니다."));
    QVERIFY(!w_->automation_running());

    dialogs_->yes_no_answers = {true};
    w_->execute_automation();
    QVERIFY(w_->automation_running());
    QVERIFY(!w_->run_control().execute_button()->isEnabled());
    QVERIFY(w_->run_control().stop_button()->isEnabled());
    w_->execute_automation();  // a second start is refused
    QCOMPARE(last_box().text, QStringLiteral("이미 자동화가 실행 중입니다."));
    QTest::qWait(200);
    QTest::keyClick(w_->config_header().delay_spinbox(1), Qt::Key_Escape);
    QCOMPARE(status(), QStringLiteral("⚠️ ESC 키 감지 - 즉시 중단 중..."));
    QTRY_VERIFY_WITH_TIMEOUT(!w_->automation_running(), 3000);
    bool stopped_box = false;
    for (const auto& box : dialogs_->shown) stopped_box |= box.title == QStringLiteral("중단됨");
    QVERIFY(stopped_box);
    QVERIFY(input_->keys_down().empty());
    QVERIFY(w_->run_controller().wait_for_worker(std::chrono::milliseconds(2000)));
    // Escape with nothing going on changes nothing.
    const QString before = status();
    QTest::keyClick(w_->config_header().delay_spinbox(1), Qt::Key_Escape);
    QCOMPARE(status(), before);
  }
};

QTEST_MAIN(TestConfigHeader)
#include "tst_config_header.moc"
