// "파일 열기" through the window: the open dialog on files written by real
// programs (CP949 by iconv), another encoding chosen with its preview, the title
// row left out, the grid growing like a paste, one undo step, a cancelled read
// and refused files that change nothing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ui/dialogs.hpp"
#include "app/ui/file_open.hpp"
#include "app/ui/file_open_dialog.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "support/temp_folder.hpp"

using namespace zendri::ui;
namespace fs = std::filesystem;

class TestFileOpen : public QObject {
  Q_OBJECT

  std::unique_ptr<zendri::testing::TempFolder> folder_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> window_;

  static QString fixture(const char* name) {
    return QStringLiteral(ZENDRI_SOURCE_DIR "/tests/unit/data/sheets/") + QString::fromUtf8(name);
  }
  FileOpener& opener() {
    auto* found = window_->findChild<FileOpener*>();
    if (found == nullptr) qFatal("no file opener");
    return *found;
  }
  static bool wait_read(OpenFileDialog& d) { return QTest::qWaitFor([&] { return !d.reading(); }, 20000); }
  QString cell(int r, int c) const { return QString::fromStdString(window_->grid()->cell_text(r, c)); }

 private slots:
  void init() {
    folder_ = std::make_unique<zendri::testing::TempFolder>();
    dialogs_ = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs_;
    options.data_dir = folder_->path();
    options.show = false;
    options.open_url = [](const QUrl&) { return true; };
    window_ = std::make_unique<SpreadsheetApp>(std::move(options));
  }
  void cleanup() {
    window_.reset();
    folder_.reset();
  }

  void cp949_file_through_the_dialog() {
    window_->grid()->set_cell_text(1, 0, "예전 값");
    window_->grid()->set_cell_text(50, 3, "남은 값");
    const std::string note = window_->grid()->cell_text(0, 0);
    dialogs_->file_answers.push_back(fixture("korean-cp949.csv"));
    bool driven = false;
    opener().on_dialog_shown = [&](OpenFileDialog& d) {
      driven = true;
      QVERIFY(wait_read(d));
      QCOMPARE(d.encoding_box()->currentText(), QStringLiteral("CP949 (EUC-KR)"));
      QVERIFY(d.encoding_box()->isVisibleTo(&d));
      // The title row is guessed (주민번호 over digits) and shown as the titles.
      QVERIFY(d.header_box()->isChecked());
      QCOMPARE(d.preview()->horizontalHeaderItem(0)->text(), QStringLiteral("이름"));
      QCOMPARE(d.preview()->item(0, 0)->text(), QStringLiteral("홍길동"));
      QVERIFY(d.status_label()->text().contains(QStringLiteral("자동 인식")));
      // Another encoding: its preview (here a refusal), and nothing opens from it.
      d.encoding_box()->setCurrentIndex(d.encoding_box()->findText(QStringLiteral("UTF-8")));
      QVERIFY(wait_read(d));
      QVERIFY(d.status_label()->text().contains(QStringLiteral("UTF-8 인코딩으로 읽을 수 없습니다")));
      QVERIFY(!d.open_button()->isEnabled());
      d.encoding_box()->setCurrentIndex(d.encoding_box()->findText(QStringLiteral("CP949 (EUC-KR)")));
      QVERIFY(wait_read(d));
      QVERIFY(d.open_button()->isEnabled());
      d.header_box()->setChecked(false);
      QCOMPARE(d.preview()->item(0, 0)->text(), QStringLiteral("이름"));
      d.header_box()->setChecked(true);
      QCOMPARE(d.preview()->horizontalHeaderItem(1)->text(), QStringLiteral("주민번호"));
      QCOMPARE(d.preview()->item(0, 0)->text(), QStringLiteral("홍길동"));
      d.open_button()->click();
    };
    const int rows_before = window_->grid()->row_count();
    opener().open_file();
    QVERIFY(driven);
    QCOMPARE(cell(1, 0), QStringLiteral("홍길동"));
    QCOMPARE(cell(2, 3), QStringLiteral("두 줄\n메모"));
    QCOMPARE(cell(3, 2), QStringLiteral("쀍뷁 (CP949 확장)"));
    QCOMPARE(cell(50, 3), QString());  // old data rows do not stay behind
    QCOMPARE(window_->grid()->cell_text(0, 0), note);
    QCOMPARE(window_->grid()->row_count(), rows_before);
    QVERIFY(window_->status_text().contains(QStringLiteral("3행 × 4열")));
    // One undo step.
    window_->grid()->undo();
    QCOMPARE(cell(1, 0), QStringLiteral("예전 값"));
    QCOMPARE(cell(50, 3), QStringLiteral("남은 값"));
    window_->grid()->redo();
    QCOMPARE(cell(1, 0), QStringLiteral("홍길동"));
  }

  // The status says Ctrl+Z takes an open back: the key must reach the grid even
  // when another control had the focus before the open.
  void ctrl_z_right_after_opening_takes_it_back() {
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->grid()->set_cell_text(1, 0, "예전 값");
    QLineEdit* name = window_->profile_card().profile_name_entry();
    name->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
    dialogs_->file_answers.push_back(fixture("korean-cp949.csv"));
    opener().on_dialog_shown = [&](OpenFileDialog& d) {
      QVERIFY(wait_read(d));
      d.open_button()->click();
    };
    opener().open_file();
    QCOMPARE(cell(1, 0), QStringLiteral("홍길동"));
    // The widget that gets the keys once the window is active again.
    QWidget* focused = window_->focusWidget();
    QVERIFY(focused != nullptr);
    QTest::keyClick(focused, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cell(1, 0), QStringLiteral("예전 값"));
  }

  void workbook_sheet_choice_and_growth() {
    const int rows_before = window_->grid()->row_count();
    const int columns_before = window_->grid()->column_count();
    // A workbook of more columns than the grid has.
    opener().on_dialog_shown = [&](OpenFileDialog& d) {
      QVERIFY(wait_read(d));
      QVERIFY(d.sheet_box()->isVisibleTo(&d));
      QCOMPARE(d.sheet_box()->count(), 3);
      QCOMPARE(d.sheet_box()->currentText(), QStringLiteral("고객"));
      QVERIFY(d.header_box()->isChecked());
      d.header_box()->setChecked(false);  // the title row goes in too, this time
      QVERIFY(!d.encoding_box()->isVisibleTo(&d));
      d.sheet_box()->setCurrentIndex(1);
      QVERIFY(wait_read(d));
      QCOMPARE(d.preview()->item(0, 0)->text(), QStringLiteral("묶음 제목"));
      d.sheet_box()->setCurrentIndex(0);
      QVERIFY(wait_read(d));
      d.open_button()->click();
    };
    opener().open_path(fixture("libreoffice.xlsx").toStdString());
    QCOMPARE(cell(1, 0), QStringLiteral("이름"));
    QCOMPARE(cell(2, 1), QStringLiteral("007"));
    QCOMPARE(cell(2, 4), QStringLiteral("1,234.50"));
    QCOMPARE(cell(2, 7), QStringLiteral("2024-01-15"));
    QCOMPARE(window_->grid()->column_count(), std::max(columns_before, 13));
    QCOMPARE(window_->document().max_cols(), window_->grid()->column_count());

    // A text file taller than the grid: the grid and the document grow, and the
    // undo takes them back.
    std::string text;
    for (int r = 0; r < rows_before + 30; ++r) text += std::to_string(r) + "\tx\n";
    const fs::path tall = folder_->path() / "tall.tsv";
    std::ofstream(tall, std::ios::binary) << text;
    opener().on_dialog_shown = [&](OpenFileDialog& d) {
      QVERIFY(wait_read(d));
      d.open_button()->click();
    };
    opener().open_path(tall);
    QCOMPARE(window_->grid()->row_count(), rows_before + 31);
    QCOMPARE(window_->document().max_rows(), rows_before + 31);
    QCOMPARE(cell(rows_before + 30, 0), QString::number(rows_before + 29));
    window_->grid()->undo();
    QCOMPARE(window_->grid()->row_count(), rows_before);
    QCOMPARE(window_->document().max_rows(), rows_before);
    QCOMPARE(cell(2, 1), QStringLiteral("007"));
  }

  void a_file_dropped_onto_the_grid_opens_through_the_dialog() {
    QWidget* viewport = window_->grid()->viewport();
    QVERIFY(viewport->acceptDrops());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(fixture("korean-utf16le.txt"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    bool shown = false;
    opener().on_dialog_shown = [&](OpenFileDialog& d) {
      shown = true;
      QVERIFY(wait_read(d));
      QCOMPARE(d.encoding_box()->currentText(), QStringLiteral("UTF-16 LE"));
      d.open_button()->click();
    };
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(QTest::qWaitFor([&] { return cell(1, 2) == QStringLiteral("서울시 강남구, 역삼동"); }, 10000));
    QVERIFY(shown);
  }

  void cancelled_and_refused_files_change_nothing() {
    window_->grid()->set_cell_text(1, 0, "그대로");
    // A big file cancelled while it is read.
    const fs::path big = folder_->path() / "big.csv";
    {
      std::ofstream out(big, std::ios::binary);
      for (int r = 0; r < 300000; ++r) out << "가나다라마바사" << r << ",0101234" << r << ",\"a,b\"\n";
    }
    bool saw_reading = false;
    opener().on_dialog_shown = [&](OpenFileDialog& d) {
      saw_reading = d.reading();
      d.cancel_button()->click();
    };
    opener().open_path(big);
    QVERIFY(saw_reading);
    QCOMPARE(cell(1, 0), QStringLiteral("그대로"));
    QVERIFY(window_->status_text().contains(QStringLiteral("취소")));

    // Refused files: a message, and the grid as it was.
    const fs::path xls = folder_->path() / "old.xls";
    std::ofstream(xls, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(600, 'x');
    const fs::path binary = folder_->path() / "picture.csv";
    std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    opener().on_dialog_shown = nullptr;
    for (const fs::path& p : {xls, binary}) {
      dialogs_->shown.clear();
      opener().open_path(p);
      QCOMPARE(dialogs_->shown.size(), size_t{1});
      QCOMPARE(int(dialogs_->shown[0].kind), int(ScriptedDialogs::Kind::Error));
      QVERIFY(dialogs_->shown[0].text.contains(p == xls ? QStringLiteral("xlsx") : QStringLiteral("텍스트 파일이 아니어서")));
      QCOMPARE(cell(1, 0), QStringLiteral("그대로"));
    }
    QVERIFY(!window_->grid()->undo_history()->can_undo() ||
            window_->grid()->undo_history()->undo_label() != "파일 열기");
  }
};

QTEST_MAIN(TestFileOpen)
#include "tst_file_open.moc"
