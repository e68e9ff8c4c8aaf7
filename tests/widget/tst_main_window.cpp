// The main window's frame: size and layout rules, the small builders, the footer
// links, the icon and the theme's fonts and field colours.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include "app/common/paths.hpp"
#include "app/ui/app_icon.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/wheel_scroll.hpp"
#include "app/ui/widgets.hpp"

using zendri::ui::ScriptedDialogs;
using zendri::ui::read_icon_file;
using zendri::ui::SpreadsheetApp;
using zendri::ui::Theme;
using zendri::ui::WindowOptions;

namespace {

void settle() {
  for (int i = 0; i < 3; ++i) QTest::qWait(10);
}

void send_wheel(QWidget* target, int delta) {
  const QPointF pos(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &event);
}

QColor pixel(QWidget* widget, QPoint at) { return widget->grab().toImage().pixelColor(at); }

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::vector<QUrl> opened_;
  std::unique_ptr<SpreadsheetApp> window_;

  std::unique_ptr<SpreadsheetApp> make_window(bool show = true) {
    WindowOptions options;
    options.dialogs = dialogs_;
    options.open_url = [this](const QUrl& url) {
      opened_.push_back(url);
      return true;
    };
    options.show = show;
    return std::make_unique<SpreadsheetApp>(std::move(options));
  }

 private slots:
  void init() {
    dialogs_ = std::make_shared<ScriptedDialogs>();
    opened_.clear();
    window_ = make_window();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    settle();
  }
  void cleanup() { window_.reset(); }

  void opens_at_1400_by_850_titled_zendri() {
    QCOMPARE(window_->size(), QSize(1400, 850));
    QCOMPARE(window_->windowTitle(), QStringLiteral("Zendri"));
    QVERIFY(!(window_->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(window_->widgets().status_label->text(), QStringLiteral("준비 완료"));
  }

  void widening_gives_all_width_to_the_left_column() {
    QCOMPARE(window_->widgets().right_side->width(), 280);
    const int left_before = window_->widgets().left_side->width();
    window_->resize(1900, 850);
    settle();
    QCOMPARE(window_->widgets().right_side->width(), 280);
    QCOMPARE(window_->widgets().left_side->width(), left_before + 500);
    // 12 outer margin, left column, 12 gap, 280, 12 outer margin.
    QCOMPARE(window_->widgets().right_column->geometry().right(), 1900 - 12 - 1);
  }

  void header_area_stays_112_high_whatever_the_height() {
    for (int height : {850, 1200, 700}) {
      const int profile_before = window_->profile_card().card()->height();
      const int sheet_before = window_->widgets().sheet_container->height();
      window_->resize(1400, height);
      settle();
      QCOMPARE(window_->config_header().widget()->height(), 112);
      QCOMPARE(window_->config_header().index_strip()->width(), 50);
      if (height == 1200) {
        // Extra height goes to the profile card and the grid.
        QVERIFY(window_->profile_card().card()->height() > profile_before);
        QVERIFY(window_->widgets().sheet_container->height() > sheet_before);
      }
    }
    // The header strip is not sized by its clipping area.
    QCOMPARE(window_->config_header().strip()->pos(), QPoint(0, 0));
    QCOMPARE(window_->config_header().strip()->parentWidget(), window_->config_header().clipping_area());
  }

  void wheel_scrolls_whole_notches_only() {
    struct Case {
      int delta;
      int lines;
    };
    for (const Case c : {Case{120, -1}, Case{-240, 2}, Case{60, 0}, Case{-119, 0}, Case{-121, 1}, Case{360, -3}}) {
      QCOMPARE(zendri::ui::wheel_lines(c.delta), c.lines);
    }

    for (int i = 0; i < 80; ++i) window_->profile_card().profile_listbox()->addItem(QStringLiteral("프로파일 %1").arg(i));
    std::vector<QString> lines;
    for (int i = 0; i < 120; ++i) lines.push_back(QStringLiteral("줄 %1").arg(i));
    window_->_add_debug_message_batch(lines);
    settle();

    for (QAbstractScrollArea* area :
         {static_cast<QAbstractScrollArea*>(window_->profile_card().profile_listbox()),
          static_cast<QAbstractScrollArea*>(window_->run_log().text_box())}) {
      QScrollBar* bar = area->verticalScrollBar();
      QVERIFY(bar->maximum() > 20);
      bar->setValue(10);
      send_wheel(area->viewport(), 120);
      QCOMPARE(bar->value(), 9);
      send_wheel(area->viewport(), -240);
      QCOMPARE(bar->value(), 11);
      send_wheel(area->viewport(), 60);  // a touchpad's half notch
      QCOMPARE(bar->value(), 11);
    }
  }

  void action_buttons_alignment_buttons_and_links_never_take_focus() {
    QCOMPARE(window_->run_control().execute_button()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(window_->run_control().stop_button()->focusPolicy(), Qt::NoFocus);
    for (auto* b : window_->widgets().alignment_buttons) QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QCOMPARE(window_->widgets().contact_link->focusPolicy(), Qt::NoFocus);
    QCOMPARE(window_->widgets().license_link->focusPolicy(), Qt::NoFocus);
    // The profile card's buttons are reached by Tab but not focused by a click;
    // the tool buttons take it.
    QCOMPARE(window_->profile_card().save_button()->focusPolicy(), Qt::TabFocus);
    QVERIFY(window_->widgets().clear_all_button->focusPolicy() & Qt::ClickFocus);

    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->profile_card().profile_name_entry()->setFocus();
    QTest::mouseClick(window_->run_control().execute_button(), Qt::LeftButton);
    QTest::mouseClick(window_->widgets().alignment_buttons[1], Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), window_->profile_card().profile_name_entry());
  }

  void alignment_buttons_are_named() {
    QCOMPARE(window_->widgets().alignment_buttons.size(), size_t{3});
    QCOMPARE(window_->widgets().alignment_buttons[0]->toolTip(), QStringLiteral("왼쪽 정렬"));
    QCOMPARE(window_->widgets().alignment_buttons[1]->toolTip(), QStringLiteral("가운데 정렬"));
    QCOMPARE(window_->widgets().alignment_buttons[2]->toolTip(), QStringLiteral("오른쪽 정렬"));
  }

  // The emoji of the program's texts are drawn with the window's font, the run
  // confirmation's 💡 in colour, never as the box of a missing character.
  void emoji_in_texts_are_drawn() {
    const auto render = [](const QString& text) {
      QImage image(64, 48, QImage::Format_ARGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setFont(zendri::ui::ui_font(10));
      painter.setPen(Qt::black);
      painter.drawText(image.rect(), Qt::AlignCenter, text);
      return image;
    };
    const QImage missing = render(QString(QChar(0x0378)));  // no character at all
    for (const QString& emoji : {QStringLiteral("💡"), QStringLiteral("⚠️")}) {
      QVERIFY2(render(emoji) != missing, qPrintable(emoji));
    }
    const QImage bulb = render(QStringLiteral("💡"));
    int coloured = 0;
    for (int y = 0; y < bulb.height(); ++y) {
      for (int x = 0; x < bulb.width(); ++x) coloured += bulb.pixelColor(x, y).hsvSaturation() > 100 ? 1 : 0;
    }
    QVERIFY2(coloured > 20, qPrintable(QString::number(coloured)));
  }

  // A character the widget's font lacks sends the first layout through every
  // installed family (a third of a second of each start under Wine) and shows a
  // box where no family has it: what the window shows at start needs none.
  void texts_at_start_are_in_their_own_font() {
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(window_.get())) continue;
      QStringList texts;
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
      if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
      if (auto* entry = qobject_cast<QLineEdit*>(widget)) texts << entry->text() << entry->placeholderText();
      if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
      }
      const QRawFont font = QRawFont::fromFont(widget->font());
      QVERIFY(font.isValid());
      if (!font.supportsCharacter(QChar(0xAC00))) QSKIP("no Korean font here");
      for (const QString& text : texts) {
        for (const char32_t c : text.toUcs4()) {
          if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format) continue;
          QVERIFY2(font.supportsCharacter(c),
                   qPrintable(QStringLiteral("U+%1 in '%2' (%3, font %4)")
                                  .arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'))
                                  .arg(text, QLatin1String(widget->metaObject()->className()), font.familyName())));
        }
      }
    }
  }

  void buttons_show_the_idle_run_state() {
    QVERIFY(window_->run_control().execute_button()->isEnabled());
    QVERIFY(!window_->run_control().stop_button()->isEnabled());
    QCOMPARE(zendri::ui::button_colours(window_->run_control().execute_button()).background, QLatin1String(Theme::ACCENT));
    QCOMPARE(zendri::ui::button_colours(window_->run_control().stop_button()).background, QLatin1String(Theme::BTN_DISABLED_BG));
    QCOMPARE(window_->run_control().execute_button()->text(), QStringLiteral("▶  자동화 시작"));
    QCOMPARE(window_->run_control().stop_button()->text(), QStringLiteral("■  강제 중단 (ESC)"));
    // The drawn colour, not only the setting.
    const QPushButton* start = window_->run_control().execute_button();
    QCOMPARE(pixel(window_->run_control().execute_button(), QPoint(4, start->height() / 2)), zendri::ui::theme_color(Theme::ACCENT));
  }

  void hover_colours_follow_the_pointer_unless_disabled() {
    QPushButton* b = window_->widgets().alignment_buttons[0];
    const auto bg = [b] { return zendri::ui::button_colours(b).background; };
    QCOMPARE(bg(), QLatin1String(Theme::SURFACE_ALT));
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(b, &enter);
    QCOMPARE(bg(), QLatin1String(Theme::ACCENT_FAINT));
    QCoreApplication::sendEvent(b, &leave);
    QCOMPARE(bg(), QLatin1String(Theme::SURFACE_ALT));
    b->setEnabled(false);
    QCoreApplication::sendEvent(b, &enter);
    QCOMPARE(bg(), QLatin1String(Theme::SURFACE_ALT));
  }

  void toggle_look_switches_colours_and_text() {
    QPushButton toggle(QStringLiteral("좌표"));
    zendri::ui::style_toggle_button(&toggle, true, QStringLiteral("입력"));
    auto c = zendri::ui::button_colours(&toggle);
    QCOMPARE(c.background, QLatin1String(Theme::TOGGLE_ON_BG));
    QCOMPARE(c.foreground, QLatin1String(Theme::TOGGLE_ON_FG));
    QCOMPARE(c.pressed_background, QLatin1String(Theme::ACCENT_HOVER));
    QCOMPARE(toggle.text(), QStringLiteral("입력"));
    zendri::ui::style_toggle_button(&toggle, false);
    c = zendri::ui::button_colours(&toggle);
    QCOMPARE(c.background, QLatin1String(Theme::TOGGLE_OFF_BG));
    QCOMPARE(c.foreground, QLatin1String(Theme::TOGGLE_OFF_FG));
    QCOMPARE(c.pressed_background, QLatin1String(Theme::ACCENT_SOFT));
    QCOMPARE(toggle.text(), QStringLiteral("입력"));
  }

  void cards_have_accent_bar_and_title() {
    auto [card, body] = zendri::ui::make_card(window_.get(), QStringLiteral("카드"), 12);
    card->resize(260, 200);
    card->show();
    settle();
    const QPoint body_pos = body->mapTo(card, QPoint(0, 0));
    QCOMPARE(body_pos.x(), 1 + 12);
    QCOMPARE(card->height() - (body_pos.y() + body->height()), 1 + 12);
    QCOMPARE(pixel(card, QPoint(0, 50)), zendri::ui::theme_color(Theme::BORDER));
    delete card;
  }

  // The address is a build setting; without one the link opens nothing and says so.
  void contact_link_opens_the_configured_address_only() {
    const QString built = QString::fromUtf8(zendri::ui::SUPPORT_CHAT_URL);
    QTest::mouseClick(window_->widgets().contact_link, Qt::LeftButton);
    if (built.isEmpty()) {
      QVERIFY(opened_.empty());
      QCOMPARE(window_->widgets().status_label->text(), QStringLiteral("문의 주소가 설정되지 않았습니다."));
    } else {
      QCOMPARE(opened_, std::vector<QUrl>{QUrl(built)});
    }

    struct Case {
      QString configured;
      std::vector<QUrl> opened;
      QString status;  // empty: unchanged
    };
    const std::vector<Case> cases = {
        {QString(), {}, QStringLiteral("문의 주소가 설정되지 않았습니다.")},
        {QStringLiteral("  "), {}, QStringLiteral("문의 주소가 설정되지 않았습니다.")},
        {QStringLiteral("https://example.org/chat?room=1"), {QUrl(QStringLiteral("https://example.org/chat?room=1"))}, {}},
        {QStringLiteral("file:///etc/passwd"), {}, QStringLiteral("문의 주소가 올바른 웹 주소가 아닙니다: file:///etc/passwd")},
    };
    for (const Case& c : cases) {
      opened_.clear();
      WindowOptions options;
      options.dialogs = dialogs_;
      options.open_url = [this](const QUrl& url) {
        opened_.push_back(url);
        return true;
      };
      options.support_chat_url = c.configured;
      options.show = false;
      SpreadsheetApp window(std::move(options));
      const QString before = window.widgets().status_label->text();
      QTest::mouseClick(window.widgets().contact_link, Qt::LeftButton);
      QTest::mouseClick(window.widgets().contact_link, Qt::RightButton);
      QCOMPARE(opened_, c.opened);
      QCOMPARE(window.widgets().status_label->text(), c.status.isEmpty() ? before : c.status);
    }
  }

  void license_link_opens_the_document_or_reports_it_missing() {
    // The test programs' folder holds no enclosed files: the viewer's lookup
    // fails and says so (the viewer itself: tst_document_viewer).
    QVERIFY(!zendri::common::_get_bundled_file_path("THIRD_PARTY_LICENSES.md"));
    QTest::mouseClick(window_->widgets().license_link, Qt::LeftButton);
    QCOMPARE(dialogs_->shown.size(), size_t{1});
    QCOMPARE(dialogs_->shown[0].title, QStringLiteral("오류"));
    QCOMPARE(dialogs_->shown[0].text, QStringLiteral("오픈소스 라이선스 파일을 찾을 수 없습니다."));
  }

  void start_event_combo_offers_every_event_and_stays_white() {
    QComboBox* combo = window_->widgets().start_event_combo;
    QCOMPARE(combo->count(), 25);
    QCOMPARE(combo->itemText(0), QString());
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->maxVisibleItems(), 25);
    QCOMPARE(pixel(combo, QPoint(6, combo->height() / 2)), zendri::ui::theme_color(Theme::SURFACE));
    combo->setEnabled(false);
    QCOMPARE(pixel(combo, QPoint(6, combo->height() / 2)), zendri::ui::theme_color(Theme::DISABLED_BG));
  }

  void korean_text_has_fonts() {
    const QString hangul = QStringLiteral("가");
    for (const QFont& font : {zendri::ui::ui_font(10), zendri::ui::console_font(9)}) {
      QVERIFY2(QFontMetrics(font).inFont(hangul.at(0)), qPrintable(QFontInfo(font).family()));
    }
    const QFont console = zendri::ui::console_font(9);
    QVERIFY2(zendri::ui::console_font_fallbacks().contains(QFontInfo(console).family()) ||
                 QFontInfo(console).family() == QLatin1String("Consolas"),
             qPrintable(QFontInfo(console).family()));
    const QFontMetrics fm(console);
    QCOMPARE(fm.horizontalAdvance(QLatin1Char('i')), fm.horizontalAdvance(QLatin1Char('W')));
    QCOMPARE(window_->widgets().status_label->font().pointSize(), 9);
  }

  void scrollbars_have_no_arrow_buttons() {
    QScrollBar* bar = window_->run_log().text_box()->verticalScrollBar();
    QCOMPARE(bar->width(), 12);
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.rect = bar->rect();
    const QRect add = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar);
    QVERIFY(add.isEmpty());
  }

  void icon_uses_the_largest_image_of_the_file() {
    const QString source = QStringLiteral(ZENDRI_SOURCE_DIR "/resources/icon.ico");
    QVERIFY(QFileInfo::exists(source));
    const QString target = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("icon.ico"));
    QFile::remove(target);
    QVERIFY(QFile::copy(source, target));
    auto window = make_window(false);
    QFile::remove(target);
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->windowIcon().availableSizes().value(0), QSize(256, 256));
    const auto sizes = QIcon(source).availableSizes();
    for (const QSize s : {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(256, 256)}) QVERIFY(sizes.contains(s));
  }

  // The icon file is read once for the start's several uses, but a file that
  // changed, went unreadable or came back is read again.
  void icon_file_is_read_again_once_it_changed() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    const auto write = [&](int side) {
      QImage image(side, side, QImage::Format_ARGB32);
      image.fill(Qt::red);
      QVERIFY(image.save(path, "PNG"));
    };
    write(16);
    QCOMPARE(read_icon_file(path).largest.size(), QSize(16, 16));
    QVERIFY(!read_icon_file(path).icon.isNull());
    write(40);
    QCOMPARE(read_icon_file(path).largest.size(), QSize(40, 40));
    QFile::remove(path);
    QVERIFY(read_icon_file(path).icon.isNull());
    QVERIFY(read_icon_file(path).largest.isNull());
    write(24);
    QCOMPARE(read_icon_file(path).largest.size(), QSize(24, 24));
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
