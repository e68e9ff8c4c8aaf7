// Construction of the main window: its fields, in their order, and the layout.
#include "app/common/app_settings.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/window_frame.hpp"
#include "app/ui/status_line.hpp"
#include "app/ui/capture_controller.hpp"
#include "app/ui/header_host.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/sheet_sizes.hpp"
#include "app/ui/run_launcher.hpp"
#include "app/ui/position_preview.hpp"
#include "app/ui/selection_keys.hpp"
#include "app/ui/start_action_tools.hpp"
#include "app/ui/wheel_scroll.hpp"
#include "app/ui/footer_links.hpp"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <spdlog/logger.h>

#include <algorithm>

#include "app/common/paths.hpp"
#include "app/platform/input_backend.hpp"
#include "app/ui/automation_runtime.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/document_viewer.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/file_open_window.hpp"
#include "app/ui/progress_canvas.hpp"
#include "app/ui/run_control_card.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/startup.hpp"
#include "app/ui/status_bar_layout.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"
#include "app/ui/window_mark.hpp"

namespace zendri::ui {

namespace {

// The look of the profile name entry and the start coordinate entry: flat, a
// 1-pixel outline that turns ACCENT while focused.
QString entry_style(const char* background, int vertical_padding) {
  return QStringLiteral(
             "QLineEdit { background: %1; color: %2; border: 1px solid %3; padding: %4px 3px;"
             " selection-background-color: %5; selection-color: %2; }"
             "QLineEdit:focus { border-color: %6; }")
      .arg(QLatin1String(background), QLatin1String(Theme::TEXT), QLatin1String(Theme::BORDER_STRONG))
      .arg(vertical_padding)
      .arg(QLatin1String(Theme::ACCENT_SOFT), QLatin1String(Theme::ACCENT));
}

// Width of n average characters ("0") of a font, the way character-sized widgets
// are measured.
int char_width(const QFont& font, int n) { return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * n; }

void setup_styles_once() {
  static bool done = false;
  if (done) return;
  done = true;
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) setup_application_styles(*app);
}

// The flags of the main window. On Windows it is a top-level window of the dialog
// type with every button of an ordinary one: Windows gives it the very same frame,
// title bar, buttons and taskbar entry, and Qt's Windows plugin skips the graphics
// card probe it runs before the first ordinary window of a process (it creates a
// Direct3D 9 object to place OpenGL windows on multi-GPU machines; the program
// draws nothing with OpenGL). That probe loads the display driver at every start:
// a few hundred milliseconds under Wine, about a hundred on real hardware.
Qt::WindowFlags main_window_flags() {
#if defined(_WIN32)
  return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
         Qt::WindowCloseButtonHint;
#else
  return Qt::Window;
#endif
}

}  // namespace

SpreadsheetApp::SpreadsheetApp(WindowOptions options)
    : QMainWindow(nullptr, main_window_flags()),
      dialogs_(options.dialogs ? options.dialogs : std::make_shared<QtDialogs>()),
      logger_(options.logger),
      open_url_(options.open_url ? options.open_url
                                 : [](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      support_chat_url_(options.support_chat_url.value_or(QString::fromUtf8(SUPPORT_CHAT_URL)).trimmed()) {
  // 1. Main thread, queue, root window and title.
  _main_thread = std::this_thread::get_id();
  _ui_queue = std::make_shared<automation::UiQueue>();
  setWindowTitle(QStringLiteral("Zendri"));

  // 2. Size and place, before anything makes the native window (on Windows the
  //    first icon call does), so that it is made where it belongs.
  _place_on_screen();

  // 3. Icon, first time; background.
  _set_window_icon();
  QPalette pal = palette();
  pal.setColor(QPalette::Window, theme_color(Theme::BG));
  setPalette(pal);
  setAutoFillBackground(true);

  // 4. Process-wide widget styles, before any widget exists.
  setup_styles_once();

  // 5. Editor state: the document starts with 10 columns and 101 rows, a default
  // record, width and height for each.
  profiles_file_ = options.data_dir / "event_profiles.json";
  if (!options.data_dir.empty()) {
    common::_migrate_legacy_data_file("event_profiles.json", profiles_file_);
  }
  automation_engine_ = make_automation_engine(_ui_queue, logger_, options.make_backend, options.make_screen, &platform_);
  run_ = new RunController(automation_engine_, this);
  status_ = new StatusLine(_ui_queue, logger_, QString::fromUtf8(STATUS_HINT), this);
  status_->set_logging_allowed([this] { return !run_->locks_edits(); });
  ui_poll_timer_ = new QTimer(this);
  ui_poll_timer_->setSingleShot(true);
  connect(ui_poll_timer_, &QTimer::timeout, this, &SpreadsheetApp::_poll_ui_queue);

  // 6. The native window exists from here on (it is shown only once built).
  (void)winId();

  // 7. Icon, second time, now that the native window exists.
  _set_window_icon();

  // 8. Layout, then the configuration header and the run commands.
  _init_hosts();
  create_widgets();
  status_->attach(w_.status_label, run_log_.get());
  // A waiting capture's and a running run's key instructions stay while they last.
  status_->keep_while([this] { return capture_ != nullptr && capture().active(); });
  status_->keep_while([this] { return run_->active(); });
  _init_run_flow();
  create_grid();
  install_file_opener(*this, *profile_commands_);
  _init_run_outcomes();
  refresh_profile_list();
  settings_file_ = options.data_dir / std::string(common::APP_SETTINGS_FILE_NAME);
  std::string settings_error;
  const common::AppSettings settings = common::load_app_settings(settings_file_, &settings_error);
  if (!settings_error.empty()) add_debug_message(QString::fromStdString(settings_error));
  apply_app_settings(settings);

  // 9. ESC and the close request (closeEvent).
  setup_keyboard_shortcuts();

  // 10. To the front once.
  install_first_frame_mark(this);
  if (options.show) _bring_to_front();

  // 11. Icon, third time.
  QTimer::singleShot(300, this, [this] { _set_window_icon(); });

  // 12. Drain the UI queue now and every 50 ms from here on.
  _poll_ui_queue();
}

SpreadsheetApp::~SpreadsheetApp() {
  // The widgets go first, while the records they report to still exist: a header
  // box holding the focus commits when it lets go, which must not reach records
  // that are already destroyed.
  if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && isAncestorOf(focused)) {
    focused->clearFocus();
  }
  // A capture that still waits gives its key back while the backend exists.
  if (capture_ != nullptr) capture_->set_backend(nullptr);
  delete takeCentralWidget();
}

namespace {

// What the system adds around the client area of a top-level window (borders and
// title bar), as long as the real frame is not known yet.
constexpr int FRAME_ALLOWANCE_WIDTH = 16;
constexpr int FRAME_ALLOWANCE_HEIGHT = 40;

// Widens a scroll area by its vertical scroll bar while the bar shows.
class ScrollBarRoom : public QObject {
 public:
  ScrollBarRoom(QScrollArea* area, int width) : QObject(area), area_(area), width_(width) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
      // At once, and again once the layout has settled: the bar may show and hide
      // again within it.
      QPointer<QScrollBar> bar = static_cast<QScrollBar*>(watched);
      const auto fit = [this, bar] {
        if (!bar) return;
        const int extent = bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
        const int width = width_ + (bar->isVisibleTo(area_) ? extent : 0);
        if (area_->width() != width || area_->minimumWidth() != width) area_->setFixedWidth(width);
      };
      fit();
      QTimer::singleShot(0, area_, fit);
    }
    return false;
  }

 private:
  QScrollArea* area_;
  int width_;
};

// The run log's height: ten lines where the column has room for them beside
// the whole of what scrolls above it, else as many as the room allows and never
// under three (its minimum; the upper part then scrolls).
class RunLogRoom : public QObject {
 public:
  RunLogRoom(QWidget* column, QWidget* upper_contents, RunLog& log, int fixed_extra)
      : QObject(column), column_(column), upper_(upper_contents), log_(log), fixed_extra_(fixed_extra) {
    QWidget* text = log.text_box();
    max_ = QFontMetrics(text->font()).lineSpacing() * 10 + 12 + 2;
    // What the card adds around the text box.
    chrome_ = std::max(0, log.card()->sizeHint().height() -
                              text->sizeHint().boundedTo(text->maximumSize()).expandedTo(text->minimumSize()).height());
    column->installEventFilter(this);
    upper_contents->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
      const int spare = column_->height() - upper_->sizeHint().height() - fixed_extra_ - chrome_;
      log_.set_preferred_height(std::clamp(spare, log_.text_box()->minimumHeight(), max_));
    }
    return false;
  }

 private:
  QWidget* column_;
  QWidget* upper_;
  RunLog& log_;
  int fixed_extra_;
  int max_ = 0;
  int chrome_ = 0;
};

QScreen* screen_for_new_window() {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

void SpreadsheetApp::_place_on_screen() {
  QScreen* screen = screen_for_new_window();
  if (screen == nullptr) {
    resize(INITIAL_WIDTH, INITIAL_HEIGHT);
    return;
  }
  // The first size where it fits the screen's free area (task bar excluded),
  // centred on it.
  const QRect area = screen->availableGeometry();
  const int width = std::min(INITIAL_WIDTH, area.width() - FRAME_ALLOWANCE_WIDTH);
  const int height = std::min(INITIAL_HEIGHT, area.height() - FRAME_ALLOWANCE_HEIGHT);
  resize(width, height);
  move(area.x() + std::max(0, (area.width() - width - FRAME_ALLOWANCE_WIDTH) / 2),
       area.y() + std::max(0, (area.height() - height - FRAME_ALLOWANCE_HEIGHT) / 2));
}

void SpreadsheetApp::_keep_on_screen() {
  QScreen* screen = windowHandle() != nullptr ? windowHandle()->screen() : screen_for_new_window();
  if (screen == nullptr || isMaximized() || isFullScreen()) return;
  // The real frame, measured through the platform: the window shrinks to the free
  // area (never below its minimum) and moves wholly onto it.
  keep_frame_on_area(*this, screen->availableGeometry(), platform_.windows);
}

void SpreadsheetApp::_bring_to_front() {
  show();
  after_first_frame(this, this, [this] { _keep_on_screen(); });
  raise();
  activateWindow();
  // On top once, then an ordinary window again at the next idle moment.
  if (QWindow* handle = windowHandle()) {
    const Qt::WindowFlags normal = handle->flags();
    handle->setFlags(normal | Qt::WindowStaysOnTopHint);
    QTimer::singleShot(0, this, [this, normal] {
      if (QWindow* h = windowHandle()) h->setFlags(normal & ~Qt::WindowStaysOnTopHint);
    });
  }
}

void SpreadsheetApp::create_widgets() {
  QWidget* main_container = w_.main_container = new QWidget(this);
  main_container->setObjectName(QStringLiteral("main_container"));
  setCentralWidget(main_container);
  auto* grid = new QGridLayout(main_container);
  // Less above and below than at the sides: on a laptop screen the grid keeps
  // ten rows in view above the status and its tools.
  grid->setContentsMargins(OUTER_MARGIN, OUTER_MARGIN - 6, OUTER_MARGIN, OUTER_MARGIN - 6);
  grid->setHorizontalSpacing(12);  // the right column's margin to its left
  grid->setVerticalSpacing(0);

  // Left column: toolbar, content card, status bar.
  QWidget* left_side = w_.left_side = new QWidget(main_container);
  auto* left = new QVBoxLayout(left_side);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  _build_toolbar(left_side, left);
  left->addSpacing(4);
  _build_content_card(left_side, left);
  left->addSpacing(4);
  _build_status_bar(left_side, left);

  // Right column, fixed width: the run's controls and the profiles, then the run
  // log and the footer below them. On a screen too short for all of it the upper
  // part scrolls instead of squeezing its buttons, and the run log stays in view
  // (at least its last three lines) under it.
  auto* right_column = new QWidget(main_container);
  w_.right_column = right_column;
  right_column->setObjectName(QStringLiteral("right_column"));
  auto* right_outer = new QVBoxLayout(right_column);
  right_outer->setContentsMargins(0, 0, 0, 0);
  right_outer->setSpacing(0);
  auto* right_scroll = new QScrollArea(right_column);
  right_scroll->setObjectName(QStringLiteral("right_scroll"));
  right_scroll->setFixedWidth(RIGHT_COLUMN_WIDTH);
  right_scroll->setFrameShape(QFrame::NoFrame);
  right_scroll->setFocusPolicy(Qt::NoFocus);
  right_scroll->setWidgetResizable(true);
  right_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  right_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  right_scroll->viewport()->setAutoFillBackground(false);
  right_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  QWidget* right_side = w_.right_side = new QWidget();
  right_side->setAutoFillBackground(false);
  // As wide as the column, whatever its cards would ask for.
  right_side->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* right = new QVBoxLayout(right_side);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  run_control_ = std::make_unique<RunControlCard>(right_side);
  right->addWidget(run_control_->card());
  right->addSpacing(8);
  profile_commands_ = new ProfileCard(right_side, *profile_host_, profiles_file_);
  right->addWidget(profile_commands_->card(), 1);
  QListWidget* profile_list = profile_commands_->profile_listbox();
  scroll_by_whole_notches(profile_list->viewport(), profile_list);

  right_scroll->setWidget(right_side);
  // The scroll bar, when there is one, goes beside the column, not into it: the
  // column's buttons keep their width.
  right_scroll->verticalScrollBar()->installEventFilter(new ScrollBarRoom(right_scroll, RIGHT_COLUMN_WIDTH));
  // The run's controls always show whole; the profiles give way first.
  right_scroll->setMinimumHeight(run_control_->card()->minimumSizeHint().height());
  right_outer->addWidget(right_scroll, 1);
  right_outer->addSpacing(8);
  run_log_ = std::make_unique<RunLog>(right_column);
  run_log_->card()->setFixedWidth(RIGHT_COLUMN_WIDTH);
  right_outer->addWidget(run_log_->card(), 0, Qt::AlignLeft);
  scroll_by_whole_notches(run_log_->text_box()->viewport(), run_log_->text_box());
  right_outer->addSpacing(2);
  auto* footer = new QWidget(right_column);
  footer->setFixedWidth(RIGHT_COLUMN_WIDTH);
  auto* footer_box = new QVBoxLayout(footer);
  footer_box->setContentsMargins(0, 0, 0, 0);
  _build_footer(footer, footer_box);
  right_outer->addWidget(footer, 0, Qt::AlignLeft);
  new RunLogRoom(right_column, right_side, *run_log_, 8 + 2 + footer->sizeHint().height());
  grid->addWidget(left_side, 0, 0);
  grid->addWidget(right_column, 0, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 0);
  grid->setColumnMinimumWidth(1, RIGHT_COLUMN_WIDTH);
  grid->setRowStretch(0, 1);
}

void SpreadsheetApp::_build_toolbar(QWidget* parent, QVBoxLayout* column) {
  // The groups side by side, on two lines where the window is narrow.
  auto* toolbar = new WrappingRow(parent, 8, 4);
  toolbar->setObjectName(QStringLiteral("toolbar"));

  const auto tool_group = [parent](int left_right) {
    auto* group = new Panel(parent, Theme::SURFACE, Theme::BORDER);
    auto* row = new QHBoxLayout(group);
    // Slim top and bottom: the grid below gets the height.
    row->setContentsMargins(1 + left_right, 1 + 3, 1 + left_right, 1 + 3);
    row->setSpacing(0);
    return std::make_pair(group, row);
  };
  const auto tool_button = [](QWidget* owner, const QString& text) {
    auto* b = new QPushButton(text, owner);
    b->setProperty(ROLE_PROPERTY, QLatin1String(ROLE_TOOL));
    b->setFont(ui_font(9));
    return b;
  };

  // First group: sheet commands.
  auto [edit_group, edit_row] = tool_group(3);
  w_.clear_all_button = tool_button(edit_group, QStringLiteral("시트 초기화"));
  w_.clear_coordinates_button = tool_button(edit_group, QStringLiteral("이벤트 초기화"));
  w_.add_column_button = tool_button(edit_group, QStringLiteral("＋ 열 추가"));
  w_.add_rows_button = tool_button(edit_group, QStringLiteral("＋ 행 추가"));
  auto* separator = new Panel(edit_group, Theme::BORDER);
  separator->setFixedWidth(1);
  edit_row->addWidget(w_.clear_all_button);
  edit_row->addWidget(w_.clear_coordinates_button);
  edit_row->addSpacing(5);
  {
    auto* sep_box = new QVBoxLayout();
    sep_box->setContentsMargins(0, 3, 0, 3);
    sep_box->addWidget(separator);
    edit_row->addLayout(sep_box);
  }
  edit_row->addSpacing(5);
  edit_row->addWidget(w_.add_column_button);
  edit_row->addWidget(w_.add_rows_button);

  // Alignment group.
  auto [align_group, align_row] = tool_group(3);
  auto* align_label = make_label(align_group, QStringLiteral("정렬"), 9, false, Theme::TEXT_MUTED);
  align_row->addSpacing(4);
  align_row->addWidget(align_label);
  align_row->addSpacing(5);
  const QFont align_font = ui_font(12, true);
  const std::pair<const char*, const char*> alignments[] = {
      {"left", "왼쪽 정렬"}, {"center", "가운데 정렬"}, {"right", "오른쪽 정렬"}};
  for (const auto& [where, name] : alignments) {
    auto* b = new QPushButton(QStringLiteral("≡"), align_group);
    b->setObjectName(QStringLiteral("align_%1").arg(QLatin1String(where)));
    b->setToolTip(QString::fromUtf8(name));  // the glyph alone does not say which
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(align_font);
    b->setFixedWidth(char_width(align_font, 2) + 8);
    set_button_base_style(b, QStringLiteral("font-size: 12pt; font-weight: bold; border: 1px solid %1;"
                                            " padding: 1px; margin: 1px 2px; text-align: %2;")
                                 .arg(QLatin1String(Theme::BORDER), QLatin1String(where)));
    set_button_colours(b, {QLatin1String(Theme::SURFACE_ALT), QLatin1String(Theme::TEXT_MUTED),
                           QLatin1String(Theme::ACCENT_SOFT), QLatin1String(Theme::ACCENT_ACTIVE), {}});
    add_hover_colours(b, QLatin1String(Theme::SURFACE_ALT), QLatin1String(Theme::ACCENT_FAINT));
    w_.alignment_buttons.push_back(b);
    align_row->addWidget(b);
  }

  // Start group: the start coordinate and its event.
  auto [start_group, start_row] = tool_group(4);
  auto* start_label = make_label(start_group, QStringLiteral("첫 시작 좌표"), 9, true, Theme::TEXT);
  start_row->addWidget(start_label, 0, Qt::AlignVCenter | Qt::AlignLeft);
  start_row->addSpacing(6);
  QLineEdit* start_coord_entry = w_.start_coord_entry = new QLineEdit(start_group);
  start_coord_entry->setFont(ui_font(9));
  start_coord_entry->setStyleSheet(entry_style(Theme::WHITE, 3));
  start_coord_entry->setProperty(HIDE_CURSOR_PROPERTY, true);
  // 11 characters where there is room, 9 where the toolbar needs it (the text
  // fitter keeps a whole coordinate in view).
  start_coord_entry->setMinimumWidth(char_width(start_coord_entry->font(), 9) + 8);
  start_coord_entry->setMaximumWidth(char_width(start_coord_entry->font(), 11) + 8);
  keep_text_fitted(start_coord_entry, 6.0);  // a whole coordinate always shows
  set_resting_placeholder(start_coord_entry, QStringLiteral("위치 잡기"));
  const QString start_tip = QStringLiteral("첫 시작 좌표: 첫 행 전에 한 번만 실행할 위치와 이벤트 (없으면 비워 둡니다).\n"
                                           "칸을 누른 다음 대상 프로그램에서 원하는 곳을 클릭하면 위치가 잡힙니다.");
  start_label->setToolTip(start_tip);
  set_unbound_tooltip(start_coord_entry, start_tip);
  start_row->addWidget(start_coord_entry, 0, Qt::AlignVCenter | Qt::AlignLeft);
  start_row->addSpacing(6);
  auto* start_event_combo = new ElidingComboBox(start_group);
  w_.start_event_combo = start_event_combo;
  start_event_combo->setFont(ui_font(9));
  start_event_combo->setEditable(false);
  for (const auto& option : event_option_texts()) start_event_combo->addItem(option);
  start_event_combo->setMaxVisibleItems(static_cast<int>(event_option_texts().size()));
  start_event_combo->setFixedWidth(char_width(start_event_combo->font(), 7) + 24);
  start_event_combo->setCurrentIndex(0);
  start_event_combo->set_base_tooltip(QStringLiteral("첫 시작 좌표에서 한 번 실행할 이벤트"));
  start_row->addWidget(start_event_combo, 0, Qt::AlignVCenter | Qt::AlignLeft);
  _build_screen_wait_box(start_group, start_row);

  toolbar->add(edit_group);
  toolbar->add(align_group);
  toolbar->add(start_group);
  column->addWidget(toolbar);
}

void SpreadsheetApp::_build_content_card(QWidget* parent, QVBoxLayout* column) {
  Panel* content_card = w_.content_card = new Panel(parent, Theme::SURFACE, Theme::BORDER);
  auto* card = new QVBoxLayout(content_card);
  card->setContentsMargins(1, 1, 1, 1);
  card->setSpacing(0);

  header_ = new ConfigHeader(*header_host_, document_, content_card);
  card->addWidget(header_->widget());

  auto* line = new Panel(content_card, Theme::SHEET_GRID);
  line->setFixedHeight(1);
  card->addWidget(line);

  Panel* sheet_container = w_.sheet_container = new Panel(content_card, Theme::SURFACE);
  sheet_container->setObjectName(QStringLiteral("sheet_container"));
  sheet_container->setLayout(new QVBoxLayout());
  sheet_container->layout()->setContentsMargins(0, 0, 0, 0);
  card->addWidget(sheet_container, 1);

  column->addWidget(content_card, 1);
}

void SpreadsheetApp::_build_status_bar(QWidget* parent, QVBoxLayout* column) {
  auto* bar = new Panel(parent, Theme::SURFACE, Theme::BORDER);
  auto* row = new QGridLayout(bar);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(0);
  auto* dot = make_label(bar, QStringLiteral("●"), 8, false, Theme::ACCENT);
  dot->setContentsMargins(8, 3, 4, 1);  // level with the first line
  QLabel* status_label = w_.status_label = make_label(bar, QStringLiteral("준비 완료"), 9, false, Theme::TEXT_MUTED);
  status_label->setContentsMargins(0, 1, 0, 1);
  status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A long status never widens the window: it takes a second line (or more)
  // instead of being cut, key instructions at its end included.
  status_label->setWordWrap(true);
  QSizePolicy status_policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_policy.setHeightForWidth(true);
  status_label->setSizePolicy(status_policy);
  status_label->setMinimumWidth(0);
  row->addWidget(dot, 0, 0, Qt::AlignTop);
  row->addWidget(status_label, 0, 1);
  row->setColumnStretch(1, 1);
  // The run's settings (행 확인, 창 대기, 속도) and the position tools, in pieces
  // that wrap, beside the text or under it: the toolbar keeps its one line on
  // laptop screens.
  auto* tools = dynamic_cast<WrappingRow*>(_build_window_tools(bar));
  new StatusBarArrangement(bar, row, dot, status_label, tools, QString::fromUtf8(STATUS_HINT));
  column->addWidget(bar);
}

void SpreadsheetApp::_build_footer(QWidget* parent, QVBoxLayout* column) {
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* contact = new LinkLabel(parent, QStringLiteral("카카오톡 문의"), 8, Theme::ACCENT);
  auto* dot = make_label(parent, QStringLiteral("·"), 8, false, Theme::TEXT_FAINT);
  dot->setContentsMargins(6, 0, 6, 0);
  auto* licences = new LinkLabel(parent, QStringLiteral("오픈소스 라이선스"), 8, Theme::TEXT_MUTED);
  connect(contact, &LinkLabel::clicked, footer_, &FooterLinks::open_support_chat);
  connect(licences, &LinkLabel::clicked, footer_, &FooterLinks::open_license_document);
  w_.contact_link = contact;
  w_.license_link = licences;
  row->addStretch(1);
  row->addWidget(w_.settings_link = footer_->make_settings_link(parent));
  auto* settings_dot = make_label(parent, QStringLiteral("·"), 8, false, Theme::TEXT_FAINT);
  settings_dot->setContentsMargins(6, 0, 6, 0);
  row->addWidget(settings_dot);
  row->addWidget(contact);
  row->addWidget(dot);
  row->addWidget(licences);
  row->addStretch(1);
  column->addLayout(row);
}

}  // namespace zendri::ui

namespace zendri::ui {

QString SpreadsheetApp::status_text() const { return status_->text(); }

}  // namespace zendri::ui
