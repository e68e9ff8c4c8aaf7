// Questions that fit: a question naming many rows or columns names a few and
// counts the rest, and a question before something is deleted or replaced
// answers "아니요" to Enter. The real message boxes are answered with keys.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "support/temp_folder.hpp"

using namespace zendri;
using namespace zendri::ui;

namespace {

// Waits for the next modal message box and hands it to `act`.
void on_next_box(std::function<void(QMessageBox*)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(box);
  });
  timer->start();
}

// Lets `look` see the next box, then presses `key` where the box has its focus,
// as a user's key arrives.
void answer_next_box(Qt::Key key, std::function<void(QMessageBox*)> look = {}) {
  on_next_box([key, look](QMessageBox* box) {
    if (look) look(box);
    QWidget* target = box->focusWidget() != nullptr ? box->focusWidget() : box;
    QTest::keyClick(target, key);
  });
}

// Selects whole rows [first, last] (whole columns when `columns`), adding to the
// selection.
void select_lines(SheetGrid* grid, int first, int last, bool columns) {
  const QModelIndex a = grid->model()->index(columns ? 0 : first, columns ? first : 0);
  const QModelIndex b = grid->model()->index(columns ? grid->row_count() - 1 : last,
                                             columns ? last : grid->column_count() - 1);
  grid->selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::Select);
}

}  // namespace

class TestConfirmations : public QObject {
  Q_OBJECT

  std::unique_ptr<testing::TempFolder> folder_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<SpreadsheetApp> w_;

  void start(std::shared_ptr<Dialogs> dialogs) {
    w_.reset();
    WindowOptions options;
    options.dialogs = std::move(dialogs);
    options.data_dir = folder_->path();
    options.open_url = [](const QUrl&) { return true; };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  SheetGrid* grid() const { return w_->grid(); }
  const ScriptedDialogs::Shown& last() const { return dialogs_->shown.back(); }

 private slots:
  void init() {
    folder_ = std::make_unique<testing::TempFolder>();
    dialogs_ = std::make_shared<ScriptedDialogs>();
    start(dialogs_);
  }
  void cleanup() {
    w_.reset();
    folder_.reset();
  }

  // The real box: Enter takes the default button, Escape always "아니요".
  void enter_answers_no_before_a_deletion() {
    QtDialogs dialogs;
    struct Case {
      bool deletion;
      Qt::Key key;
      bool answer;
      const char* default_text;
    };
    const Case cases[] = {
        {false, Qt::Key_Return, true, "예"},  {true, Qt::Key_Return, false, "아니요"},
        {true, Qt::Key_Enter, false, "아니요"}, {true, Qt::Key_Escape, false, "아니요"},
        {false, Qt::Key_Escape, false, "예"},
    };
    for (const Case& c : cases) {
      QString default_text;
      answer_next_box(c.key, [&](QMessageBox* box) {
        default_text = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
      });
      const bool answer = c.deletion ? dialogs.ask_yes_no_to_delete(w_.get(), QStringLiteral("확인"), QStringLiteral("?"))
                                     : dialogs.ask_yes_no(w_.get(), QStringLiteral("확인"), QStringLiteral("?"));
      QCOMPARE(answer, c.answer);
      QCOMPARE(default_text, QString::fromUtf8(c.default_text));
    }
    // "예" still answers yes when it is chosen.
    on_next_box([](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); });
    QVERIFY(dialogs.ask_yes_no_to_delete(w_.get(), QStringLiteral("확인"), QStringLiteral("?")));
  }

  // What each question names, and which answer Enter gives.
  void deletion_questions_name_a_few_and_count_the_rest() {
    w_->_insert_rows_at(w_->document().max_rows() + 1, 1950);  // 2,051 rows: 2,050 data rows
    w_->_insert_columns_at(w_->document().max_cols() + 1, 25);  // 35 columns
    struct Case {
      const char* name;
      std::function<void()> select;
      std::function<void()> ask;
      QString title;
      QString text;
    };
    const std::vector<Case> cases = {
        {"2,000 rows",
         [&] { select_lines(grid(), 1, 2000, false); },
         [&] { w_->delete_row(2); },
         QStringLiteral("행 삭제 확인"),
         QStringLiteral("정말로 선택된 2000개의 행(1번, 2번, 3번, 4번, 5번, 6번, 7번, 8번 외 1992행)을 "
                        "삭제하시겠습니까?\n삭제된 데이터는 복구할 수 없습니다.")},
        {"9 rows apart",
         [&] {
           for (int r = 10; r <= 90; r += 10) select_lines(grid(), r, r, false);
         },
         [&] { w_->delete_row(11); },
         QStringLiteral("행 삭제 확인"),
         QStringLiteral("정말로 선택된 9개의 행(10번, 20번, 30번, 40번, 50번, 60번, 70번, 80번 외 1행)을 "
                        "삭제하시겠습니까?\n삭제된 데이터는 복구할 수 없습니다.")},
        {"8 rows: all named",
         [&] { select_lines(grid(), 1, 8, false); },
         [&] { w_->delete_row(2); },
         QStringLiteral("행 삭제 확인"),
         QStringLiteral("정말로 선택된 8개의 행(1번, 2번, 3번, 4번, 5번, 6번, 7번, 8번)을 "
                        "삭제하시겠습니까?\n삭제된 데이터는 복구할 수 없습니다.")},
        {"30 columns",
         [&] { select_lines(grid(), 0, 29, true); },
         [&] { w_->delete_column(1); },
         QStringLiteral("열 삭제 확인"),
         QStringLiteral("정말로 선택된 30개의 열(A, B, C, D, E, F, G, H 외 22열)을 삭제하시겠습니까?\n"
                        "삭제된 설정과 데이터는 복구할 수 없습니다.")},
        {"one column",
         [&] {},
         [&] { w_->delete_column(28); },
         QStringLiteral("열 삭제 확인"),
         QStringLiteral("정말로 AB열을 삭제하시겠습니까?\n삭제된 설정과 데이터는 복구할 수 없습니다.")},
    };
    for (const Case& c : cases) {
      grid()->clear_cell_selection();
      c.select();
      const int rows = grid()->row_count();
      const int columns = grid()->column_count();
      dialogs_->shown.clear();
      c.ask();  // no answer queued: "아니요"
      QVERIFY2(dialogs_->shown.size() == 1, c.name);
      QCOMPARE(last().kind, ScriptedDialogs::Kind::YesNo);
      QCOMPARE(last().title, c.title);
      QCOMPARE(last().text, c.text);
      QVERIFY2(!last().enter_answers_yes, c.name);
      QCOMPARE(grid()->row_count(), rows);
      QCOMPARE(grid()->column_count(), columns);
    }
  }

  // Clearing the sheet and deleting or replacing a profile: Enter says no too.
  void other_questions_that_delete_answer_no_to_enter() {
    w_->clear_all();
    QCOMPARE(last().text, QStringLiteral("모든 데이터와 설정을 초기화하시겠습니까?"));
    QVERIFY(!last().enter_answers_yes);

    grid()->set_cell_text(1, 0, "값");
    w_->profile_card().profile_name_entry()->setText(QStringLiteral("P"));
    w_->save_profile();
    w_->save_profile();  // exists: replace?
    QCOMPARE(last().text, QStringLiteral("'P' 프로파일이 이미 존재합니다.\n덮어쓰시겠습니까?"));
    QVERIFY(!last().enter_answers_yes);

    w_->profile_card().profile_listbox()->setCurrentRow(0);
    w_->delete_profile();
    QCOMPARE(last().text, QStringLiteral("프로파일 'P'을(를) 삭제하시겠습니까?"));
    QVERIFY(!last().enter_answers_yes);
    QCOMPARE(w_->profile_card().profile_listbox()->count(), 1);  // declined: still there
  }

  // With the real boxes: deleting 2,000 rows asks in a box a few lines tall, whose
  // buttons fit a 1366 x 768 screen, and Enter keeps the rows.
  void the_real_box_fits_and_enter_keeps_the_rows() {
    start(std::make_shared<QtDialogs>());
    w_->_insert_rows_at(w_->document().max_rows() + 1, 1950);
    select_lines(grid(), 1, 2000, false);
    const int rows = grid()->row_count();
    int height = 0;
    int width = 0;
    answer_next_box(Qt::Key_Return, [&](QMessageBox* box) {
      height = box->height();
      width = box->width();
    });
    w_->delete_row(2);
    QVERIFY2(height > 0 && height < 300, qPrintable(QStringLiteral("%1 px tall").arg(height)));
    QVERIFY2(width < 1366, qPrintable(QStringLiteral("%1 px wide").arg(width)));
    QCOMPARE(grid()->row_count(), rows);
    QCOMPARE(w_->document().max_rows(), rows);
  }
};

QTEST_MAIN(TestConfirmations)
#include "tst_confirmations.moc"
