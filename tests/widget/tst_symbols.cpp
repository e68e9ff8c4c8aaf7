// The signs of the system's texts ("⚠️", "🔒") are drawn by the program, not left
// to a font: where no colour emoji font is installed a font draws them as a box
// or an outline. The status line shows them as pictures and keeps the text as
// given; the run log shows the warning sign from a font that has it.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "app/ui/main_window.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/symbol_icons.hpp"

using zendri::ui::Symbol;

namespace {

// Pixels of the picture that are opaque, and of those the ones in the hue of `hue`.
struct Ink {
  int opaque = 0, in_hue = 0;
};
Ink ink(const QImage& image, int hue_low, int hue_high) {
  Ink out;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() < 128) continue;
      ++out.opaque;
      if (c.hsvSaturation() > 120 && c.hsvHue() >= hue_low && c.hsvHue() <= hue_high) ++out.in_hue;
    }
  }
  return out;
}

}  // namespace

class TestSymbols : public QObject {
  Q_OBJECT

 private slots:
  // Both signs fill a fair part of their square at every scale, the warning in
  // amber; neither is a bare outline (a box of a missing character covers little).
  void the_signs_are_pictures() {
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
      const QImage warning = zendri::ui::symbol_image(Symbol::warning, 16, ratio);
      const QImage lock = zendri::ui::symbol_image(Symbol::lock, 16, ratio, Qt::black);
      const int area = warning.width() * warning.height();
      QCOMPARE(warning.width(), qRound(16 * ratio));
      const Ink w = ink(warning, 30, 50);
      const Ink l = ink(lock, 0, 360);
      QVERIFY2(w.in_hue > area / 5, qPrintable(QString::number(w.in_hue)));
      QVERIFY2(l.opaque > area / 4 && l.opaque < area * 3 / 4, qPrintable(QString::number(l.opaque)));
    }
  }

  void the_status_line_draws_the_sign_and_keeps_the_text() {
    zendri::ui::WindowOptions options;
    options.dialogs = std::make_shared<zendri::ui::ScriptedDialogs>();
    zendri::ui::SpreadsheetApp window(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel* label = window.widgets().status_label;
    const QString text = QStringLiteral("⚠️ 자동화 중단됨 - 3행 완료 <b>");
    window.update_status(text);
    QCOMPARE(window.status_text(), text);
    QCOMPARE(label->textFormat(), Qt::RichText);
    QVERIFY(!label->text().contains(QChar(0x26A0)));
    QVERIFY(label->text().contains(QStringLiteral("<img src=\"data:image/png;base64,")));
    QVERIFY(label->text().contains(QStringLiteral("&lt;b&gt;")));  // the text itself is never markup
    // Drawn: amber in the label's first line height.
    const QImage shot = label->grab().toImage();
    QVERIFY2(ink(shot, 30, 50).in_hue > 20, "no amber sign in the status line");
    // A text without a sign stays plain.
    window.update_status(QStringLiteral("상태 <i>"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("상태 <i>"));
  }

  void the_run_log_shows_the_warning_sign_from_a_font_that_has_it() {
    QWidget parent;
    zendri::ui::RunLog log(&parent);
    log.append(std::vector<QString>{QStringLiteral("⚠️ 행 1: A열까지 입력된 채 오류"), QStringLiteral("행 2 완료")});
    const QString shown = log.text_box()->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("] ⚠ 행 1: A열까지 입력된 채 오류\n")), qPrintable(shown));
    QVERIFY(!shown.contains(QChar(0xFE0F)));
    QTextCursor at(log.text_box()->document());
    const int sign = shown.indexOf(QChar(0x26A0));
    at.setPosition(sign + 1);  // the format of the character before the cursor
    const QFont font = at.charFormat().font();
    QVERIFY2(QFontMetrics(font).inFontUcs4(0x26A0), qPrintable(font.family()));
    QCOMPARE(log.line_count(), 2);
  }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
