// The run records through the real window: the choice "기록 사진" (an undo step),
// the report and pictures of a run with a failed row, the summary at the top of
// the run log, the failed mark's picture, "기록 폴더 열기" and "기록 삭제".
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <sstream>

#include "app/common/app_settings.hpp"
#include "app/common/run_records.hpp"
#include "app/platform/fake_input.hpp"
#include "app/platform/fake_screen.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/run_records_keeper.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/start_action_tools.hpp"
#include "app/ui/run_launcher.hpp"
#include "support/temp_folder.hpp"

using zendri::automation::RowState;
using zendri::platform::FakeInput;
using zendri::ui::RunRecordsKeeper;
using zendri::ui::ScriptedDialogs;
using zendri::ui::SpreadsheetApp;
using zendri::ui::WindowOptions;
namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

class TestRunRecords : public QObject {
  Q_OBJECT

  std::unique_ptr<zendri::testing::TempFolder> data_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> w_;
  FakeInput* input_ = nullptr;
  RunRecordsKeeper* records_ = nullptr;
  std::vector<QUrl> opened_;

  QString log() const { return w_->run_log().text_box()->toPlainText(); }

  void start_window() {
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.data_dir = data_->path();
    options.make_backend = [this] {
      auto fake = std::make_unique<FakeInput>();
      input_ = fake.get();
      return fake;
    };
    options.make_screen = [] { return std::make_unique<zendri::platform::FakeScreen>(800, 600, 0x336699); };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    records_ = zendri::ui::attach_run_records(*w_, data_->path(), [this](const QUrl& url) {
      opened_.push_back(url);
      return true;
    });
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  void run_rows(int n) {
    w_->document().column_configs()[1] = {"10,20", "(셀)복사/붙여넣기", 0.0, false, false, 1, "coord"};
    w_->_setup_config_headers();
    for (int r = 1; r <= n; ++r) w_->grid()->set_cell_text(r, 0, "고객" + std::to_string(r));
    dialogs_->yes_no_answers = {true};
    QTest::mouseClick(w_->run_control().execute_button(), Qt::LeftButton);
    QVERIFY(w_->automation_running());
    QTRY_VERIFY_WITH_TIMEOUT(!w_->automation_running(), 20000);
    QVERIFY(w_->run_controller().wait_for_worker(std::chrono::milliseconds(2000)));
    QTRY_VERIFY_WITH_TIMEOUT(!records_->last_summary().isEmpty(), 5000);
  }

 private slots:
  void init() {
    data_ = std::make_unique<zendri::testing::TempFolder>();
    opened_.clear();
  }
  void cleanup() {
    if (w_ && w_->automation_running()) {
      w_->_request_automation_stop();
      QVERIFY(w_->run_controller().wait_for_worker(std::chrono::milliseconds(3000)));
    }
    w_.reset();
    data_.reset();
  }

  // The choice is the profile's, one undo step; the run takes pictures of its
  // failed row only, writes its report, sums up at the top of the log, and the
  // failed row's mark shows the picture.
  void failed_row_leaves_its_picture_and_report() {
    start_window();
    QComboBox* box = records_->evidence_box();
    QCOMPARE(box->currentText(), QStringLiteral("자동"));
    box->setCurrentIndex(2);
    QCOMPARE(w_->document().evidence_mode(), zendri::common::EvidenceMode::failed_rows);
    w_->sheet_editor().undo();
    QCOMPARE(w_->document().evidence_mode(), std::nullopt);
    QCOMPARE(box->currentText(), QStringLiteral("자동"));
    // What a load shows.
    w_->document().set_evidence_mode(zendri::common::EvidenceMode::every_row);
    w_->start_action_tools().show();
    QCOMPARE(box->currentText(), QStringLiteral("모든 행"));
    box->setCurrentIndex(2);
    QCOMPARE(w_->document().evidence_mode(), zendri::common::EvidenceMode::failed_rows);

    input_->refuse_cursor_moves({2});
    run_rows(3);
    QCOMPARE(w_->run_marks()->outcomes().state(3), RowState::failed);

    const std::vector<zendri::common::RunFolder> runs = zendri::common::list_run_folders(data_->path() / "records");
    QCOMPARE(runs.size(), size_t(1));
    const std::string report = read_all(runs[0].path / "report.csv");
    QVERIFY(report.rfind("\xEF\xBB\xBF행,결과,시작,끝,오류,사진\r\n", 0) == 0);
    QVERIFY(report.find("\r\n2,실패,") != std::string::npos);
    QVERIFY(report.find(",row00002.png\r\n") != std::string::npos);
    QVERIFY(report.find("\r\n1,완료,") != std::string::npos);
    QVERIFY(report.find("\r\n3,완료,") != std::string::npos);
    QVERIFY(report.find("고객") == std::string::npos);  // no cell text
    QVERIFY(fs::is_regular_file(runs[0].path / "row00002.png"));
    QVERIFY(!fs::exists(runs[0].path / "row00001.png"));

    // The summary is the log's first line.
    QVERIFY2(log().section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral("실행 기록: 완료 2행, 실패 1행, 사진 1장")),
             qPrintable(log()));
    QVERIFY(log().contains(QStringLiteral("/report.csv ('기록 폴더 열기'로 폴더를 엽니다)")));
    const QString tip = w_->run_marks()->tooltip(3);
    QVERIFY2(tip.contains(QStringLiteral("<img src=\"")) && tip.contains(QStringLiteral("row00002.png")), qPrintable(tip));
    QVERIFY(tip.contains(QStringLiteral("옮길 수 없습니다")));
    QVERIFY(!w_->run_marks()->tooltip(2).contains(QStringLiteral("<img")));

    QTest::mouseClick(records_->open_button(), Qt::LeftButton);
    QCOMPARE(opened_.size(), size_t(1));
    QCOMPARE(fs::path(opened_[0].toLocalFile().toStdString()), runs[0].path);

    // A run over the first row alone keeps the failed row's mark and its picture.
    w_->grid()->select_row(1);
    dialogs_->yes_no_answers = {true};
    w_->run_launcher().run_selected_rows();
    QVERIFY(w_->automation_running());
    QTRY_VERIFY_WITH_TIMEOUT(!w_->automation_running(), 20000);
    QVERIFY(w_->run_controller().wait_for_worker(std::chrono::milliseconds(2000)));
    QTRY_VERIFY_WITH_TIMEOUT(!records_->last_summary().isEmpty(), 5000);
    QCOMPARE(zendri::common::list_run_folders(data_->path() / "records").size(), size_t(2));
    QCOMPARE(w_->run_marks()->outcomes().state(3), RowState::failed);
    QVERIFY(w_->run_marks()->tooltip(3).contains(QStringLiteral("row00002.png")));
  }

  // "기록 삭제" asks first; "아니요" keeps everything, "예" deletes the runs and
  // the marks lose their pictures. Start-up drops the runs past their days.
  void delete_records_asks_and_old_runs_go_at_start() {
    // An old run and a settings file that keeps runs 7 days.
    const fs::path root = zendri::common::records_root(data_->path());
    const fs::path old = zendri::common::create_run_folder(
        root, std::chrono::system_clock::now() - std::chrono::hours(24 * 8));
    zendri::common::AppSettings settings;
    settings.records_keep_days = 7;
    zendri::common::save_app_settings(data_->path() / "settings.json", settings);
    start_window();
    // Once the window shows.
    QTRY_VERIFY(!fs::exists(old));
    QTRY_VERIFY(log().contains(QStringLiteral("오래된 실행 기록 1개를 지웠습니다 (보관 7일")));

    w_->document().set_evidence_mode(zendri::common::EvidenceMode::every_row);
    input_->refuse_cursor_moves({1});
    run_rows(2);
    QVERIFY(w_->run_marks()->tooltip(2).contains(QStringLiteral("<img")));
    QCOMPARE(zendri::common::list_run_folders(root).size(), size_t(1));

    dialogs_->yes_no_answers = {false};
    QTest::mouseClick(records_->delete_button(), Qt::LeftButton);
    QCOMPARE(dialogs_->shown.back().title, QStringLiteral("기록 삭제"));
    QVERIFY(dialogs_->shown.back().text.startsWith(QStringLiteral("실행 기록 1개(보고서와 사진,")));
    QCOMPARE(zendri::common::list_run_folders(root).size(), size_t(1));

    dialogs_->yes_no_answers = {true};
    QTest::mouseClick(records_->delete_button(), Qt::LeftButton);
    QVERIFY(zendri::common::list_run_folders(root).empty());
    QCOMPARE(w_->run_marks()->outcomes().state(2), RowState::failed);
    QVERIFY(!w_->run_marks()->tooltip(2).contains(QStringLiteral("<img")));
  }
};

QTEST_MAIN(TestRunRecords)
#include "tst_run_records.moc"
