// The profile commands through the window: save, load, delete, export, import and
// the list, with the message boxes answered by the test.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/profiles/repository.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/sheet_editor.hpp"
#include "support/temp_folder.hpp"

using namespace zendri::ui;
using zendri::profiles::Json;
namespace fs = std::filesystem;

class TestProfileCommands : public QObject {
  Q_OBJECT

  std::unique_ptr<zendri::testing::TempFolder> folder_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> window_;

  fs::path store() const { return folder_->path() / "event_profiles.json"; }

  void start_window() {
    window_.reset();
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.data_dir = folder_->path();
    options.show = false;
    options.open_url = [](const QUrl&) { return true; };
    window_ = std::make_unique<SpreadsheetApp>(std::move(options));
  }
  void write_store(const std::string& text) { zendri::testing::write_file_text(store(), text); }
  std::string store_text() const { return zendri::testing::read_file_text(store()); }
  const ScriptedDialogs::Shown& last() const { return dialogs_->shown.back(); }
  QStringList list_names() const {
    QStringList names;
    for (int i = 0; i < window_->profile_card().profile_listbox()->count(); ++i) names << window_->profile_card().profile_listbox()->item(i)->text();
    return names;
  }
  void select(const QString& name) {
    const auto found = window_->profile_card().profile_listbox()->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    window_->profile_card().profile_listbox()->setCurrentItem(found.front());
  }
  void expect_box(ScriptedDialogs::Kind kind, const QString& title, const QString& text) {
    QVERIFY(!dialogs_->shown.empty());
    QCOMPARE(int(last().kind), int(kind));
    QCOMPARE(last().title, title);
    QCOMPARE(last().text, text);
  }

 private slots:
  void init() {
    folder_ = std::make_unique<zendri::testing::TempFolder>();
    start_window();
  }
  void cleanup() {
    window_.reset();
    folder_.reset();
  }

  void nothing_to_save_writes_nothing() {
    window_->profile_card().profile_name_entry()->setText(QStringLiteral("  빈  "));
    window_->save_profile();
    expect_box(ScriptedDialogs::Kind::Warning, QStringLiteral("경고"), QStringLiteral("저장할 데이터나 설정이 없습니다."));
    QVERIFY(!fs::exists(store()));
    window_->profile_card().profile_name_entry()->setText(QStringLiteral("   "));
    window_->save_profile();
    expect_box(ScriptedDialogs::Kind::Warning, QStringLiteral("경고"), QStringLiteral("프로파일 이름을 입력하세요."));
  }

  void overwrite_is_asked_and_no_keeps_the_store() {
    window_->grid()->set_cell_text(1, 0, "첫 값");
    window_->profile_card().profile_name_entry()->setText(QStringLiteral("A"));
    window_->save_profile();
    expect_box(ScriptedDialogs::Kind::Info, QStringLiteral("완료"), QStringLiteral("프로파일 'A'이(가) 저장되었습니다."));
    QCOMPARE(list_names(), QStringList{QStringLiteral("A")});
    const std::string before = store_text();
    window_->grid()->set_cell_text(1, 0, "바뀐 값");
    dialogs_->yes_no_answers = {false};
    window_->save_profile();
    expect_box(ScriptedDialogs::Kind::YesNo, QStringLiteral("확인"),
               QStringLiteral("'A' 프로파일이 이미 존재합니다.\n덮어쓰시겠습니까?"));
    QCOMPARE(store_text(), before);
    dialogs_->yes_no_answers = {true};
    window_->save_profile();
    QVERIFY(store_text() != before);
    QVERIFY(zendri::profiles::load_profiles(store())["A"]["sheet_data"]["2"]["1"] == Json("바뀐 값"));
  }

  // Save, quit, start again, load: the sheet, sizes, alignments, column settings
  // and start action come back, seen through the window.
  void save_quit_start_load_round_trip() {
    window_->grid()->set_cell_text(0, 0, "메모");
    window_->grid()->set_cell_text(1, 1, "값 1");
    window_->grid()->set_cell_text(3, 2, "  ");
    window_->grid()->set_column_width(1, 150);
    window_->grid()->set_row_height(2, 40);
    window_->grid()->select_cell(3, 2);
    window_->apply_text_alignment(QStringLiteral("right"));
    window_->document().views().column_delays[2] = 0.5;
    window_->document().views().column_events[3] = "Enter";
    window_->document().views().column_repeat_mode[3] = true;
    window_->document().views().column_repeat_count[3] = 4;
    window_->document().views().column_modes[4] = "input";
    window_->document().views().column_coordinates[1] = "100,200";
    window_->_setup_config_headers();
    window_->widgets().start_coord_entry->setText(QStringLiteral("X:10, Y:20"));
    window_->widgets().start_event_combo->setCurrentText(QStringLiteral("클릭"));
    window_->profile_card().profile_name_entry()->setText(QStringLiteral("업무"));
    window_->save_profile();
    expect_box(ScriptedDialogs::Kind::Info, QStringLiteral("완료"), QStringLiteral("프로파일 '업무'이(가) 저장되었습니다."));
    const auto texts = window_->grid()->get_sheet_data();
    const auto widths = window_->_get_sheet_column_widths();
    const auto heights = window_->_get_sheet_row_heights();
    const auto cells = window_->document().cell_alignments();

    start_window();
    QCOMPARE(list_names(), QStringList{QStringLiteral("업무")});
    select(QStringLiteral("업무"));
    window_->load_profile();
    expect_box(ScriptedDialogs::Kind::Info, QStringLiteral("완료"), QStringLiteral("프로파일 '업무'이(가) 불러와졌습니다."));
    QCOMPARE(window_->grid()->get_sheet_data(), texts);
    QCOMPARE(window_->_get_sheet_column_widths(), widths);
    QCOMPARE(window_->_get_sheet_row_heights(), heights);
    QCOMPARE(window_->document().cell_alignments(), cells);
    QCOMPARE(window_->grid()->alignments().resolve(3, 2), CellAlignment::Right);
    QCOMPARE(window_->document().views().column_delays[2], 0.5);
    QCOMPARE(window_->document().views().column_events[3], std::string("Enter"));
    QCOMPARE(window_->document().views().column_repeat_count[3], 4);
    QCOMPARE(window_->document().views().column_modes[4], std::string("input"));
    QCOMPARE(window_->document().views().column_coordinates[1], std::string("100,200"));
    QCOMPARE(window_->config_header().event_combo(3)->currentText(), QStringLiteral("Enter"));
    QCOMPARE(window_->config_header().coord_entry(1)->text(), QStringLiteral("X:100, Y:200"));  // as a capture shows it
    QCOMPARE(window_->widgets().start_coord_entry->text(), QStringLiteral("X:10, Y:20"));
    QCOMPARE(window_->widgets().start_event_combo->currentText(), QStringLiteral("클릭"));
    QCOMPARE(window_->profile_card().profile_name_entry()->text(), QStringLiteral("업무"));
    QCOMPARE(window_->widgets().status_label->text(), QStringLiteral("프로파일 '업무' 불러오기 완료"));
    // A load is one step of the history.
    QCOMPARE(window_->sheet_editor().history().undo_label(), std::string("프로파일 불러오기 '업무'"));
  }

  void loading_grows_and_never_shrinks() {
    write_store(R"({"다섯 열": {"max_rows": 101, "max_cols": 5, "headers": null, "sheet_data": {"2": {"5": "e"}}},
                    "긴 표": {"max_rows": 150, "max_cols": 10, "sheet_data": {"150": {"1": "끝"}}}})");
    window_->refresh_profile_list();
    window_->document().views().column_delays[8] = 3.0;
    window_->grid()->set_cell_text(0, 7, "사라질 메모");
    select(QStringLiteral("다섯 열"));
    window_->load_profile();
    QCOMPARE(window_->document().max_cols(), 10);
    QCOMPARE(window_->grid()->column_count(), 10);
    QCOMPARE(window_->document().views().column_delays[8], 1.0);
    QCOMPARE(window_->grid()->cell_text(0, 7), std::string());
    QCOMPARE(window_->grid()->cell_text(1, 4), std::string("e"));
    select(QStringLiteral("긴 표"));
    window_->load_profile();
    QCOMPARE(window_->document().max_rows(), 150);
    QCOMPARE(window_->grid()->row_count(), 150);
    QCOMPARE(window_->grid()->cell_text(149, 0), std::string("끝"));
  }

  void refused_record_leaves_the_window_unchanged() {
    write_store(R"({"나쁨": {"max_cols": 10, "delays": {"1": 75}, "sheet_data": {"2": {"1": "x"}}}, "숫자": 5})");
    window_->refresh_profile_list();
    window_->grid()->set_cell_text(1, 0, "그대로");
    window_->profile_card().profile_name_entry()->setText(QStringLiteral("이름"));
    select(QStringLiteral("나쁨"));
    window_->load_profile();
    expect_box(ScriptedDialogs::Kind::Error, QStringLiteral("프로파일 오류"),
               QStringLiteral("유효하지 않은 프로파일 파일입니다:\n1열 대기시간(75.0초)은 0초에서 60초 사이여야 합니다."));
    QCOMPARE(window_->grid()->cell_text(1, 0), std::string("그대로"));
    QCOMPARE(window_->profile_card().profile_name_entry()->text(), QStringLiteral("이름"));
    select(QStringLiteral("숫자"));
    window_->load_profile();
    expect_box(ScriptedDialogs::Kind::Error, QStringLiteral("프로파일 오류"),
               QStringLiteral("유효하지 않은 프로파일 파일입니다:\n프로파일 데이터 형식이 올바르지 않습니다."));
    window_->profile_card().profile_listbox()->clearSelection();
    window_->load_profile();
    expect_box(ScriptedDialogs::Kind::Warning, QStringLiteral("경고"), QStringLiteral("불러올 프로파일을 선택하세요."));
  }

  void list_order_and_delete() {
    write_store(R"({"하": {}, "a": {}, "B": {}, "é": {}, "Z": {}})");
    window_->refresh_profile_list();
    QCOMPARE(list_names(), (QStringList{"B", "Z", "a", "é", "하"}));
    // The question comes before the store is looked at.
    select(QStringLiteral("a"));
    fs::remove(store());
    dialogs_->yes_no_answers = {true};
    window_->delete_profile();
    QCOMPARE(dialogs_->shown.size(), size_t{2});
    QCOMPARE(dialogs_->shown[0].text, QStringLiteral("프로파일 'a'을(를) 삭제하시겠습니까?"));
    expect_box(ScriptedDialogs::Kind::Error, QStringLiteral("오류"), QStringLiteral("프로파일 파일이 존재하지 않습니다."));
    write_store(R"({"a": {"max_rows": 5}, "b": {"max_rows": 5}})");
    window_->refresh_profile_list();
    select(QStringLiteral("a"));
    dialogs_->yes_no_answers = {true};
    window_->delete_profile();
    expect_box(ScriptedDialogs::Kind::Info, QStringLiteral("완료"), QStringLiteral("프로파일 'a'이(가) 삭제되었습니다."));
    QCOMPARE(list_names(), QStringList{QStringLiteral("b")});
  }

  void export_uses_the_name_entry_and_a_safe_file_name() {
    write_store(R"({"a/b": {"max_rows": 5}})");
    window_->refresh_profile_list();
    window_->profile_card().profile_name_entry()->setText(QStringLiteral(" a/b "));
    const fs::path target = folder_->path() / "out.json";
    dialogs_->file_answers = {QString::fromStdString(target.string())};
    window_->export_profile();
    const auto& dialog = dialogs_->shown.front();
    QCOMPARE(dialog.title, QStringLiteral("프로파일 내보내기"));
    QCOMPARE(dialog.suggested_name, QStringLiteral("a_b.json"));
    QCOMPARE(dialog.text, ProfileCard::EXPORT_FILTER);
    expect_box(ScriptedDialogs::Kind::Info, QStringLiteral("완료"),
               QStringLiteral("프로파일이 내보내기 되었습니다.\n\n파일: %1").arg(QString::fromStdString(target.string())));
    QCOMPARE(zendri::profiles::import_profiles_from_file(target).begin().key(), std::string("a/b"));
  }

  // A profile name longer than a file name may be: the proposed name is cut at a
  // whole character to 100 UTF-16 units and 250 bytes, and the export is
  // written under it.
  void export_proposes_a_file_name_the_system_accepts() {
    auto repeat = [](const std::string& piece, int n) {
      std::string out;
      for (int i = 0; i < n; ++i) out += piece;
      return out;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units, four bytes
    struct Case {
      std::string name;
      QString expected_base;
    };
    const std::vector<Case> cases = {
        {std::string(300, 'a'), QString(100, QLatin1Char('a'))},
        {repeat("가", 100), QString(83, QChar(0xAC00))},  // 249 bytes; one more is 252
        {std::string(99, 'b') + "가나", QString(99, QLatin1Char('b')) + QChar(0xAC00)},
        {std::string(99, 'c') + "\xF0\x9F\x98\x80x", QString(99, QLatin1Char('c'))},  // no half emoji
        {std::string(98, 'c') + "\xF0\x9F\x98\x80x", QString(98, QLatin1Char('c')) + emoji},
        {std::string(99, 'd') + " . x", QString(99, QLatin1Char('d'))},  // blanks and dots at the cut go
        {repeat("가", 83) + " . x", QString(83, QChar(0xAC00))},
        {"a/b", QStringLiteral("a_b")},
    };
    for (const Case& c : cases) {
      Json stored = Json::object();
      stored[c.name] = Json{{"max_rows", 5}};
      write_store(stored.dump());
      window_->refresh_profile_list();
      window_->profile_card().profile_listbox()->clearSelection();
      window_->profile_card().profile_name_entry()->setText(QString::fromStdString(c.name));
      dialogs_->shown.clear();
      QString proposed;
      dialogs_->while_open = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.kind != ScriptedDialogs::Kind::SaveFile) return;
        proposed = shown.suggested_name;
        dialogs_->file_answers.push_back(QString::fromStdString((folder_->path() / proposed.toStdString()).string()));
      };
      window_->export_profile();
      dialogs_->while_open = nullptr;
      QCOMPARE(proposed, c.expected_base + QStringLiteral(".json"));
      expect_box(ScriptedDialogs::Kind::Info, QStringLiteral("완료"),
                 QStringLiteral("프로파일이 내보내기 되었습니다.\n\n파일: %1")
                     .arg(QString::fromStdString((folder_->path() / proposed.toStdString()).string())));
      QVERIFY(fs::exists(folder_->path() / proposed.toStdString()));
    }
  }

  // Started from a shortcut, the working folder is the program's own: the choosers
  // open in Documents until a file has been chosen, then where it was.
  void choosers_open_in_documents_then_the_last_folder() {
    write_store(R"({"a": {"max_rows": 5}})");
    window_->refresh_profile_list();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QFileInfo(documents).isDir()) documents = QDir::homePath();
    // The folder of the last chooser shown, and which one it was.
    auto chooser = [this](ScriptedDialogs::Kind kind) {
      const auto it = std::find_if(dialogs_->shown.rbegin(), dialogs_->shown.rend(),
                                   [](const auto& shown) {
                                     return shown.kind == ScriptedDialogs::Kind::OpenFile ||
                                            shown.kind == ScriptedDialogs::Kind::SaveFile;
                                   });
      return it != dialogs_->shown.rend() && it->kind == kind ? it->folder : QStringLiteral("(none)");
    };
    select(QStringLiteral("a"));
    window_->export_profile();  // cancelled
    QCOMPARE(chooser(ScriptedDialogs::Kind::SaveFile), documents);
    window_->import_profile();  // cancelled: nothing chosen, nothing remembered
    QCOMPARE(chooser(ScriptedDialogs::Kind::OpenFile), documents);

    const fs::path sub = folder_->path() / "내보내기";
    fs::create_directories(sub);
    select(QStringLiteral("a"));
    dialogs_->file_answers = {QString::fromStdString((sub / "a.json").string())};
    window_->export_profile();
    QVERIFY(fs::exists(sub / "a.json"));
    window_->import_profile();  // cancelled
    QCOMPARE(chooser(ScriptedDialogs::Kind::OpenFile), QString::fromStdString(sub.string()));
    // A folder that has gone since is not offered.
    fs::remove_all(sub);
    select(QStringLiteral("a"));
    window_->export_profile();
    QCOMPARE(chooser(ScriptedDialogs::Kind::SaveFile), documents);
  }

  void import_counts_renames_and_failures() {
    write_store(R"J({"A": {"max_rows": 5}, "A (2)": {"max_rows": 5}, "B": {"max_rows": 5}})J");
    window_->refresh_profile_list();
    const fs::path file = folder_->path() / "in.json";
    zendri::testing::write_file_text(
        file, R"({"profiles": {"새것": {"max_rows": 7}, "B": {"max_rows": 8}, "A": {"max_rows": 9}}})");
    dialogs_->file_answers = {QString::fromStdString(file.string())};
    dialogs_->yes_no_answers = {true, false};  // B overwritten, A added under another name
    window_->import_profile();
    QCOMPARE(dialogs_->shown.front().title, QStringLiteral("프로파일 가져오기"));
    QCOMPARE(dialogs_->shown.front().text, ProfileCard::IMPORT_FILTER);
    expect_box(ScriptedDialogs::Kind::Info, QStringLiteral("완료"),
               QStringLiteral("가져오기 완료!\n\n추가됨: 3개\n덮어씀: 1개\n이름 변경 추가: 1개"));
    const auto stored = zendri::profiles::load_profiles(store());
    QVERIFY(stored["A (3)"]["max_rows"] == Json(9));
    QVERIFY(stored["B"]["max_rows"] == Json(8));
    QCOMPARE(list_names(), (QStringList{"A", "A (2)", "A (3)", "B", "새것"}));

    const std::string before = store_text();
    zendri::testing::write_file_text(file, "{\"A\": ");
    dialogs_->file_answers = {QString::fromStdString(file.string())};
    window_->import_profile();
    expect_box(ScriptedDialogs::Kind::Error, QStringLiteral("오류"), QStringLiteral("올바른 JSON 파일이 아닙니다."));
    {
      std::ofstream big(file, std::ios::binary | std::ios::trunc);
      big << std::string(zendri::profiles::MAX_JSON_IMPORT_BYTES + 1, ' ');
    }
    dialogs_->file_answers = {QString::fromStdString(file.string())};
    window_->import_profile();
    expect_box(ScriptedDialogs::Kind::Error, QStringLiteral("오류"),
               QStringLiteral("프로파일 가져오기 중 오류 발생:\n가져오기 파일이 너무 큽니다."));
    QCOMPARE(store_text(), before);
  }

  void unreadable_store_is_kept_and_named_in_the_run_log() {
    write_store("{ broken");
    window_->grid()->set_cell_text(1, 0, "x");
    window_->profile_card().profile_name_entry()->setText(QStringLiteral("새"));
    window_->save_profile();
    expect_box(ScriptedDialogs::Kind::Info, QStringLiteral("완료"), QStringLiteral("프로파일 '새'이(가) 저장되었습니다."));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(folder_->path())) {
      if (entry.path().filename().string().rfind("event_profiles.json.unreadable-", 0) == 0) {
        ++kept;
        QCOMPARE(zendri::testing::read_file_text(entry.path()), std::string("{ broken"));
        QVERIFY(window_->run_log().text_box()->toPlainText().contains(
            QStringLiteral("읽을 수 없는 프로파일 파일을 보관했습니다: ") + QString::fromStdString(entry.path().string())));
      }
    }
    QCOMPARE(kept, 1);
  }
};

QTEST_MAIN(TestProfileCommands)
#include "tst_profile_commands.moc"
