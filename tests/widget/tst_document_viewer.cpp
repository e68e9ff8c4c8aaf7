// The document viewer: the window it opens (title, size, place, styled lines,
// read-only text), closing it, and the error boxes when the document is missing
// or unreadable. The program's own THIRD_PARTY_LICENSES.md is opened as well.
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextFrame>

#include <filesystem>

#include "app/common/paths.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/document_viewer.hpp"
#include "app/ui/theme.hpp"
#include "support/temp_folder.hpp"

using namespace zendri::ui;
using zendri::common::PathEnvironment;
using zendri::testing::TempFolder;

namespace {

// Points the document lookup at one folder by setting only runtime_dir; every other field keeps
// its default. Each test can therefore choose which files the viewer finds.
PathEnvironment env_at(const std::filesystem::path& folder) {
  PathEnvironment env;
  env.runtime_dir = folder;
  return env;
}

// Finds the text area by its object name, so renaming document_text in the viewer makes this
// return null, and the helpers below use the result without a check.
QTextEdit* text_area(QWidget* viewer) { return viewer->findChild<QTextEdit*>(QStringLiteral("document_text")); }

// (style, text) of every line the viewer shows.
std::vector<std::pair<QString, QString>> shown_lines(QWidget* viewer) {
  std::vector<std::pair<QString, QString>> out;
  // A QTextDocument holds at least one block even when it has no text, so the returned list is
  // never empty.
  for (QTextBlock b = text_area(viewer)->document()->begin(); b.isValid(); b = b.next()) {
    // The style name is read from the block format's UserProperty. A block without that property
    // gives an empty style name instead of failing.
    out.emplace_back(b.blockFormat().property(QTextFormat::UserProperty).toString(), b.text());
  }
  return out;
}

// Counts from 0. A number past the end gives an invalid block with default formats, so a test
// should compare the list of lines before it looks at single blocks.
QTextBlock block_at(QWidget* viewer, int n) { return text_area(viewer)->document()->findBlockByNumber(n); }

}  // namespace

// Qt Test runs the private slots on one instance of this class, with init before and cleanup after
// each test, so members keep their state from test to test unless init resets it.
class TestDocumentViewer : public QObject {
  Q_OBJECT

  ScriptedDialogs dialogs_;
  // Lives as long as the test object, so a doc.md written by one test is still there for the next.
  // Tests that open doc.md write their own text first.
  TempFolder folder_;
  std::unique_ptr<QWidget> parent_;

 private slots:
  void init() {
    // The checks on the number of boxes shown count from zero in every test.
    dialogs_.shown.clear();
    parent_ = std::make_unique<QWidget>();
    // The placement test passes this same 1000 x 800 to document_viewer_position, so the two must
    // change together.
    parent_->setGeometry(100, 60, 1000, 800);
    parent_->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent_.get()));
  }
  // Viewers opened with this parent are its children, so this also destroys those a test left
  // open.
  void cleanup() { parent_.reset(); }

  void shows_the_document_in_styled_lines() {
    zendri::testing::write_file_text(folder_ / "doc.md",
                                     "# 제목\n## Part\n- item **bold**\n\n| 이름 | 라이선스 |\n|---|---|\n"
                                     "| Qt | LGPL |\n```\n  code\n```\n> note\n---\n");
    QWidget* viewer = _open_bundled_document(parent_.get(), "doc.md", QStringLiteral("문서"), dialogs_,
                                             env_at(folder_.path()));
    QVERIFY(viewer != nullptr);
    QVERIFY(dialogs_.shown.empty());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("문서"));
    QCOMPARE(viewer->size(), QSize(760, 680));
    QVERIFY(viewer->isWindow());
    // isWindow and a parent hold together: the viewer is a window of its own, yet Qt deletes it
    // along with its parent.
    QCOMPARE(viewer->parentWidget(), parent_.get());  // stays above its parent
    QVERIFY(viewer->isVisible());

    // The table's header row gets no line of its own: its first cell is dropped and its second
    // becomes the label in "라이선스: LGPL". The code line keeps its two leading spaces, while the
    // fence lines vanish.
    const std::vector<std::pair<QString, QString>> expected = {
        {"h1", "제목"},        {"h2", "Part"},          {"bullet", "•  item bold"},
        {"body", ""},          {"tbl-title", "Qt"},     {"tbl-field", "라이선스: LGPL"},
        {"body", ""},          {"code", "  code"},      {"note", "note"},
        {"rule", QString(44, QChar(0x2500))},           {"body", ""}};
    // A mismatch ends the test here, so the block numbers used below match the positions in the
    // expected list.
    QCOMPARE(shown_lines(viewer), expected);

    QTextEdit* area = text_area(viewer);
    QVERIFY(area->isReadOnly());
    QVERIFY(!area->textCursor().hasSelection());
    // Looks per style: fonts, colours, spacing and margins in pixels.
    const QTextBlock h1 = block_at(viewer, 0);
    QCOMPARE(h1.charFormat().font().pointSize(), 15);
    QVERIFY(h1.charFormat().font().bold());
    QCOMPARE(h1.blockFormat().bottomMargin(), 12.0);
    const QTextBlock h2 = block_at(viewer, 1);
    QCOMPARE(h2.charFormat().foreground().color(), theme_color(Theme::ACCENT_ACTIVE));
    QCOMPARE(h2.blockFormat().topMargin(), 14.0);
    const QTextBlock bullet = block_at(viewer, 2);
    // The left margin of 28 applies to every line of the block, and a text indent of -20 pulls the
    // first one back to 8, so wrapped text lines up past the bullet mark.
    QCOMPARE(bullet.blockFormat().leftMargin() + bullet.blockFormat().textIndent(), 8.0);  // first line
    QCOMPARE(bullet.blockFormat().leftMargin(), 28.0);                                      // wrapped lines
    QCOMPARE(bullet.blockFormat().bottomMargin(), 4.0);
    const QTextBlock field = block_at(viewer, 5);
    QCOMPARE(field.charFormat().foreground().color(), theme_color(Theme::TEXT_MUTED));
    QCOMPARE(field.blockFormat().leftMargin(), 20.0);
    QCOMPARE(field.blockFormat().bottomMargin(), 0.0);
    const QTextBlock code = block_at(viewer, 7);
    QCOMPARE(code.charFormat().font().pointSize(), 9);
    QCOMPARE(code.charFormat().font().families(), console_font(9).families());
    QCOMPARE(code.blockFormat().leftMargin(), 12.0);
    QCOMPARE(block_at(viewer, 9).charFormat().foreground().color(), theme_color(Theme::BORDER));
    const QTextFrameFormat frame = area->document()->rootFrame()->frameFormat();
    QCOMPARE(frame.leftMargin(), 24.0);
    QCOMPARE(frame.topMargin(), 20.0);
    QCOMPARE(area->palette().color(QPalette::Base), theme_color(Theme::SURFACE));
    QCOMPARE(area->palette().color(QPalette::Highlight), theme_color(Theme::ACCENT_SOFT));
  }

  void sits_centred_over_its_parent() {
    struct Case {
      int x, y, width, height;
      QPoint at;
    };
    // The viewer is 760 x 680. The first case gives x = 100 + (1400 - 760) / 2 = 420 and y = 50 +
    // (850 - 680) / 2 = 135. In the third, 5 - 0.5 = 4.5 becomes 4, whereas integer division
    // cutting towards zero would give 5. In the last, 10 - 130 = -120 is raised to 0.
    const std::vector<Case> cases = {
        {100, 50, 1400, 850, {420, 135}},
        {0, 0, 761, 681, {0, 0}},   // half a pixel rounds down
        {5, 5, 759, 679, {4, 4}},   // minus half a pixel rounds down too
        {10, 10, 500, 400, {0, 0}},  // never off the top-left of the screen
    };
    for (const auto& c : cases) QCOMPARE(document_viewer_position(c.x, c.y, c.width, c.height), c.at);

    zendri::testing::write_file_text(folder_ / "doc.md", "text");
    QWidget* viewer = _open_bundled_document(parent_.get(), "doc.md", QStringLiteral("문서"), dialogs_,
                                             env_at(folder_.path()));
    // The window system may put the parent somewhere other than where init asked, so the expected
    // place is worked out from where it really is.
    const QPoint origin = parent_->mapToGlobal(QPoint(0, 0));
    QCOMPARE(viewer->pos(), document_viewer_position(origin.x(), origin.y(), 1000, 800));
    // Without a parent: the fixed place.
    QWidget* lone = _open_bundled_document(nullptr, "doc.md", QStringLiteral("문서"), dialogs_,
                                           env_at(folder_.path()));
    QCOMPARE(lone->pos(), QPoint(120, 80));
    // With no parent to own it, this viewer must be deleted by hand.
    delete lone;
  }

  void closes_with_its_button_or_escape_only() {
    zendri::testing::write_file_text(folder_ / "doc.md", "# A");
    // QPointer turns null once its viewer is destroyed, which lets the test tell a deleted viewer
    // from a hidden one.
    auto open = [&] {
      return QPointer<QWidget>(_open_bundled_document(parent_.get(), "doc.md", QStringLiteral("문서"), dialogs_,
                                                      env_at(folder_.path())));
    };
    QPointer<QWidget> first = open();
    QPointer<QWidget> second = open();  // every call opens a further viewer
    QVERIFY(first && second && first != second);

    auto* close = first->findChild<QPushButton*>(QStringLiteral("document_close"));
    QCOMPARE(close->text(), QStringLiteral("닫기"));
    QCOMPARE(close->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(close, Qt::LeftButton);
    // Deletion can wait for the event loop, so this retries while events are processed instead of
    // checking once.
    QTRY_VERIFY(first.isNull());
    QVERIFY(second && second->isVisible());
    QVERIFY(parent_->isVisible());

    second->activateWindow();
    // The key goes to the text area, not the window, so Escape has to work while the text has the
    // focus.
    QTest::keyClick(text_area(second), Qt::Key_Escape);
    QTRY_VERIFY(second.isNull());
    QVERIFY(parent_->isVisible());
  }

  void missing_or_unreadable_documents_get_an_error_box() {
    TempFolder empty;
    QCOMPARE(_open_bundled_document(parent_.get(), "THIRD_PARTY_LICENSES.md", QStringLiteral("오픈소스 라이선스"),
                                    dialogs_, env_at(empty.path())),
             nullptr);
    QCOMPARE(dialogs_.shown.size(), size_t{1});
    QCOMPARE(dialogs_.shown[0].kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(dialogs_.shown[0].title, QStringLiteral("오류"));
    QCOMPARE(dialogs_.shown[0].text, QStringLiteral("오픈소스 라이선스 파일을 찾을 수 없습니다."));

    // The text "ok " fills bytes 0 to 2, so the first byte that is not UTF-8 is 0xFF at position
    // 3, as the message below reports.
    zendri::testing::write_file_text(empty / "bad.md", "ok \xFF\xFE");
    QCOMPARE(_open_bundled_document(parent_.get(), "bad.md", QStringLiteral("문서"), dialogs_,
                                    env_at(empty.path())),
             nullptr);
    // The list was not cleared after the first failure, so the second box is entry 1.
    QCOMPARE(dialogs_.shown.size(), size_t{2});
    QCOMPARE(dialogs_.shown[1].title, QStringLiteral("오류"));
    QCOMPARE(dialogs_.shown[1].text,
             QStringLiteral("문서을 열 수 없습니다:\nUTF-8 텍스트가 아닙니다: 위치 3의 바이트 0xff를 읽을 수 없습니다."));
    // A window opened with a parent still counts as its child, so this search would find a dialog
    // left behind by either failure.
    QVERIFY(parent_->findChildren<QDialog*>().isEmpty());  // no window opened
  }

  void shows_the_programs_own_licence_document() {
    // The macro comes from the build and names the source tree, so the test reads the real
    // document there.
    const std::filesystem::path folder = ZENDRI_SOURCE_DIR;
    QVERIFY(std::filesystem::exists(folder / "THIRD_PARTY_LICENSES.md"));
    QWidget* viewer = _open_bundled_document(parent_.get(), "THIRD_PARTY_LICENSES.md",
                                             QStringLiteral("오픈소스 라이선스"), dialogs_, env_at(folder));
    QVERIFY(viewer != nullptr);
    const auto lines = shown_lines(viewer);
    QVERIFY(lines.size() > 50);
    QCOMPARE(lines.front().first, QStringLiteral("h1"));
    // Every library the program links is named in a heading, and no Markdown mark
    // is left for the reader.
    QStringList headings;
    for (const auto& [style, text] : lines) {
      if (style == QLatin1String("h2") || style == QLatin1String("h3")) headings << text;
      // Code lines are shown as written, so characters that look like Markdown are allowed in
      // them.
      if (style == QLatin1String("code")) continue;
      QVERIFY2(!text.contains(QLatin1String("**")) && !text.contains(QLatin1String("](")) &&
                   !text.startsWith(QLatin1Char('|')) && !text.startsWith(QLatin1Char('#')),
               qPrintable(text));
    }
    for (const char* name : {"Qt 6", "nlohmann/json", "libzip", "zlib", "spdlog", "{fmt}"}) {
      // The filter matches part of a heading and respects case, so a heading may hold more than
      // the library's name.
      QVERIFY2(headings.filter(QString::fromUtf8(name)).size() > 0, name);
    }
  }
};

// Supplies main with a QApplication, which the widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDocumentViewer)
#include "tst_document_viewer.moc"
