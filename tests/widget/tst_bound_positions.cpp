// Bound positions in the window, with the recording backend and its desktop: a
// capture by the capture key binds to the window under the point, the entry shows
// the chain mark naming it, the mark unbinds (undo binds again), the wait box is a
// setting of its own, and the preview marks every position where its window is now.
#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include "app/platform/fake_input.hpp"
#include "app/platform/fake_windows.hpp"
#include "app/ui/capture_bar.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/position_overlay.hpp"
#include "app/ui/window_mark.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/position_preview.hpp"

using namespace zendri;
using platform::FakeInput;
using ui::ScriptedDialogs;
using ui::SpreadsheetApp;
using ui::WindowOptions;
namespace vk = platform::vk;

class TestBoundPositions : public QObject {
  Q_OBJECT

  std::unique_ptr<SpreadsheetApp> w_;
  FakeInput* input_ = nullptr;
  platform::FakeWindows* desk_ = nullptr;
  platform::WindowHandle form_ = 0;

  QString status() const { return w_->widgets().status_label->text(); }
  bool logged(const std::string& line) const {
    const auto texts = input_->texts(true);
    return std::find(texts.begin(), texts.end(), line) != texts.end();
  }
  // A capture by the capture key (the default, `) with the pointer at (x, y).
  void capture_by_key(int x, int y) {
    input_->set_cursor_pos_reading(platform::ScreenPoint{x, y});
    input_->set_physical_down(vk::GRAVE, true);
    QTRY_VERIFY(!w_->capture().active());
    input_->set_physical_down(vk::GRAVE, false);
  }

 private slots:
  void init() {
    WindowOptions options;
    options.dialogs = std::make_shared<ScriptedDialogs>();
    options.make_backend = [this] {
      auto fake = std::make_unique<FakeInput>();
      input_ = fake.get();
      desk_ = &fake->enable_windows();
      platform::WindowInfo form;
      form.program = "form.exe";
      form.window_class = "Form";
      form.title = "입력";
      form.client = {600, 300, 400, 300};
      form_ = desk_->open(form);
      return fake;
    };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  void cleanup() { w_.reset(); }

  void the_capture_key_binds_and_the_mark_unbinds() {
    QLineEdit* entry = w_->config_header().coord_entry(1);
    w_->on_coord_entry_click(1, entry);
    QVERIFY(status().contains(QStringLiteral("` 키")));
    QVERIFY(logged("grab 0xC0"));
    capture_by_key(650, 340);
    QVERIFY(logged("ungrab 0xC0"));
    const auto& config = *w_->document().column_configs().find(1);
    QCOMPARE(config.coordinates, std::string("650,340"));
    QVERIFY(config.window.has_value());
    QCOMPARE(*config.window, (common::WindowBinding{"form.exe", "Form", "입력", 50, 40}));
    QCOMPARE(status(), QStringLiteral("좌표 입력 완료: A열 = (x:650, y:340) (` 키) - 창에 고정: 입력 (form.exe)"));
    QAction* mark = ui::window_mark_of(entry);
    QVERIFY(mark != nullptr);
    QVERIFY(mark->toolTip().contains(QStringLiteral("입력 (form.exe)")));
    QVERIFY(mark->toolTip().contains(QStringLiteral("(50, 40)")));
    // No mouse press went out: the capture only read the pointer.
    const auto texts = input_->texts(true);
    QVERIFY(std::none_of(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("mouse", 0) == 0; }));

    mark->trigger();
    QVERIFY(!w_->document().column_configs().find(1)->window.has_value());
    QCOMPARE(w_->document().column_configs().find(1)->coordinates, std::string("650,340"));
    QTRY_VERIFY(ui::window_mark_of(entry) == nullptr);
    w_->sheet_editor().undo();
    QVERIFY(w_->document().column_configs().find(1)->window.has_value());
    QVERIFY(ui::window_mark_of(w_->config_header().coord_entry(1)) != nullptr);

    // A position on the bare desktop is a plain one.
    w_->on_coord_entry_click(2, w_->config_header().coord_entry(2));
    capture_by_key(100, 900);
    QVERIFY(!w_->document().column_configs().find(2)->window.has_value());
    QVERIFY(ui::window_mark_of(w_->config_header().coord_entry(2)) == nullptr);
  }

  void the_start_coordinate_binds_and_unbinds() {
    w_->on_start_coord_click();
    capture_by_key(610, 310);
    QCOMPARE(w_->document().start_window(), (std::optional<common::WindowBinding>{{"form.exe", "Form", "입력", 10, 10}}));
    QAction* mark = ui::window_mark_of(w_->widgets().start_coord_entry);
    QVERIFY(mark != nullptr);
    mark->trigger();
    QVERIFY(!w_->document().start_window().has_value());
    QCOMPARE(w_->document().start_coordinate(), std::string("610,310"));
    QCOMPARE(status(), QStringLiteral("첫 시작 좌표의 창 고정을 풀었습니다. 이제 화면 좌표 그대로 씁니다. (Ctrl+Z로 되돌릴 수 있습니다)"));
  }

  void the_wait_is_a_setting_with_undo() {
    QDoubleSpinBox* wait = w_->widgets().window_wait_box;
    QCOMPARE(wait->value(), common::DEFAULT_WINDOW_WAIT_SECONDS);
    wait->setValue(12.5);
    QCOMPARE(w_->document().window_wait_seconds(), 12.5);
    w_->sheet_editor().undo();
    QCOMPARE(w_->document().window_wait_seconds(), common::DEFAULT_WINDOW_WAIT_SECONDS);
    QCOMPARE(wait->value(), common::DEFAULT_WINDOW_WAIT_SECONDS);
  }

  void the_preview_marks_positions_where_their_window_is_now() {
    auto& configs = w_->document().column_configs();
    configs[1].coordinates = "650,340";
    configs[1].event = "클릭";
    configs[1].window = common::WindowBinding{"form.exe", "Form", "입력", 50, 40};
    configs[2].coordinates = "5000,10";  // past the right edge of the only screen
    configs[2].event = "더블클릭";
    configs[3].coordinates = "30,40";
    configs[3].event = "우클릭";
    configs[3].window = common::WindowBinding{"gone.exe", "Gone", "", 1, 1};
    desk_->move(form_, 900, 500);
    w_->position_preview().toggle();
    ui::PositionOverlay* overlay = w_->position_preview().overlay();
    QVERIFY(overlay != nullptr && overlay->isVisible());
    QVERIFY(overlay->windowFlags() & Qt::WindowTransparentForInput);
    QVERIFY(overlay->windowFlags() & Qt::WindowStaysOnTopHint);
    const auto& markers = overlay->markers();
    QCOMPARE(markers.size(), size_t{2});
    QCOMPARE(markers[0].label, QStringLiteral("A 클릭"));
    QCOMPARE(markers[0].point, QPoint(950, 540));
    QVERIFY(markers[0].bound && !markers[0].missing);
    QCOMPARE(markers[1].label, QStringLiteral("C 우클릭 (창 없음)"));
    QCOMPARE(markers[1].point, QPoint(30, 40));
    QVERIFY(markers[1].missing);
    QCOMPARE(status(), QStringLiteral("위치 보기: 2개 표시 (다시 누르거나 ESC로 닫기) - 화면 밖: B (5000, 10)"));
    QVERIFY(w_->widgets().preview_button->isChecked());
    // Every marker leaves its spot clear (no pixel of the layer within
    // CLEAR_RADIUS of the point) and its label beside it; the ring shows around it.
    const QRegion shape = overlay->mask();
    for (const auto& m : markers) {
      const QPoint at = m.point - overlay->geometry().topLeft();
      for (int dy = -ui::PositionOverlay::CLEAR_RADIUS; dy <= ui::PositionOverlay::CLEAR_RADIUS; ++dy) {
        for (int dx = -ui::PositionOverlay::CLEAR_RADIUS; dx <= ui::PositionOverlay::CLEAR_RADIUS; ++dx) {
          QVERIFY2(!shape.contains(at + QPoint(dx, dy)), qPrintable(m.label));
        }
      }
      QVERIFY(shape.contains(at + QPoint(ui::PositionOverlay::CLEAR_RADIUS + 5, 0)));
      QVERIFY(!overlay->label_rect(m).intersects(QRect(at, QSize(1, 1)).adjusted(-6, -6, 6, 6)));
    }
    // Its way to close stays above every window: a bar with "닫기".
    ui::CaptureBar* close_bar = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* b = qobject_cast<ui::CaptureBar*>(top); b != nullptr && b->isVisible()) close_bar = b;
    }
    QVERIFY(close_bar != nullptr);
    QVERIFY(close_bar->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(close_bar->title(), QStringLiteral("위치 보기: 2개 표시"));
    QCOMPARE(close_bar->next(), QStringLiteral("화면 밖: B (5000, 10)"));
    QTest::mouseClick(close_bar->cancel_button(), Qt::LeftButton);
    QVERIFY(!overlay->isVisible());
    QVERIFY(!close_bar->isVisible());
    w_->position_preview().toggle();
    QVERIFY(overlay->isVisible() && close_bar->isVisible());
    // ESC, whichever program has the focus, closes it.
    input_->set_physical_down(vk::ESCAPE, true);
    QTRY_VERIFY(!overlay->isVisible());
    input_->set_physical_down(vk::ESCAPE, false);
    QVERIFY(!w_->widgets().preview_button->isChecked());
    QVERIFY(!close_bar->isVisible());
    // The button opens and closes it too.
    w_->widgets().preview_button->click();
    QVERIFY(overlay->isVisible());
    w_->widgets().preview_button->click();
    QVERIFY(!overlay->isVisible());
    // A tap too short to be seen down closes it as well; one from before it opened does not.
    input_->add_physical_press(vk::ESCAPE, 0.0, 0.0);
    w_->widgets().preview_button->click();
    QTest::qWait(300);
    QVERIFY(overlay->isVisible());
    input_->add_physical_press(vk::ESCAPE, 0.0, 0.0);
    QTRY_VERIFY(!overlay->isVisible());
  }
};

QTEST_MAIN(TestBoundPositions)
#include "tst_bound_positions.moc"
