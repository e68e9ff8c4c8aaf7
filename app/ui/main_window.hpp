// The main window. It keeps one editor document (shape, column records, size
// caches, alignment maps, start action), the grid that holds the cell texts, and
// the components that own their widgets: the configuration header, the run-control
// card, the profile card and the run log. It builds and wires them, and carries
// the commands that need more than one of them. One source file per concern:
//   main_window.cpp           construction and the layout
//   main_window_shape.cpp     inserting and deleting columns and rows, context menus
//   main_window_icon.cpp      the window icon procedure
//   main_window_feedback.cpp  UI queue drain, status bar, progress bar, run log, buttons
//   main_window_run.cpp       the launch's names (run_launcher), stop requests, ESC, closing
//   main_window_grid.cpp      the grid: creation, bindings, note row, clearing
//   main_window_alignment.cpp text alignment and the alignment maps
//   main_window_sizes.cpp     the sizes' and header sync's names (sheet_sizes)
//   main_window_selection.cpp the names of Ctrl+A, Ctrl+Shift+arrows, Ctrl+D, Ctrl+R
//   main_window_resume.cpp    the run launcher's wiring, the pause key
//   main_window_lock.cpp      no edits during a run: the event filter and the veil
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/automation/coordinate_capture.hpp"
#include "app/common/app_settings.hpp"
#include "app/automation/engine.hpp"
#include "app/automation/run_outcomes.hpp"
#include "app/automation/ui_queue.hpp"
#include "app/common/constants.hpp"
#include "app/editor/document.hpp"
#include "app/editor/undo_history.hpp"
#include "app/editor/selection_fill.hpp"
#include "app/profiles/column_settings.hpp"
#include "app/profiles/models.hpp"
#include "app/ui/automation_runtime.hpp"
#include "app/ui/build_config.hpp"
#include "app/ui/dialogs.hpp"

class QAbstractScrollArea;
class QComboBox;
class QHBoxLayout;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QShortcut;
class QPushButton;
class QStandardItemModel;
class QTimer;
class QUrl;
class QVBoxLayout;
class QWheelEvent;

namespace spdlog {
class logger;
}

namespace zendri::platform {
class InputBackend;
class ScreenReader;
class WindowSystem;
}

namespace zendri::ui {

class CaptureBar;
class CaptureController;
class CaptureHost;
class ConfigHeader;
class ConfigHeaderHost;
class FooterLinks;
class FooterLinksHost;
class PaceControl;
class PositionPreview;
class PositionPreviewHost;
class RowCheckControl;
class Panel;
class ProfileCard;
class ProfileCardHost;
class RunControlCard;
class RunController;
class RunLauncher;
class RunLauncherHost;
class RunLog;
class RunOutcomeMarks;
class SelectionKeys;
class SelectionKeysHost;
class SettingSpinBox;
class SheetEditor;
class StartActionHost;
class StartActionTools;
class SheetEditorHost;
class SheetGrid;
class SheetSizes;
class SheetSizesHost;
class StatusLine;
class UiQueueDrain;
class HeaderInput;
class RunRecordsKeeper;

// The status bar's resting text.
inline constexpr const char* STATUS_HINT =
    "엑셀에서 데이터를 복사한 후 Ctrl+V로 붙여넣기 하세요. 열 헤더 경계선을 드래그하여 열 너비를 조절할 수 있습니다.";

// What the window takes from the outside; every member has a working default.
struct WindowOptions {
  // Message boxes and file dialogs; QtDialogs when null.
  std::shared_ptr<Dialogs> dialogs;
  // The program's logger; run-log lines are also written to it. May be null.
  std::shared_ptr<spdlog::logger> logger;
  // The data folder; the profile store lives in it. Empty: the current folder.
  std::filesystem::path data_dir;
  // Opens an address in the web browser; QDesktopServices when null.
  std::function<bool(const QUrl&)> open_url;
  // The footer's contact address; the build's SUPPORT_CHAT_URL when unset.
  std::optional<QString> support_chat_url;
  // Whether the constructor shows the window and brings it to the front.
  bool show = true;
  // The input backend of the runs; the platform's own when empty (tests pass a
  // recording fake).
  std::function<std::unique_ptr<platform::InputBackend>()> make_backend;
  // The screen the runs' checks and the header's patches read; the platform's
  // own when empty.
  std::function<std::unique_ptr<platform::ScreenReader>()> make_screen;
};

// Read-only pointers to the window's own widgets (toolbar, layout frames, status
// bar, footer), for layout checks and tests. The components own theirs.
struct WindowWidgets {
  QWidget* main_container = nullptr;
  QWidget* left_side = nullptr;
  QWidget* right_side = nullptr;
  QWidget* right_column = nullptr;  // the scroll area holding right_side, the run log and the footer
  QPushButton* clear_all_button = nullptr;
  QPushButton* clear_coordinates_button = nullptr;
  QPushButton* add_column_button = nullptr;
  QPushButton* add_rows_button = nullptr;
  std::vector<QPushButton*> alignment_buttons;  // left, center, right
  QLineEdit* start_coord_entry = nullptr;
  QComboBox* start_event_combo = nullptr;
  QDoubleSpinBox* screen_wait_spin = nullptr;  // the profile's screen-check wait time
  QDoubleSpinBox* window_wait_box = nullptr;  // the profile's wait for a bound window
  QPushButton* preview_button = nullptr;      // "위치 보기"
  QPushButton* capture_all_button = nullptr;  // "위치 잡기"
  QLabel* settings_link = nullptr;            // "설정" in the footer
  PaceControl* pace_control = nullptr;        // "속도"
  RowCheckControl* row_check_control = nullptr;  // "행 확인"
  Panel* content_card = nullptr;
  Panel* sheet_container = nullptr;
  QLabel* status_label = nullptr;
  QLabel* contact_link = nullptr;
  QLabel* license_link = nullptr;
};

class SpreadsheetApp : public QMainWindow {
  Q_OBJECT

 public:
  // The event catalogue, read by the run-plan validation.
  static constexpr const auto& EVENT_SPECS = common::EVENT_SPECS;

  static constexpr int INITIAL_WIDTH = 1400;
  static constexpr int INITIAL_HEIGHT = 850;
  static constexpr int RIGHT_COLUMN_WIDTH = 280;
  static constexpr int OUTER_MARGIN = 12;
  static constexpr int UI_POLL_INTERVAL_MS = 50;
  static constexpr int STATUS_RESET_MS = 3000;  // StatusLine::RESET_MS
  static constexpr int WHEEL_DELTA_PER_LINE = 120;
  static constexpr int RESIZE_CHECK_MS = 60;  // SheetSizes::RESIZE_CHECK_MS

  explicit SpreadsheetApp(WindowOptions options = {});
  ~SpreadsheetApp() override;

  SpreadsheetApp(const SpreadsheetApp&) = delete;
  SpreadsheetApp& operator=(const SpreadsheetApp&) = delete;

  // ===========================================================================
  // The document, the grid and the components
  // ===========================================================================
  editor::EditorDocument& document() { return document_; }
  // Every edit of the grid with the document, and the one undo history (Ctrl+Z /
  // Ctrl+Y, refused while a run types).
  SheetEditor& sheet_editor() const { return *editor_; }
  const editor::EditorDocument& document() const { return document_; }
  SheetGrid* grid() const { return sheet_; }
  ConfigHeader& config_header() const { return *header_; }
  bool has_config_header() const { return header_ != nullptr; }
  RunControlCard& run_control() const { return *run_control_; }
  ProfileCard& profile_card() const { return *profile_commands_; }
  RunLog& run_log() const { return *run_log_; }
  const WindowWidgets& widgets() const { return w_; }
  Dialogs& dialogs() { return *dialogs_; }
  QString status_text() const;
  // Row outcome marks of the latest run (owned by the grid).
  RunOutcomeMarks* run_marks() const { return run_marks_; }
  const automation::CoordinateCapture& capture() const;
  // The grid's Ctrl+A, Ctrl+Shift+arrow, Ctrl+D and Ctrl+R (selection_keys).
  SelectionKeys& selection_keys() const { return *selection_; }
  bool automation_running() const;
  // The run's one state (idle, running, paused, stopping) and its worker.
  RunController& run_controller() const { return *run_; }
  std::shared_ptr<automation::AutomationEngine> engine() const { return automation_engine_; }
  // The program's settings (keys, log detail, run records): applied to every
  // part at once (at start-up from the data folder's settings file, and after
  // "설정" saved them); the footer's "설정" opens their dialog (footer_links).
  void apply_app_settings(const common::AppSettings& settings);
  const common::AppSettings& app_settings() const { return app_settings_; }
  // The Qt key of the pause key (the window's own shortcut).
  int pause_qt_key() const;
  // The run records (report, pictures) when attached (attach_run_records): told
  // of each run before its worker starts and of the run settings shown again.
  RunRecordsKeeper* run_records = nullptr;
  // The one place the window and its components reach the platform through.
  const UiPlatform& ui_platform() const { return platform_; }
  std::shared_ptr<automation::UiQueue> ui_queue() const { return _ui_queue; }
  const std::filesystem::path& profiles_file() const { return profiles_file_; }
  bool has_logger() const { return logger_ != nullptr; }
  // Whether a coordinate capture is polling the mouse buttons.
  bool capture_polling() const;

  // ---------------------------------------------------------------------------
  // Run feedback (main_window_feedback.cpp). Callable from any thread: off the
  // main thread each puts its UI message on the queue instead.
  void _poll_ui_queue();
  void update_status(const QString& text);
  void update_status(const std::string& text) { update_status(QString::fromStdString(text)); }
  void add_debug_message(const QString& text);
  void add_debug_message(const std::string& text) { add_debug_message(QString::fromStdString(text)); }
  void _add_debug_message_batch(const std::vector<QString>& messages);
  void _update_progress_bar(double value, double maximum, const QString& text);
  void _set_automation_buttons_state(bool running = false);

  // ---------------------------------------------------------------------------
  // Stopping and closing (main_window_run.cpp)
  void force_stop_automation();
  void on_escape_key();
  void _request_automation_stop();
  void on_closing();

  // ---------------------------------------------------------------------------
  // The grid (main_window_grid.cpp)
  void apply_note_row_display();
  void on_rows_moved();
  void clear_all();

  // ---------------------------------------------------------------------------
  // Shape of the grid (main_window_shape.cpp). Column numbers and grid row
  // numbers from 1 (grid row 1 is the note row). Each insertion or deletion is one
  // step of the grid's undo history carrying the document's records, sizes and
  // alignments with the cells.
  void insert_column_before(int column);
  void insert_column_after(int column);
  void delete_column(int column);
  void insert_row_before(int row);
  void insert_row_after(int row);
  void delete_row(int row);
  bool _insert_columns_at(int position, int count = 1);
  bool _delete_columns_at(int first, int count = 1);
  bool _insert_rows_at(int position, int count = 1);
  bool _delete_rows_at(int first, int count = 1);
  // Called with a context menu about to open (tests answer it instead of a user).
  std::function<void(QMenu*)> menu_hook;

  // Add commands of the toolbar
  void add_column();
  void add_rows();

  // ---------------------------------------------------------------------------
  // Region selection and fill by keyboard (main_window_selection.cpp; the work is
  // SelectionKeys')
  void select_contiguous_region();
  void select_contiguous_direction(editor::Direction direction);
  void fill_from_adjacent_cells(editor::FillDirection direction);

  // ---------------------------------------------------------------------------
  // Text alignment (main_window_alignment.cpp). Grid indices from 0.
  void apply_text_alignment(const QString& align);
  // Shows exactly the document's three maps in the grid (entries inside the grid).
  void _apply_alignment_cache();

  // ---------------------------------------------------------------------------
  // Sizes and header sync (main_window_sizes.cpp; the work is SheetSizes')
  std::vector<int> _get_sheet_column_widths() const;
  std::vector<int> _get_sheet_row_heights() const;
  void _sync_sheet_dimension_cache();
  void _apply_sheet_dimensions();
  void sync_header_widths();
  void sync_header_scroll();

  // ---------------------------------------------------------------------------
  // Configuration header (config_header.cpp) as the window's other parts use it
  void _setup_config_headers();
  QString get_column_label(int column);
  void clear_all_coordinates();
  // The header's records taken from its widgets, and the start action from the
  // toolbar; throws profiles::ColumnSettingsError on a bad number.
  void _sync_live_column_settings();

  // ---------------------------------------------------------------------------
  // Coordinate capture and the start action (main_window_capture.cpp)
  void on_coord_entry_click(int column, QLineEdit* entry);
  void on_start_coord_click();
  void cancel_coord_input_mode();
  void set_coord_from_click(int x, int y);
  // Delete / BackSpace in the start coordinate entry.
  void clear_start_coordinate();
  // The toolbar's start action, its chain mark and the waits around it
  // (start_action_tools).
  StartActionTools& start_action_tools() const { return *start_tools_; }
  static QString _format_coordinate_display(const QString& stored);

  // ---------------------------------------------------------------------------
  // Bound positions and the position preview (main_window_windows.cpp)
  // "위치 보기": every position over the screens (position_preview).
  PositionPreview& position_preview() const { return *preview_; }

  // ---------------------------------------------------------------------------
  // Runs (main_window_run.cpp, main_window_resume.cpp)
  void execute_automation();
  // The launch, "이어서 실행", "오류 행만", "선택 행만", the pause command and the
  // focus hand-back (run_launcher).
  RunLauncher& run_launcher() const { return *launcher_; }

  // ---------------------------------------------------------------------------
  // Profiles (main_window_profiles.cpp; the commands live in the profile card)
  void save_profile();
  void load_profile();
  void delete_profile();
  void export_profile();
  void import_profile();
  void refresh_profile_list();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Construction and layout (main_window.cpp)
  void create_widgets();
  void _build_toolbar(QWidget* parent, QVBoxLayout* column);
  void _build_content_card(QWidget* parent, QVBoxLayout* column);
  void _build_status_bar(QWidget* parent, QVBoxLayout* column);
  void _build_screen_wait_box(QWidget* group, QHBoxLayout* row);
  void _build_row_check_box(QWidget* group, QHBoxLayout* row);
  void _build_footer(QWidget* parent, QVBoxLayout* column);
  void _bring_to_front();
  // The first size and place: 1400 x 850 where it fits the free area of the screen
  // the window opens on, centred; once shown, wholly on that area.
  void _place_on_screen();
  void _keep_on_screen();
  void _set_window_icon();
  void setup_keyboard_shortcuts();
  void create_grid();
  void _init_run_flow();
  void _init_run_outcomes();

  // The hosts of the components and the sheet editor (main_window_hosts.cpp).
  void _init_hosts();
  // The grid's context menus and the editor attached to the grid (main_window_shape.cpp).
  void _bind_grid_menus();

  // Capture

  // Runs: the launch's checks as the launch names them (the work is RunLauncher's)
  std::pair<bool, QString> _validate_automation_plan(const std::vector<automation::PlanEntry>& plan,
                                                     const automation::RowData& rows) const;
  automation::AutomationSettings _build_automation_settings_snapshot() const;
  // The edit lock's event filter and veil (main_window_lock.cpp).
  void _init_run_lock();
  // --- State -------------------------------------------------------------------
  // Thread and reporting channel; the queue is shared with the engine and the
  // worker, which may outlive the window.
  std::thread::id _main_thread;
  std::shared_ptr<automation::UiQueue> _ui_queue;
  std::shared_ptr<Dialogs> dialogs_;
  std::shared_ptr<spdlog::logger> logger_;
  std::function<bool(const QUrl&)> open_url_;
  QString support_chat_url_;
  std::filesystem::path profiles_file_;

  // The editor document and the grid holding the cell texts.
  editor::EditorDocument document_;
  SheetGrid* sheet_ = nullptr;
  // Every edit of the grid with the document: shape steps, undo and redo, loads.
  std::unique_ptr<SheetEditorHost> sheet_host_;
  std::unique_ptr<ConfigHeaderHost> header_host_;
  std::unique_ptr<SheetEditor> editor_;

  // Components.
  ConfigHeader* header_ = nullptr;
  std::unique_ptr<RunControlCard> run_control_;
  std::unique_ptr<RunLog> run_log_;
  ProfileCard* profile_commands_ = nullptr;
  std::unique_ptr<ProfileCardHost> profile_host_;
  WindowWidgets w_;
  RunOutcomeMarks* run_marks_ = nullptr;  // owned by the grid

  // The run.
  std::shared_ptr<automation::AutomationEngine> automation_engine_;
  UiPlatform platform_;  // owned by the engine's bundle
  RunController* run_ = nullptr;
  // The launch, the offers, the outcome marks, the pause button, the focus hand-back.
  RunLauncher* launcher_ = nullptr;
  std::unique_ptr<RunLauncherHost> launcher_host_;
  QWidget* run_lock_veil_ = nullptr;  // over the grid while the lock holds

  // Bound positions and the preview.
  QWidget* _build_window_tools(QWidget* parent);
  // "위치 잡기", a group of the toolbar.
  QWidget* _build_capture_tools(QWidget* group);  // the "위치 잡기" button, in the given group
  StartActionTools* start_tools_ = nullptr;
  std::unique_ptr<StartActionHost> start_host_;
  PositionPreview* preview_ = nullptr;
  std::unique_ptr<PositionPreviewHost> preview_host_;

  // The program's settings and their file; the pause key's shortcut.
  common::AppSettings app_settings_;
  std::filesystem::path settings_file_;
  QShortcut* pause_shortcut_ = nullptr;
  // The footer's links: "설정", the contact address, the licence text.
  FooterLinks* footer_ = nullptr;
  std::unique_ptr<FooterLinksHost> footer_host_;

  // Coordinate capture.
  CaptureController* capture_ = nullptr;
  std::unique_ptr<CaptureHost> capture_host_;

  // Selection by keyboard.
  SelectionKeys* selection_ = nullptr;
  std::unique_ptr<SelectionKeysHost> selection_host_;

  // The status label, its return to the hint, the run log's lines (status_line).
  StatusLine* status_ = nullptr;
  // The grid's sizes with the document's caches, and the header following them.
  SheetSizes* sizes_ = nullptr;
  std::unique_ptr<SheetSizesHost> sizes_host_;
  QTimer* ui_poll_timer_ = nullptr;
  std::shared_ptr<UiQueueDrain> ui_drain_;

  // Window icon.
  QIcon _window_icon_photo;  // must stay alive while the window shows it
  std::filesystem::path _window_icon_handles_path;
  void* _window_icon_handles[2] = {nullptr, nullptr};  // native big and small icons (Win32)

  bool closing_ = false;
};

}  // namespace zendri::ui
