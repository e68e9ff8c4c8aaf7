// The integer input dialog of the add commands: what it accepts and refuses, its
// keys, its texts and where it opens.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/ui/integer_dialog.hpp"
#include "app/ui/theme.hpp"

using zendri::ui::check_integer_text;
using zendri::ui::IntegerDialog;
using zendri::ui::IntegerRequest;

namespace {
const IntegerRequest COLUMNS{QStringLiteral("열 추가"), QStringLiteral("추가할 열의 개수를 입력하세요"), 1, 1, 50};
}  // namespace

class TestIntegerDialog : public QObject {
  Q_OBJECT

 private slots:
  void accepts_and_refuses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");  // -1: refused
    QTest::addColumn<QString>("error");
    const QString not_a_number = QStringLiteral("숫자를 입력해 주세요.");
    const QString out_of_range = QStringLiteral("1에서 50 사이의 숫자를 입력해 주세요.");
    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << 7 << QString();
    QTest::newRow("sign") << QStringLiteral("+50") << 50 << QString();
    QTest::newRow("lowest") << QStringLiteral("1") << 1 << QString();
    QTest::newRow("leading zeros") << QStringLiteral("007") << 7 << QString();
    QTest::newRow("fraction") << QStringLiteral("7.5") << -1 << not_a_number;
    QTest::newRow("letters") << QStringLiteral("abc") << -1 << not_a_number;
    QTest::newRow("empty") << QString() << -1 << not_a_number;
    QTest::newRow("inner blank") << QStringLiteral("1 0") << -1 << not_a_number;
    QTest::newRow("zero") << QStringLiteral("0") << -1 << out_of_range;
    QTest::newRow("above") << QStringLiteral("51") << -1 << out_of_range;
    QTest::newRow("negative") << QStringLiteral("-3") << -1 << out_of_range;
    QTest::newRow("huge") << QStringLiteral("99999999999999999999999") << -1 << out_of_range;
  }

  // The same table through the rule and through the dialog's "확인".
  void accepts_and_refuses() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(QString, error);
    const auto verdict = check_integer_text(text, 1, 50);
    QCOMPARE(verdict.value.value_or(-1), value);
    QCOMPARE(verdict.error, error);

    IntegerDialog dialog(nullptr, COLUMNS);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.entry()->setText(text);
    dialog.entry()->deselect();
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    if (value >= 0) {
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(dialog.value().value_or(-1), value);
    } else {
      QVERIFY2(dialog.isVisible(), "a refused text keeps the dialog open");
      QCOMPARE(dialog.error_label()->text(), error);
      QCOMPARE(dialog.entry()->selectedText(), dialog.entry()->text());
      QVERIFY(!dialog.value());
    }
  }

  void keys_and_cancel() {
    {
      // Enter acts as "확인" with the initial value, wholly selected at first.
      IntegerDialog dialog(nullptr, {QStringLiteral("행 추가"), QStringLiteral("추가할 행의 개수를 입력하세요"), 10, 1, 1000});
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QCOMPARE(dialog.entry()->text(), QStringLiteral("10"));
      QCOMPARE(dialog.entry()->selectedText(), QStringLiteral("10"));
      QCOMPARE(dialog.prompt_label()->text(), QStringLiteral("추가할 행의 개수를 입력하세요  (1~1000)"));
      QTest::keyClick(dialog.entry(), Qt::Key_Return);
      QCOMPARE(dialog.value().value_or(-1), 10);
    }
    {
      // Typing replaces the selected text; Escape cancels.
      IntegerDialog dialog(nullptr, COLUMNS);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QTest::keyClicks(dialog.entry(), QStringLiteral("3"));
      QCOMPARE(dialog.entry()->text(), QStringLiteral("3"));
      QTest::keyClick(dialog.entry(), Qt::Key_Escape);
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      QVERIFY(!dialog.value());
    }
    // "취소" and closing the window, through ask(): both give nothing.
    for (const bool by_close : {false, true}) {
      QTimer::singleShot(0, [by_close] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (auto* d = qobject_cast<IntegerDialog*>(w); d != nullptr && d->isVisible()) {
            d->entry()->setText(QStringLiteral("5"));
            if (by_close) {
              d->close();
            } else {
              QTest::mouseClick(d->cancel_button(), Qt::LeftButton);
            }
          }
        }
      });
      QCOMPARE(IntegerDialog::ask(nullptr, COLUMNS), std::nullopt);
    }
  }

  void look_and_place() {
    IntegerDialog dialog(nullptr, COLUMNS);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.width() >= 400);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("열 추가"));
    QCOMPARE(dialog.ok_button()->text(), QStringLiteral("확인"));
    QCOMPARE(dialog.cancel_button()->text(), QStringLiteral("취소"));
    QCOMPARE(dialog.ok_button()->geometry().left() - dialog.cancel_button()->geometry().right() - 1, 8);
    QVERIFY(dialog.windowModality() == Qt::ApplicationModal);
    QVERIFY(dialog.error_label()->text().isEmpty());
    // Centred across, a third of the free height down; never left of or above the
    // parent.
    QCOMPARE(IntegerDialog::placement(QRect(100, 50, 1400, 850), QSize(400, 220)), QPoint(600, 260));
    QCOMPARE(IntegerDialog::placement(QRect(100, 50, 300, 100), QSize(400, 220)), QPoint(100, 50));
  }
};

QTEST_MAIN(TestIntegerDialog)
#include "tst_integer_dialog.moc"
