// "설정": the dialog shows every field of the program's settings, "저장" writes
// them to the file and the window applies them at once (the capture key in the
// capture texts and the grab, the pause key on the pause button and in the run's
// engine); a failed save says so through Dialogs and loses nothing (the dialog
// keeps every value, the old file stays); the window reads the file at start-up.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "app/automation/engine.hpp"
#include "app/common/app_settings.hpp"
#include "app/common/log_values.hpp"
#include "app/platform/fake_input.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/settings_dialog.hpp"
#include "tests/support/temp_folder.hpp"

using namespace zendri;
using platform::FakeInput;
using ui::ScriptedDialogs;
using ui::SettingsDialog;
using ui::SpreadsheetApp;
using ui::WindowOptions;
namespace vk = platform::vk;

namespace {

void choose(QComboBox* box, uint8_t key) {
  const int at = box->findData(static_cast<int>(key));
  QVERIFY(at >= 0);
  box->setCurrentIndex(at);
}


}  // namespace

class TestSettingsDialog : public QObject {
  Q_OBJECT

 private slots:
  // Every field shown as the settings hold it, and read back as changed.
  void shows_and_returns_every_field() {
    ScriptedDialogs dialogs;
    common::AppSettings current;
    current.capture_key = vk::INSERT;
    current.pause_key = vk::PAUSE;
    current.log_values_in_full = true;
    current.records_keep_days = 7;
    current.records_budget_mb = 2048;
    SettingsDialog dialog(nullptr, current, dialogs, [](const common::AppSettings&) {}, {});
    QCOMPARE(dialog.capture_key_box()->currentData().toInt(), int{vk::INSERT});
    QCOMPARE(dialog.pause_key_box()->currentData().toInt(), int{vk::PAUSE});
    QVERIFY(dialog.log_values_box()->isChecked());
    QCOMPARE(dialog.keep_days_box()->value(), 7);
    QCOMPARE(dialog.budget_box()->value(), 2048);
    QCOMPARE(dialog.values(), current);
    // Defaults: 0 (and a code outside the list) show the built-in key.
    common::AppSettings defaults;
    defaults.pause_key = 0x41;  // "A": not a choice
    SettingsDialog fresh(nullptr, defaults, dialogs, [](const common::AppSettings&) {}, {});
    QCOMPARE(fresh.capture_key_box()->currentData().toInt(), int{vk::GRAVE});
    QCOMPARE(fresh.pause_key_box()->currentData().toInt(), int{vk::GRAVE});
    QVERIFY(fresh.capture_key_box()->findData(int{vk::SCROLL}) >= 0);  // still offered
    QVERIFY(fresh.pause_key_box()->findData(int{vk::PAUSE}) >= 0);
    QVERIFY(fresh.pause_key_box()->findData(int{vk::ESCAPE}) < 0);  // never: ESC stops
    QVERIFY(!fresh.log_values_box()->isChecked());
    QCOMPARE(fresh.keep_days_box()->value(), 30);
    QCOMPARE(fresh.budget_box()->value(), 512);
  }

  // A save that fails: the error box names it, the dialog stays open with every
  // value, nobody is told; the next save goes through and is told once.
  void a_failed_save_loses_nothing() {
    ScriptedDialogs dialogs;
    int fail_next = 1;
    std::vector<common::AppSettings> written, heard;
    SettingsDialog dialog(
        nullptr, common::AppSettings{}, dialogs,
        [&](const common::AppSettings& s) {
          if (fail_next-- > 0) throw std::runtime_error("디스크가 가득 찼습니다");
          written.push_back(s);
        },
        [&](const common::AppSettings& s) { heard.push_back(s); });
    dialog.show();
    choose(dialog.capture_key_box(), vk::F1 + 7);
    dialog.keep_days_box()->setValue(90);
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    QCOMPARE(dialogs.shown.size(), size_t{1});
    QCOMPARE(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    QVERIFY(dialogs.shown[0].text.contains(QStringLiteral("디스크가 가득 찼습니다")));
    QVERIFY(dialog.isVisible());
    QVERIFY(heard.empty());
    QCOMPARE(dialog.capture_key_box()->currentData().toInt(), vk::F1 + 7);
    QCOMPARE(dialog.keep_days_box()->value(), 90);
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(written.size(), size_t{1});
    QCOMPARE(heard, written);
    QCOMPARE(heard[0].capture_key, uint8_t{vk::F1 + 7});
    QCOMPARE(heard[0].records_keep_days, 90);
  }

  // The window: settings from the data folder at start-up; "설정" saved applies
  // the keys at once and writes the file.
  void the_window_reads_and_applies_them() {
    zendri::testing::TempFolder data;
    common::AppSettings stored;
    stored.capture_key = vk::SCROLL;
    stored.pause_key = vk::PAUSE;
    common::save_app_settings(data.path() / "settings.json", stored);
    FakeInput* input = nullptr;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    WindowOptions options;
    options.dialogs = dialogs;
    options.data_dir = data.path();
    options.make_backend = [&input] {
      auto fake = std::make_unique<FakeInput>();
      input = fake.get();
      return fake;
    };
    SpreadsheetApp w(std::move(options));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.app_settings(), stored);
    QCOMPARE(w.run_control().pause_button()->text(), QStringLiteral("‖  일시정지 (Pause)"));
    QCOMPARE(w.engine()->pause_key, uint8_t{vk::PAUSE});
    QCOMPARE(w.pause_qt_key(), int{Qt::Key_Pause});
    w.on_coord_entry_click(1, w.config_header().coord_entry(1));
    QVERIFY(w.widgets().status_label->text().contains(QStringLiteral("클릭 없이 잡으려면 Scroll Lock 키")));
    w.cancel_coord_input_mode();

    // "설정" opens the dialog; F8 and Insert chosen and saved.
    QTimer::singleShot(0, [&] {
      auto* dialog = w.findChild<SettingsDialog*>();
      QVERIFY(dialog != nullptr);
      choose(dialog->capture_key_box(), vk::F1 + 7);
      choose(dialog->pause_key_box(), vk::INSERT);
      dialog->log_values_box()->setChecked(true);
      QTest::mouseClick(dialog->save_button(), Qt::LeftButton);
    });
    QTest::mouseClick(w.widgets().settings_link, Qt::LeftButton);
    QCOMPARE(w.app_settings().capture_key, uint8_t{vk::F1 + 7});
    QCOMPARE(w.run_control().pause_button()->text(), QStringLiteral("‖  일시정지 (Insert)"));
    QCOMPARE(w.engine()->pause_key, uint8_t{vk::INSERT});
    QCOMPARE(w.engine()->pause_key_name, std::string("Insert"));
    QCOMPARE(w.pause_qt_key(), int{Qt::Key_Insert});
    const auto reread = common::load_app_settings(data.path() / "settings.json");
    QCOMPARE(reread, w.app_settings());
    QVERIFY(reread.log_values_in_full);
    QVERIFY(common::log_values_in_full());  // the log writes cells in full from now on
    common::set_log_values_in_full(false);
    QVERIFY(zendri::testing::read_file_text(data.path() / "settings.json").find("\"capture_key\": 119") != std::string::npos);
    w.on_coord_entry_click(2, w.config_header().coord_entry(2));
    QVERIFY(w.widgets().status_label->text().contains(QStringLiteral("클릭 없이 잡으려면 F8 키")));
    const auto texts = input->texts(true);
    QVERIFY(std::find(texts.begin(), texts.end(), "grab 0x77") != texts.end());
    w.cancel_coord_input_mode();
  }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"
