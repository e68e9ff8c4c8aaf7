// The footer's links without the window: the contact link hands only a
// configured web address to the browser, and "설정" is refused while a run goes
// on (its dialog itself is tested with the window in tst_settings_dialog).
#include <QLabel>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "app/ui/dialogs.hpp"
#include "app/ui/footer_links.hpp"

using namespace zendri;

namespace {

class RecordingHost final : public ui::FooterLinksHost {
 public:
  QStringList statuses;
  bool running = false;
  common::AppSettings settings;
  int applied = 0;
  void update_status(const QString& text) override { statuses << text; }
  bool run_active() const override { return running; }
  const common::AppSettings& app_settings() const override { return settings; }
  void apply_app_settings(const common::AppSettings& s) override {
    settings = s;
    ++applied;
  }
  std::filesystem::path settings_file() const override { return {}; }
};

}  // namespace

class TestFooterLinks : public QObject {
  Q_OBJECT

 private slots:
  void contact_link_opens_only_a_configured_web_address() {
    struct Case {
      QString configured;
      QString status;  // empty: the address went to the browser
    };
    const QString none = QStringLiteral("문의 주소가 설정되지 않았습니다.");
    const Case cases[] = {
        {QString(), none},
        {QStringLiteral("ftp://files.example.com/chat"),
         QStringLiteral("문의 주소가 올바른 웹 주소가 아닙니다: ftp://files.example.com/chat")},
        {QStringLiteral("javascript:alert(1)"), QStringLiteral("문의 주소가 올바른 웹 주소가 아닙니다: javascript:alert(1)")},
        {QStringLiteral("https://chat.example.com/zendri"), QString()},
        {QStringLiteral("http://chat.example.com/"), QString()},
    };
    for (const Case& c : cases) {
      QWidget window;
      RecordingHost host;
      ui::ScriptedDialogs dialogs;
      QList<QUrl> opened;
      ui::FooterLinks links(&window, host, dialogs, [&opened](const QUrl& url) {
        opened << url;
        return true;
      }, c.configured);
      links.open_support_chat();
      if (c.status.isEmpty()) {
        QCOMPARE(opened, QList<QUrl>{QUrl(c.configured)});
        QVERIFY(host.statuses.isEmpty());
      } else {
        QVERIFY2(opened.isEmpty(), qPrintable(c.configured));
        QCOMPARE(host.statuses, QStringList{c.status});
      }
    }
  }

  void settings_link_is_refused_during_a_run() {
    QWidget window;
    RecordingHost host;
    host.running = true;
    ui::ScriptedDialogs dialogs;
    ui::FooterLinks links(&window, host, dialogs, [](const QUrl&) { return true; }, QString());
    QLabel* link = links.make_settings_link(&window);
    QCOMPARE(link->text(), QStringLiteral("설정"));
    QCOMPARE(link->objectName(), QStringLiteral("settings"));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(host.statuses, QStringList{QStringLiteral("실행 중에는 설정을 바꿀 수 없습니다.")});
    QCOMPARE(host.applied, 0);
    QVERIFY(dialogs.shown.empty());
  }
};

QTEST_MAIN(TestFooterLinks)
#include "tst_footer_links.moc"
