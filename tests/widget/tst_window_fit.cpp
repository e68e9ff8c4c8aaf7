// The window on the screen it opens on: registered once per screen and display
// scale (see tests/CMakeLists.txt). It opens wholly on the screen's free area, and
// at every size from 1024 x 700 up to that area every control can be reached and
// shows its whole text; the profile list stays four names tall; an event name too
// long for its box shows its start and the whole name as tooltip. The window has
// the run records card as the program attaches it.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/ui/config_header.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/widgets.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/run_records_keeper.hpp"
#include "support/temp_folder.hpp"

using namespace zendri::ui;

namespace {

// Layouts settle in a few rounds (a widget's new size asks its parent again).
void settle() {
  for (int round = 0; round < 3; ++round) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

// Where a widget can be seen: inside the window, or inside a scroll area that can
// bring it into view (its whole width must show there, as no scroll area of the
// window scrolls sideways).
QString unreachable(QWidget* widget, QWidget* window) {
  for (QWidget* p = widget->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
      const QRect in_view(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
      if (in_view.left() < 0 || in_view.right() >= scroll->viewport()->width()) return QStringLiteral("cut at the side");
      return {};
    }
  }
  const QRect in_window(widget->mapTo(window, QPoint(0, 0)), widget->size());
  return window->rect().contains(in_window) ? QString() : QStringLiteral("outside the window");
}

}  // namespace

class TestWindowFit : public QObject {
  Q_OBJECT

  std::unique_ptr<zendri::testing::TempFolder> folder_;
  std::unique_ptr<SpreadsheetApp> w_;

  QRect free_area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

  // The sizes a user may give the window on this screen, from 1024 x 700 up.
  std::vector<QSize> sizes() const {
    const QSize room = free_area().size() - QSize(16, 40);
    std::vector<QSize> out;
    for (const QSize size : {QSize(1024, 700), QSize(1366, 728 - 40)}) {
      if (size.width() <= room.width() && size.height() <= room.height()) out.push_back(size);
    }
    out.push_back(room.boundedTo(QSize(1400, 850)));
    return out;
  }

 private slots:
  void init() {
    folder_ = std::make_unique<zendri::testing::TempFolder>();
    WindowOptions options;
    options.dialogs = std::make_shared<ScriptedDialogs>();
    options.data_dir = folder_->path();
    options.open_url = [](const QUrl&) { return true; };
    w_ = std::make_unique<SpreadsheetApp>(std::move(options));
    attach_run_records(*w_, folder_->path(), [](const QUrl&) { return true; });
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    settle();
  }
  void cleanup() {
    w_.reset();
    folder_.reset();
  }

  void opens_wholly_on_the_free_area() {
    const QRect area = free_area();
    QVERIFY2(area.contains(w_->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                                .arg(w_->frameGeometry().x())
                                                                .arg(w_->frameGeometry().y())
                                                                .arg(w_->frameGeometry().width())
                                                                .arg(w_->frameGeometry().height())
                                                                .arg(area.width())
                                                                .arg(area.height())));
    // 1400 x 850 where the area allows it, else as much of the area as there is.
    const QSize expected = QSize(1400, 850).boundedTo(area.size() - QSize(16, 40));
    QCOMPARE(w_->size(), expected.expandedTo(w_->minimumSizeHint()));
    // The minimum fits a 1366 x 768 laptop at 150 %.
    QVERIFY(w_->minimumSizeHint().width() <= 1366 * 2 / 3 - 16);
    QVERIFY(w_->minimumSizeHint().height() <= (768 - 40) * 2 / 3 - 40);
  }

  void every_control_is_whole_and_reachable() {
    QListWidget* list = w_->profile_card().profile_listbox();
    for (int i = 0; i < 6; ++i) list->addItem(QStringLiteral("프로파일 %1").arg(i));
    QWidget* header_strip = w_->config_header().clipping_area();
    for (const QSize size : sizes()) {
      w_->resize(size);
      settle();
      const QString at = QStringLiteral(" at %1x%2").arg(size.width()).arg(size.height());
      for (QWidget* widget : w_->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(w_.get())) continue;
        if (header_strip->isAncestorOf(widget) || w_->grid()->isAncestorOf(widget)) continue;  // they scroll with the grid
        const bool texted = qobject_cast<QAbstractButton*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) ||
                            qobject_cast<QLineEdit*>(widget) ||
                            (qobject_cast<QLabel*>(widget) && widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored);
        if (!texted) continue;
        const QString name = QStringLiteral("%1 '%2'").arg(QLatin1String(widget->metaObject()->className()),
                                                           qobject_cast<QAbstractButton*>(widget)
                                                               ? qobject_cast<QAbstractButton*>(widget)->text()
                                                               : qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                                                                               : widget->objectName());
        const QString where = unreachable(widget, w_.get());
        QVERIFY2(where.isEmpty(), qPrintable(name + QStringLiteral(" is ") + where + at));
        // Never squeezed below what its text needs.
        const QSize needed = widget->minimumSizeHint();
        QVERIFY2(widget->height() >= needed.height(), qPrintable(name + QStringLiteral(" is cut at the bottom") + at));
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget)) {
          QVERIFY2(widget->width() >= needed.width(), qPrintable(name + QStringLiteral(" is cut at the side") + at));
        }
      }
      QVERIFY2(list->viewport()->height() >= 4 * list->sizeHintForRow(0),
               qPrintable(QStringLiteral("the profile list is under four names") + at));
    }
  }

  // What a user needs in view without scrolling, at the size the window opens
  // with and at the sizes a user gives it: the run log's last three lines, a
  // long status whole (it wraps), the toolbar on one line wherever the window is
  // as wide as a 1366 pixel screen at 125 % allows or wider, and at 1366 x 768 /
  // 125 % and up ten data rows, the run card whole and the profile list's first
  // three names (a newcomer loads a profile without finding the column's bar).
  void the_essentials_show_without_scrolling() {
    const QSize logical = free_area().size();
    std::vector<QSize> window_sizes = sizes();
    window_sizes.push_back(w_->size());
    QWidget* toolbar = w_->findChild<QWidget*>(QStringLiteral("toolbar"));
    QVERIFY(toolbar != nullptr);
    QPlainTextEdit* log = w_->run_log().text_box();
    QLabel* status = w_->widgets().status_label;
    QListWidget* list = w_->profile_card().profile_listbox();
    for (int i = 0; i < 6; ++i) list->addItem(QStringLiteral("프로파일 %1").arg(i));
    auto* right_scroll = w_->findChild<QScrollArea*>(QStringLiteral("right_scroll"));
    QVERIFY(right_scroll != nullptr);
    const QString long_status =
        QStringLiteral("좌표 입력 모드: A열 - 원하는 위치를 왼쪽/오른쪽 클릭하세요, 또는 그 위치에 마우스를 두고 "
                       "캡처 키를 누르세요 (ESC로 취소). 위치가 없어 실행에서 빠진 열: A열, B열, C열, D열");
    for (const QSize size : window_sizes) {
      w_->resize(size);
      settle();
      const QString at = QStringLiteral(" at %1x%2 on %3x%4")
                             .arg(w_->width())
                             .arg(w_->height())
                             .arg(logical.width())
                             .arg(logical.height());
      const auto in_view = [this](QWidget* widget) {
        return w_->rect().contains(QRect(widget->mapTo(w_.get(), QPoint(0, 0)), widget->size()));
      };
      QVERIFY2(in_view(log), qPrintable(QStringLiteral("the run log is out of view") + at));
      const int line = QFontMetrics(log->font()).lineSpacing();
      QVERIFY2(log->viewport()->height() >= 3 * line,
               qPrintable(QStringLiteral("the run log shows %1 px, under three lines").arg(log->viewport()->height()) + at));
      w_->update_status(long_status);
      settle();
      QVERIFY2(in_view(status), qPrintable(QStringLiteral("the status is out of view") + at));
      const QRect room = status->contentsRect();
      const QRect needed =
          QFontMetrics(status->font()).boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, long_status);
      QVERIFY2(status->wordWrap() || needed.height() <= QFontMetrics(status->font()).lineSpacing() + 1,
               qPrintable(QStringLiteral("a long status is cut at the side") + at));
      QVERIFY2(needed.height() <= room.height() && needed.width() <= room.width(),
               qPrintable(QStringLiteral("a long status needs %1x%2, has %3x%4")
                              .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height()) + at));
      // The resting hint, as the status line shows it most of the time.
      w_->update_status(QString::fromUtf8(STATUS_HINT));
      settle();
      // One line: as tall as its tallest group.
      int tallest = 0;
      for (QWidget* group : toolbar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        tallest = std::max(tallest, group->height());
      }
      if (w_->width() >= 1366 * 4 / 5 - 16) {
        QVERIFY2(toolbar->height() <= tallest, qPrintable(QStringLiteral("the toolbar wraps") + at));
      }
      // The status tools beside the text where the window is wide (1920 x 1080 at
      // 150 % and up): level with its first line.
      if (w_->width() >= 1920 * 2 / 3 - 16) {
        QWidget* tools = w_->findChild<QWidget*>(QStringLiteral("window_tools"));
        QVERIFY2(tools->mapTo(w_.get(), QPoint(0, 0)).y() < status->mapTo(w_.get(), QPoint(0, status->height())).y() &&
                     tools->mapTo(w_.get(), QPoint(0, 0)).x() > status->mapTo(w_.get(), QPoint(0, 0)).x(),
                 qPrintable(QStringLiteral("the status tools are not beside the text") + at));
      }
      // 1366 x 768 at 125 % (no task bar, as under a plain window manager) and up.
      if (w_->height() >= 768 * 4 / 5 - 40 && w_->width() >= 1366 * 4 / 5 - 16) {
        const int rows = (w_->grid()->viewport()->height() - w_->grid()->rowHeight(0)) / w_->grid()->rowHeight(1);
        QVERIFY2(rows >= 10, qPrintable(QStringLiteral("%1 data rows in view").arg(rows) + at));
        // The column as it opens, scrolled to its top.
        QCOMPARE(right_scroll->verticalScrollBar()->value(), 0);
        QWidget* view = right_scroll->viewport();
        const auto in_column = [view](QWidget* widget, const QRect& rect) {
          return view->rect().contains(QRect(widget->mapTo(view, rect.topLeft()), rect.size()));
        };
        QWidget* run_card = w_->run_control().card();
        QVERIFY2(in_column(run_card, run_card->rect()), qPrintable(QStringLiteral("the run card is cut") + at));
        for (int row = 0; row < 3; ++row) {
          const QRect item = list->visualItemRect(list->item(row));
          QVERIFY2(list->viewport()->rect().contains(item) && in_column(list->viewport(), item),
                   qPrintable(QStringLiteral("profile %1 of the list is out of view").arg(row + 1) + at));
        }
      }
    }
  }

  void a_long_event_name_shows_its_start_and_a_tooltip() {
    QComboBox* combo = w_->config_header().event_combo(1);
    combo->setCurrentIndex(combo->findText(QStringLiteral("(셀)복사/붙여넣기")));
    settle();
    const bool fits = combo->fontMetrics().horizontalAdvance(combo->currentText()) < combo->width() - 24;
    QCOMPARE(combo->toolTip(), fits ? QString() : QStringLiteral("(셀)복사/붙여넣기"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("클릭")));
    QCOMPARE(combo->toolTip(), QString());
    // A narrower column: the name no longer fits, the tooltip says it whole.
    w_->grid()->setColumnWidth(0, 60);
    w_->sync_header_widths();
    settle();
    combo->setCurrentIndex(combo->findText(QStringLiteral("(셀)복사/붙여넣기")));
    QCOMPARE(combo->toolTip(), QStringLiteral("(셀)복사/붙여넣기"));
  }
};

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
