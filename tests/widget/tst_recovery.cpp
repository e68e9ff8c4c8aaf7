// Work kept for a crash and offered back: the recovery file written after edits
// off the window's thread, the offer at the next start with the sheet, the marks
// and the row to check, declining, damaged files set aside, two windows at once,
// and a normal close that leaves nothing behind.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "app/automation/run_journal.hpp"
#include "app/platform/fake_input.hpp"
#include "app/editor/recovery_sessions.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_model.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/recovery_keeper.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/sheet_editor.hpp"
#include "support/temp_folder.hpp"

namespace fs = std::filesystem;
using zendri::automation::JournalMarks;
using zendri::automation::RowOutcome;
using zendri::automation::RowState;
using zendri::ui::RecoveryKeeper;
using zendri::ui::ScriptedDialogs;
using zendri::ui::SpreadsheetApp;
using zendri::ui::WindowOptions;

namespace {

std::vector<fs::path> folders_named(const fs::path& data, const std::string& prefix) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(data / "recovery", ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) == 0) out.push_back(it->path());
  }
  return out;
}

// What a Zendri that went down leaves: its folder with nobody holding the lock.
fs::path left_folder(const fs::path& data, const std::string& name = "session-1-1") {
  const fs::path folder = data / "recovery" / name;
  fs::create_directories(folder);
  return folder;
}

}  // namespace

class TestRecovery : public QObject {
  Q_OBJECT

  std::unique_ptr<zendri::testing::TempFolder> folder_;
  std::shared_ptr<ScriptedDialogs> dialogs_;

  std::unique_ptr<SpreadsheetApp> window() {
    WindowOptions options;
    options.dialogs = dialogs_;
    options.data_dir = folder_->path();
    options.show = false;
    return std::make_unique<SpreadsheetApp>(std::move(options));
  }
  const fs::path& data() const { return folder_->path(); }

 private slots:
  void init() {
    folder_ = std::make_unique<zendri::testing::TempFolder>();
    dialogs_ = std::make_shared<ScriptedDialogs>();
  }
  void cleanup() { folder_.reset(); }

  // The shared rows the autosave takes always hold what the grid holds, whatever
  // changed it since the last time, while the rows handed out before stay as
  // they were.
  void shared_rows_follow_every_change() {
    zendri::ui::SheetModel model(6, 4);
    const auto same = [&](const char* step) {
      const auto shared = model.shared_rows();
      QVERIFY2(shared.size() == model.rows().size(), step);
      for (size_t r = 0; r < shared.size(); ++r) {
        const std::vector<std::string> empty;
        const auto& held = shared[r] ? *shared[r] : empty;
        QVERIFY2(held == model.rows()[r], step);
      }
    };
    same("fresh");
    model.set_text(1, 0, "a");
    model.set_text(2, 3, "b");
    const auto before = model.shared_rows();
    model.set_text(1, 0, "a2");
    QCOMPARE((*before[1])[0], std::string("a"));  // copy-on-write: the old snapshot is untouched
    same("set_text");
    model.set_block(3, 1, 2, 2, {"w", "x", "y", "z"});
    same("set_block");
    model.insert_rows(2, 3);
    same("insert_rows");
    model.set_text(2, 0, "new");
    same("set_text after insert");
    (void)model.remove_rows(0, 2);
    same("remove_rows");
    model.insert_columns(1, 2);
    same("insert_columns");
    (void)model.remove_columns(0, 1);
    same("remove_columns");
    std::vector<int> order(static_cast<size_t>(model.row_count()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(order.size() - 1 - i);
    model.permute_rows(order);
    same("permute_rows");
    model.permute_columns({4, 3, 2, 1, 0});
    same("permute_columns");
    (void)model.exchange_all({{"x"}, {"y", "z"}}, 3, 2);
    same("exchange_all");
  }

  // A paste is written at once, a typed cell about 2 s later; the next start
  // offers both back with the profile name and the column setting, and a normal
  // close afterwards leaves no folder.
  void edits_come_back_after_a_crash() {
    auto w = window();
    RecoveryKeeper* keeper = zendri::ui::attach_recovery(*w, data());
    const fs::path own = keeper->session().folder();
    QVERIFY(fs::is_directory(own));
    w->profile_card().profile_name_entry()->setText(QStringLiteral("고객 명단"));
    w->document().column_configs()[2].event = "Tab";
    w->_setup_config_headers();
    QVERIFY(w->grid()->paste_text("김철수\t010-1234\n이영희\t그는 \"예\" \\ 함", 1, 0));
    keeper->wait_idle();
    QVERIFY(fs::exists(own / "work.zrec"));
    w->grid()->commit_edit(3, 0, QStringLiteral("박민수\n두 줄"));
    QTest::qWait(300);
    keeper->wait_idle();
    QVERIFY(zendri::editor::read_recovery_file(own / "work.zrec").record["sheet_data"].size() == 2);
    QTRY_VERIFY_WITH_TIMEOUT(zendri::editor::read_recovery_file(own / "work.zrec").record["sheet_data"].size() == 3, 4000);
    // The crash: the folder stays as it was; a new window takes it.
    fs::copy(own, left_folder(data()), fs::copy_options::recursive);
    w.reset();
    QVERIFY(!fs::exists(own));  // the normal close

    auto w2 = window();
    RecoveryKeeper* keeper2 = zendri::ui::attach_recovery(*w2, data());
    dialogs_->choice_answers = {0};
    keeper2->offer_at_start();
    QCOMPARE(dialogs_->shown.size(), size_t(1));
    QCOMPARE(dialogs_->shown[0].title, QStringLiteral("이전 작업 복구"));
    QVERIFY(dialogs_->shown[0].text.contains(QStringLiteral("데이터 3행, 프로파일 이름: 고객 명단")));
    QCOMPARE(dialogs_->choices, (std::vector<QString>{QStringLiteral("복구"), QStringLiteral("복구하지 않음")}));
    QCOMPARE(w2->grid()->cell_text(1, 0), std::string("김철수"));
    QCOMPARE(w2->grid()->cell_text(2, 1), std::string("그는 \"예\" \\ 함"));
    QCOMPARE(w2->grid()->cell_text(3, 0), std::string("박민수\n두 줄"));
    QCOMPARE(w2->document().column_configs()[2].event, std::string("Tab"));
    QCOMPARE(w2->profile_card().profile_name_entry()->text(), QStringLiteral("고객 명단"));
    // One undo step takes it back, by the key the grid takes (the focus is there
    // whichever control had it before).
    QCOMPARE(w2->focusWidget(), static_cast<QWidget*>(w2->grid()));
    QTest::keyClick(w2->grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w2->grid()->cell_text(1, 0), std::string());
    w2->sheet_editor().redo();
    keeper2->wait_idle();
    w2.reset();
    QVERIFY(folders_named(data(), "").empty());
  }

  // A run cut off in row 3 (display 2) after its A column: the marks come back,
  // row 3 is named for checking, and "이어서 실행" goes on from its B column.
  void a_cut_off_run_comes_back_with_the_row_to_check() {
    {
      auto w = window();
      QVERIFY(w->grid()->paste_text("a\tb\nc\td\ne\tf", 1, 0));
      zendri::editor::RecoverySnapshot snapshot{w->document().snapshot(), w->grid()->sheet_model()->shared_rows(), "",
                                                zendri::editor::unix_now()};
      const fs::path folder = left_folder(data());
      zendri::editor::write_recovery_file(folder / "work.zrec", snapshot);
      zendri::automation::RunJournal journal(folder / "run.journal");
      JournalMarks marks;
      marks.run_rows = {2, 3, 4};
      journal.begin(marks, true);
      journal.row_outcome(RowOutcome{2, RowState::running, {}, {}});
      journal.row_outcome(RowOutcome{2, RowState::done, {}, {}});
      journal.row_outcome(RowOutcome{3, RowState::running, {}, {}});
      journal.action_sent(3, zendri::automation::ActionPoint{2, 0, "B", {}});
    }
    auto w = window();
    RecoveryKeeper* keeper = zendri::ui::attach_recovery(*w, data());
    dialogs_->choice_answers = {0};
    keeper->offer_at_start();
    QCOMPARE(dialogs_->shown.size(), size_t(1));
    const QString text = dialogs_->shown[0].text;
    QVERIFY2(text.contains(QStringLiteral("실행 기록: 완료 1행, 오류 0행, 남은 행 2행")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("확인 필요: 2행")), qPrintable(text));
    QCOMPARE(dialogs_->choices, (std::vector<QString>{QStringLiteral("복구"), QStringLiteral("이어서 실행"),
                                                      QStringLiteral("복구하지 않음")}));
    const auto& outcomes = w->run_marks()->outcomes();
    QCOMPARE(outcomes.state(2), RowState::done);
    QCOMPARE(outcomes.state(3), RowState::interrupted);
    QCOMPARE(outcomes.state(4), RowState::not_reached);
    QCOMPARE(outcomes.resume_point(3)->col_label, std::string("B"));
    QVERIFY(w->run_marks()->tooltip(3).startsWith(QStringLiteral("확인 필요")));
    QVERIFY(w->run_control().resume_button()->isEnabled());
    QCOMPARE(w->run_control().resume_button()->toolTip(), QStringLiteral("중단된 2행 B열부터 이어서 실행합니다 (2행)"));
    QCOMPARE(w->grid()->cell_text(3, 1), std::string("f"));
    // The marks are this session's journal now.
    keeper->wait_idle();
    const auto reading = zendri::automation::read_journal(keeper->session().journal_file());
    QCOMPARE(reading.marks.rows.size(), size_t(3));
  }

  // Declined: aside for a day, not offered again, gone after the day.
  void declined_work_is_kept_a_day() {
    {
      auto w = window();
      QVERIFY(w->grid()->paste_text("x", 1, 0));
      zendri::editor::write_recovery_file(
          left_folder(data()) / "work.zrec",
          {w->document().snapshot(), w->grid()->sheet_model()->shared_rows(), "", zendri::editor::unix_now()});
    }
    auto w = window();
    RecoveryKeeper* keeper = zendri::ui::attach_recovery(*w, data());
    dialogs_->choice_answers = {1};
    keeper->offer_at_start();
    QCOMPARE(w->grid()->cell_text(1, 0), std::string());
    const auto declined = folders_named(data(), "declined-");
    QCOMPARE(declined.size(), size_t(1));
    QVERIFY(fs::exists(declined[0] / "work.zrec"));
    dialogs_->shown.clear();
    keeper->offer_at_start();
    QVERIFY(dialogs_->shown.empty());
    // A day and a bit later.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
    for (const auto& entry : fs::recursive_directory_iterator(declined[0])) fs::last_write_time(entry.path(), old);
    fs::last_write_time(declined[0], old);
    zendri::editor::find_left_work(data(), zendri::editor::unix_now());
    QVERIFY(!fs::exists(declined[0]));
  }

  // Files that are cut short, altered, from a newer version or hostile are set
  // aside with a message; the window starts as usual and the profile store is
  // never touched.
  void bad_files_are_set_aside() {
    const std::string store = R"({"업무": {"max_rows": 3}})";
    zendri::testing::write_file_text(data() / "event_profiles.json", store);
    std::string good;
    {
      auto w = window();
      QVERIFY(w->grid()->paste_text("x", 1, 0));
      good = zendri::editor::recovery_file_text(
          {w->document().snapshot(), w->grid()->sheet_model()->shared_rows(), "", zendri::editor::unix_now()});
    }
    std::string flipped = good;
    flipped[flipped.size() - 20] ^= 0x01;
    std::string newer = good;
    newer.replace(newer.find(" 1 "), 3, " 7 ");
    const std::string huge = "ZENDRI-RECOVERY 1 99999999999 00000000\n{}";
    const std::pair<std::string, QString> cases[] = {
        {good.substr(0, good.size() / 2), QStringLiteral("잘렸습니다")},
        {flipped, QStringLiteral("검사합")},
        {newer, QStringLiteral("새로운 버전")},
        {huge, QStringLiteral("잘렸습니다")},
        {"garbage", QStringLiteral("형식이 아닙니다")},
    };
    int n = 0;
    for (const auto& [text, why] : cases) {
      zendri::testing::write_file_text(left_folder(data(), "session-9-" + std::to_string(++n)) / "work.zrec", text);
      auto w = window();
      RecoveryKeeper* keeper = zendri::ui::attach_recovery(*w, data());
      dialogs_->shown.clear();
      keeper->offer_at_start();
      QCOMPARE(dialogs_->shown.size(), size_t(1));
      QCOMPARE(int(dialogs_->shown[0].kind), int(ScriptedDialogs::Kind::Warning));
      QVERIFY2(dialogs_->shown[0].text.contains(why), qPrintable(dialogs_->shown[0].text));
      QVERIFY(dialogs_->shown[0].text.contains(QStringLiteral("따로 보관")));
      QCOMPARE(folders_named(data(), "damaged-").size(), size_t(n));
      QVERIFY(folders_named(data(), "session-9-").empty());
    }
    QCOMPARE(zendri::testing::read_file_text(data() / "event_profiles.json"), store);
  }

  // Closed while a run goes on: the folder stays with the run's marks, and the
  // next start offers to go on.
  void a_close_during_a_run_keeps_the_work() {
    fs::path own;
    {
      WindowOptions options;
      options.dialogs = dialogs_;
      options.data_dir = data();
      options.make_backend = [] { return std::make_unique<zendri::platform::FakeInput>(); };
      SpreadsheetApp w(std::move(options));
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      RecoveryKeeper* keeper = zendri::ui::attach_recovery(w, data());
      own = keeper->session().folder();
      w.document().column_configs()[1] = {"10,20", "(셀)복사/붙여넣기", 0.5, false, false, 1, "coord"};
      w.document().column_configs()[2] = {"", "Enter", 0.0, false, false, 1, "input"};
      w._setup_config_headers();
      QVERIFY(w.grid()->paste_text("r1\nr2\nr3\nr4", 1, 0));
      dialogs_->yes_no_answers = {true};
      w.execute_automation();
      QVERIFY(w.automation_running());
      QTRY_VERIFY_WITH_TIMEOUT(w.run_marks()->outcomes().state(3) == RowState::done, 15000);
      w.close();
      QVERIFY(w.run_controller().wait_for_worker(std::chrono::milliseconds(3000)));
    }
    QVERIFY(fs::exists(own / "work.zrec"));
    auto w2 = window();
    RecoveryKeeper* keeper2 = zendri::ui::attach_recovery(*w2, data());
    dialogs_->shown.clear();
    dialogs_->choice_answers = {0};
    keeper2->offer_at_start();
    QCOMPARE(dialogs_->shown.size(), size_t(1));
    QVERIFY2(dialogs_->shown[0].text.contains(QStringLiteral("완료 2행")), qPrintable(dialogs_->shown[0].text));
    QCOMPARE(w2->run_marks()->outcomes().state(2), RowState::done);
    QCOMPARE(w2->run_marks()->outcomes().state(3), RowState::done);
    QVERIFY(w2->run_marks()->outcomes().state(5) == RowState::not_reached ||
            w2->run_marks()->outcomes().state(5) == RowState::interrupted);
    QVERIFY(w2->run_control().resume_button()->isEnabled());
    QCOMPARE(w2->grid()->cell_text(4, 0), std::string("r4"));
  }

  // A new profile name alone, and an undo alone, are edits: each reaches the file
  // without any other edit after it.
  void a_name_or_an_undo_alone_is_kept() {
    auto w = window();
    RecoveryKeeper* keeper = zendri::ui::attach_recovery(*w, data());
    const fs::path file = keeper->session().work_file();
    QVERIFY(w->grid()->paste_text("a\nb", 1, 0));
    keeper->wait_idle();
    QCOMPARE(zendri::editor::read_recovery_file(file).record["sheet_data"].size(), size_t(2));
    w->profile_card().profile_name_entry()->setText(QStringLiteral("새 이름"));
    QTRY_VERIFY_WITH_TIMEOUT(zendri::editor::read_recovery_file(file).profile_name == "새 이름", 4000);
    w->sheet_editor().undo();
    QTRY_VERIFY_WITH_TIMEOUT(zendri::editor::read_recovery_file(file).record["sheet_data"].empty(), 4000);
  }

  // A write that fails (the work file's place taken by a folder) is said in the
  // run log as it happens, not only at the next edit, and only once.
  void a_failed_write_is_said_once() {
    auto w = window();
    RecoveryKeeper* keeper = zendri::ui::attach_recovery(*w, data());
    fs::create_directories(keeper->session().work_file() / "taken");
    const QString said = QStringLiteral("복구 파일을 저장하지 못했습니다");
    keeper->save_now();  // no edit that would have the keeper look anyway
    keeper->wait_idle();
    QCOMPARE(keeper->write_failures(), 1);
    QTRY_VERIFY(w->run_log().text_box()->toPlainText().contains(said));
    QVERIFY(w->grid()->paste_text("b", 1, 0));
    keeper->wait_idle();
    QCOMPARE(keeper->write_failures(), 2);
    QTest::qWait(50);
    QCOMPARE(w->run_log().text_box()->toPlainText().count(said), 1);
  }

  // Two windows at once keep their own folders; neither offers the other's.
  void two_windows_keep_their_own_files() {
    auto a = window();
    RecoveryKeeper* ka = zendri::ui::attach_recovery(*a, data());
    QVERIFY(a->grid()->paste_text("A의 것", 1, 0));
    ka->wait_idle();
    auto b = window();
    RecoveryKeeper* kb = zendri::ui::attach_recovery(*b, data());
    QVERIFY(ka->session().folder() != kb->session().folder());
    kb->offer_at_start();
    QVERIFY(dialogs_->shown.empty());
    QVERIFY(b->grid()->paste_text("B의 것", 1, 0));
    kb->wait_idle();
    QVERIFY(zendri::editor::read_recovery_file(ka->session().work_file()).record["sheet_data"]["2"]["1"] == "A의 것");
    QVERIFY(zendri::editor::read_recovery_file(kb->session().work_file()).record["sheet_data"]["2"]["1"] == "B의 것");
  }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
