// A run never types into this program. While a run goes on (and is not paused)
// the windows that showed when it went on take no key but ESC, the pause key and
// undo / redo (which refuse while a run goes on), no click but on the stop and
// pause buttons (and scroll bars), no menu and no drop; every command that edits
// the sheet or opens a box is disabled, and a box or menu left open from the
// pause is cancelled (run_controller); a veil over the grid says so. Which window
// had the focus before one of ours is the run launcher's (run_launcher).
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "app/platform/input_backend.hpp"
#include "app/platform/window_system.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/pace_control.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_launcher.hpp"
#include "app/ui/symbol_icons.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace {

// What a click into the window says while the run types.
constexpr const char* LOCKED_CLICK_TEXT =
    "🔒 실행 중에는 Zendri 창을 조작할 수 없습니다 - 일시정지(Pause) 후 편집하거나 ESC로 중단하세요";

const QString VEIL_TEXT =
    QStringLiteral("🔒 실행 중 - 편집 잠김 (일시정지 중 고친 셀은 남은 행에 쓰입니다. 열 설정은 다음 실행부터)");

// Swallows the input events the lock forbids. Installed on the application so
// that it sees every widget's events before the widget does.
class RunInputLock : public QObject {
 public:
  RunInputLock(SpreadsheetApp* window, RunLauncher& launcher) : QObject(window), window_(window), launcher_(launcher) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
      launcher_.own_windows();  // every window of ours is remembered as soon as it shows
      return false;
    }
    bool click = false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod:
      case QEvent::Drop:
      case QEvent::DragEnter:
      case QEvent::DragMove:
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::ContextMenu:
        click = true;
        break;
      default:
        return false;
    }
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !window_->run_controller().locks_edits()) return false;
    const RunController& run = window_->run_controller();
    if (!run.refuses_input_to(widget) && widget->window() != window_) return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
        event->type() == QEvent::ShortcutOverride) {
      const auto* key_event = static_cast<QKeyEvent*>(event);
      const int key = key_event->key();
      // ESC stops the run and the pause key pauses it, by the window's shortcuts.
      if (key == Qt::Key_Escape || key == window_->pause_qt_key()) return false;
      // Undo and redo say themselves that they wait for the run; a run cannot
      // type them (no event of the catalogue presses Z or Y).
      if ((key == Qt::Key_Z || key == Qt::Key_Y) && (key_event->modifiers() & Qt::ControlModifier)) return false;
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // no shortcut of the window either; the key press follows and goes here
        return true;
      }
    }
    if (click) {
      // Only the stop and pause buttons (and the scroll bars) take a click: no
      // command, menu, drag or cell of the window does while the run types.
      if (run.clicks_through(widget)) return false;
      const bool grid_cell = window_->grid() != nullptr && watched == window_->grid()->viewport();
      if (event->type() == QEvent::MouseButtonPress) window_->update_status(QString::fromUtf8(LOCKED_CLICK_TEXT));
      // A double click on a cell would open its editor: the run's own, perhaps.
      if (event->type() == QEvent::MouseButtonDblClick && grid_cell && window_->engine()) {
        window_->engine()->note_refused_input();
      }
      event->accept();
      return true;
    }
    // Input that reached this window while the run types may be the run's own.
    if (event->type() != QEvent::KeyRelease && window_->engine()) window_->engine()->note_refused_input();
    event->ignore();
    return true;
  }

 private:
  SpreadsheetApp* window_;
  RunLauncher& launcher_;
};

// A translucent veil over the grid's cells with the lock's note in its corner. It
// lets the mouse through: the grid still scrolls, and the row marks still show
// their tooltips.
class LockVeil : public QWidget {
 public:
  explicit LockVeil(QWidget* viewport) : QWidget(viewport) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    viewport->installEventFilter(this);
    setGeometry(viewport->rect());
    hide();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor tint = theme_color(Theme::BG);
    tint.setAlpha(70);
    p.fillRect(rect(), tint);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    // The lock is drawn (a font without colour emoji draws "🔒" as a box).
    const QString words = without_symbols(VEIL_TEXT);
    const int sign = p.fontMetrics().height();
    const QRect text = p.fontMetrics().boundingRect(words).adjusted(-8 - sign - 4, -4, 8, 4);
    const QRect badge(width() - text.width() - 12, 8, text.width(), text.height());
    QColor back = theme_color(Theme::TEXT);
    back.setAlpha(200);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(badge, 6, 6);
    paint_symbol(p, QRectF(badge.left() + 8, badge.top() + 4, sign, badge.height() - 8), Symbol::lock, Qt::white);
    p.setPen(Qt::white);
    p.drawText(badge.adjusted(8 + sign + 4, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, words);
  }
};

}  // namespace

void SpreadsheetApp::_init_run_lock() {
  QCoreApplication::instance()->installEventFilter(new RunInputLock(this, *launcher_));
  // Disabled while the lock holds, all at once: every command that edits the
  // sheet or opens a box or dialog.
  if (header_ != nullptr) run_->lock_with(header_->widget());
  QWidget* const commands[] = {w_.clear_all_button,  w_.clear_coordinates_button, w_.add_column_button,
                               w_.add_rows_button,   w_.start_coord_entry,        w_.start_event_combo,
                               w_.screen_wait_spin,  w_.window_wait_box,          w_.preview_button,
                               w_.pace_control,      w_.contact_link,             w_.license_link};
  for (QWidget* command : commands) run_->lock_with(command);
  for (QPushButton* button : w_.alignment_buttons) run_->lock_with(button);
  if (profile_commands_ != nullptr) run_->lock_with(profile_commands_->card());
  // The run's own commands take a click all the same.
  if (run_control_ != nullptr) {
    run_->keep_live(run_control_->stop_button());
    run_->keep_live(run_control_->pause_button());
  }
  connect(run_, &RunController::going_on, launcher_, &RunLauncher::arm_focus_guard);
  if (sheet_ != nullptr) {
    // The veil shows exactly while the lock holds.
    run_lock_veil_ = new LockVeil(sheet_->viewport());
    connect(run_, &RunController::state_changed, run_lock_veil_, [this] {
      const bool locked = run_->locks_edits();
      if (run_lock_veil_->isVisibleTo(sheet_->viewport()) != locked) {
        run_lock_veil_->setVisible(locked);
        if (locked) run_lock_veil_->raise();
      }
    });
  }
  launcher_->start_focus_sampling();
}

}  // namespace zendri::ui
