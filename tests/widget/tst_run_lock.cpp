// The run lock over the window's own commands: while a run types, no button,
// menu, drag or double click of the window opens a box or changes the sheet, and
// only the stop and pause buttons take a click; a box or menu left open from a
// pause is cancelled when the run goes on; the run's own end box still takes
// its Enter. Driven through the real window with a recording input backend.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/platform/fake_input.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/position_preview.hpp"
#include "app/ui/run_launcher.hpp"
#include "support/temp_folder.hpp"

using zendri::platform::FakeInput;
using zendri::ui::RunState;
using zendri::ui::ScriptedDialogs;
using zendri::ui::SpreadsheetApp;
using zendri::ui::WindowOptions;

namespace {

// The visible top-level windows now.
int visible_windows() {
  int n = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) n += top->isVisible() ? 1 : 0;
  return n;
}

QPoint row_point(const zendri::ui::SheetHeader* header, int section) {
  return {header->width() / 2, header->sectionViewportPosition(section) + header->sectionSize(section) / 2};
}

}  // namespace

class TestRunLock : public QObject {
  Q_OBJECT

  std::unique_ptr<zendri::testing::TempFolder> folder_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> w_;
  int menus_ = 0;

  // `scripted` false: the real boxes and dialogs (QtDialogs).
  void open_window(bool scripted) {
    folder_ = std::make_unique<zendri::testing::TempFolder>();
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    if (scripted) options.dialogs = dialogs_;
    options.data_dir = folder_->path();
    options.make_backend = [] { return std::make_unique<FakeInput>(); };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  // Column A pastes its cell at (10, 20) and waits `delay` seconds: a run that
  // lasts while the test clicks.
  void set_up_rows(int rows, double delay) {
    w_->document().column_configs()[1] = {"10,20", "(셀)복사/붙여넣기", delay, false, false, 1, "coord"};
    w_->_setup_config_headers();
    for (int r = 1; r <= rows; ++r) w_->grid()->set_cell_text(r, 0, "r" + std::to_string(r));
  }
  // The start question answered yes: scripted, or the real box's "예" clicked.
  void start_run() {
    dialogs_->yes_no_answers = {true};
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      }
    });
    answer.start(50);
    w_->execute_automation();
    answer.stop();
    QVERIFY(w_->run_controller().locks_edits());
  }
  void pause_by_button() {
    QPushButton* pause = w_->run_control().pause_button();
    QTest::mouseClick(pause, Qt::LeftButton);
    QElapsedTimer waited;
    waited.start();
    while (!w_->engine()->paused() && waited.elapsed() < 8000) {
      QTest::qWait(50);
      // A run's start clears a pause asked before its worker began: asked again.
      if (!w_->engine()->pause_requested() && waited.elapsed() > 500) QTest::mouseClick(pause, Qt::LeftButton);
    }
    QVERIFY(w_->engine()->paused());
    QTRY_COMPARE(w_->run_controller().state(), RunState::paused);
  }

 private slots:
  void cleanup() {
    if (w_ && w_->automation_running()) {
      w_->_request_automation_stop();
      QVERIFY(w_->run_controller().wait_for_worker(std::chrono::milliseconds(3000)));
    }
    w_.reset();
    folder_.reset();
  }

  // Every way into a command while the run types does nothing: no box, no
  // change of the sheet, its shape, its history or the profile store, no menu,
  // no new window. A button the lock was never told of takes no click either.
  // The stop and pause buttons do; paused, the same clicks work again.
  void the_running_window_takes_no_command() {
    open_window(true);
    w_->menu_hook = [this](QMenu*) { ++menus_; };
    set_up_rows(30, 1.5);
    w_->profile_card().profile_name_entry()->setText(QStringLiteral("기존"));
    dialogs_->yes_no_answers = {true};
    w_->save_profile();
    w_->refresh_profile_list();
    QFile store(QString::fromStdString(w_->profiles_file().string()));
    QVERIFY(store.open(QIODevice::ReadOnly));
    const QByteArray store_before = store.readAll();
    store.close();
    int extra_clicks = 0;
    auto* extra = new QPushButton(QStringLiteral("새 명령"), w_->widgets().right_side);
    extra->show();
    connect(extra, &QPushButton::clicked, this, [&] { ++extra_clicks; });
    w_->grid()->select_row(3);

    start_run();
    const auto sheet = w_->grid()->get_sheet_data();
    const int rows = w_->grid()->row_count();
    const int columns = w_->grid()->column_count();
    const auto steps = w_->sheet_editor().history().count();
    const auto current = w_->grid()->current_cell();
    const int windows = visible_windows();
    const std::size_t boxes = dialogs_->shown.size();
    dialogs_->integer_answers = {5, 5};
    dialogs_->yes_no_answers = {true, true, true};
    dialogs_->file_answers = {QString::fromStdString((folder_->path() / "x.json").string())};

    zendri::ui::SheetGrid* grid = w_->grid();
    auto* row_index = grid->row_index();
    auto* column_header = grid->column_header();
    auto* list = w_->profile_card().profile_listbox();
    const auto click = [](QWidget* widget) { return [widget] { QTest::mouseClick(widget, Qt::LeftButton); }; };
    const std::vector<std::pair<const char*, std::function<void()>>> attempts = {
        {"시트 초기화", click(w_->widgets().clear_all_button)},
        {"이벤트 초기화", click(w_->widgets().clear_coordinates_button)},
        {"열 추가", click(w_->widgets().add_column_button)},
        {"행 추가", click(w_->widgets().add_rows_button)},
        {"가운데 정렬", click(w_->widgets().alignment_buttons.at(1))},
        {"위치 보기", click(w_->widgets().preview_button)},
        {"저장", click(w_->profile_card().save_button())},
        {"삭제", click(w_->profile_card().delete_button())},
        {"내보내기", click(w_->profile_card().export_button())},
        {"가져오기", click(w_->profile_card().import_button())},
        {"파일 열기", click(w_->findChild<QPushButton*>(QStringLiteral("open_file_button")))},
        {"라이선스", click(w_->widgets().license_link)},
        {"목록 두 번 누름",
         [list] {
           QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
         }},
        {"행 메뉴", [row_index] { QTest::mouseClick(row_index->viewport(), Qt::RightButton, {}, row_point(row_index, 2)); }},
        {"열 메뉴",
         [column_header] {
           QTest::mouseClick(column_header->viewport(), Qt::RightButton, {},
                             {column_header->sectionViewportPosition(1) + 10, column_header->height() / 2});
         }},
        {"행 끌기",
         [row_index] {
           QTest::mousePress(row_index->viewport(), Qt::LeftButton, {}, row_point(row_index, 3));
           QTest::mouseMove(row_index->viewport(), row_point(row_index, 5));
           QTest::mouseRelease(row_index->viewport(), Qt::LeftButton, {}, row_point(row_index, 6));
         }},
        {"열 너비 끌기",
         [column_header] {
           const int edge = column_header->sectionViewportPosition(0) + column_header->sectionSize(0) - 1;
           const int y = column_header->height() / 2;
           QTest::mousePress(column_header->viewport(), Qt::LeftButton, {}, {edge, y});
           QTest::mouseMove(column_header->viewport(), {edge + 60, y});
           QTest::mouseRelease(column_header->viewport(), Qt::LeftButton, {}, {edge + 60, y});
         }},
        {"셀 누름",
         [grid] {
           QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                             grid->visualRect(grid->sheet_model()->index(6, 2)).center());
         }},
        {"새 명령", click(extra)},
    };
    for (const auto& [name, attempt] : attempts) {
      attempt();
      QApplication::processEvents();
      QVERIFY2(dialogs_->shown.size() == boxes, name);
      QVERIFY2(grid->get_sheet_data() == sheet, name);
      QVERIFY2(grid->row_count() == rows && grid->column_count() == columns, name);
      QVERIFY2(w_->sheet_editor().history().count() == steps, name);
      QVERIFY2(grid->current_cell() == current, name);
      QVERIFY2(menus_ == 0, name);
      QVERIFY2(extra_clicks == 0, name);
      QVERIFY2(visible_windows() == windows, name);
      QVERIFY2(w_->position_preview().overlay() == nullptr || !w_->position_preview().overlay()->isVisible(), name);
      QVERIFY2(w_->run_controller().state() == RunState::running, name);
    }
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll(), store_before);
    store.close();
    QVERIFY(w_->status_text().contains(QStringLiteral("실행 중에는 Zendri 창을 조작할 수 없습니다")));

    // The pause button takes its click; paused, the window's commands work.
    pause_by_button();
    QTest::mouseClick(extra, Qt::LeftButton);
    QCOMPARE(extra_clicks, 1);
    QTest::mouseClick(w_->widgets().add_rows_button, Qt::LeftButton);
    QCOMPARE(int(dialogs_->shown.back().kind), int(ScriptedDialogs::Kind::Integer));
    QCOMPARE(grid->row_count(), rows + 5);
    QTest::mouseClick(row_index->viewport(), Qt::RightButton, {}, row_point(row_index, 2));
    QCOMPARE(menus_, 1);
    // And the stop button stops the run.
    QTest::qWait(400);  // a second toggle this soon would be the first one seen again
    QTest::mouseClick(w_->run_control().pause_button(), Qt::LeftButton);
    QTRY_COMPARE(w_->run_controller().state(), RunState::running);
    QTest::mouseClick(w_->run_control().stop_button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w_->run_controller().state(), RunState::idle, 5000);
  }

  // A box or menu opened in a pause and still open when the run goes on is
  // cancelled then: it takes none of the run's clicks and keys, and its command
  // does nothing (no rows added mid-run).
  void what_the_pause_left_open_is_cancelled_on_going_on_data() {
    QTest::addColumn<QString>("opened");
    QTest::newRow("행 추가 dialog") << "dialog";
    QTest::newRow("row menu") << "menu";
  }
  void what_the_pause_left_open_is_cancelled_on_going_on() {
    QFETCH(QString, opened);
    open_window(false);
    set_up_rows(30, 1.5);
    start_run();
    pause_by_button();
    const int rows = w_->grid()->row_count();
    bool was_open = false;
    bool closed_by_going_on = false;
    // Once it shows: the run goes on (as by the pause key in another program).
    QTimer::singleShot(300, this, [&] {
      QWidget* open = opened == "dialog" ? QApplication::activeModalWidget() : QApplication::activePopupWidget();
      was_open = open != nullptr && open->isVisible();
      w_->run_launcher().toggle_pause();
      QApplication::processEvents();
      closed_by_going_on = open != nullptr && !open->isVisible();
    });
    // Whatever happens, nothing stays open past 3 s.
    QTimer::singleShot(3000, this, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    });
    if (opened == "dialog") {
      QTest::mouseClick(w_->widgets().add_rows_button, Qt::LeftButton);  // returns once the dialog has closed
    } else {
      auto* row_index = w_->grid()->row_index();
      QTest::mouseClick(row_index->viewport(), Qt::RightButton, {}, row_point(row_index, 2));
    }
    QVERIFY(was_open);
    QVERIFY(closed_by_going_on);
    QCOMPARE(w_->run_controller().state(), RunState::running);
    QVERIFY(w_->run_controller().locks_edits());
    QCOMPARE(w_->grid()->row_count(), rows);
  }

  // The run's own end box shows while the run is ending: it is no window the lock
  // holds, and Enter closes it.
  void the_runs_end_box_takes_its_enter() {
    open_window(false);
    bool box_seen = false;
    bool closed_by_enter = false;
    const auto answer = [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return false;
      box_seen = true;
      QTest::keyClick(box, Qt::Key_Return);
      QApplication::processEvents();
      closed_by_enter = !box->isVisible();
      if (!closed_by_enter) box->done(0);  // refused: close it all the same, the test has failed
      return true;
    };
    set_up_rows(1, 0.0);
    start_run();
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [&] {
      if (answer()) poll->stop();
    });
    poll->start(50);
    QTRY_VERIFY_WITH_TIMEOUT(box_seen, 10000);
    QVERIFY(closed_by_enter);
    QTRY_COMPARE_WITH_TIMEOUT(w_->run_controller().state(), RunState::idle, 3000);
    delete poll;
  }
};

QTEST_MAIN(TestRunLock)
#include "tst_run_lock.moc"
