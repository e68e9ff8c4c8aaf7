// The main window: owns every piece of editor state and the run's reporting
// channel. Its behaviour is spread over one source file per concern:
//   main_window.cpp           construction, fields and the layout
//   main_window_builders.cpp  card, action button, hover colours, wheel, toggle look
//   main_window_icon.cpp      the window icon procedure
//   main_window_feedback.cpp  UI queue drain, status bar, progress bar, run log, buttons
//   main_window_run.cpp       stop requests, ESC and closing
//   main_window_grid.cpp      the grid: creation, bindings, note row, clearing
//   main_window_alignment.cpp text alignment and the alignment maps
//   main_window_sizes.cpp     size caches, resize handlers, header sync
//   main_window_selection.cpp Ctrl+A, Ctrl+Shift+arrows, Ctrl+D and Ctrl+R
//   main_window_resume.cpp    row outcome marks, runs over chosen rows, pause
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>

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
#include "app/automation/engine.hpp"
#include "app/automation/run_outcomes.hpp"
#include "app/automation/ui_queue.hpp"
#include "app/common/constants.hpp"
#include "app/editor/selection_fill.hpp"
#include "app/profiles/column_settings.hpp"
#include "app/profiles/models.hpp"
#include "app/ui/build_config.hpp"
#include "app/ui/dialogs.hpp"

class QAbstractScrollArea;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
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
}

namespace zendri::ui {

class Panel;
class ProfileCard;
class ProfileCardHost;
class ProgressCanvas;
class RunOutcomeMarks;
class SettingSpinBox;
class SheetGrid;
class HeaderInput;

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
  static constexpr int STATUS_RESET_MS = 3000;
  static constexpr int MAX_DEBUG_LINES = 500;
  static constexpr int WHEEL_DELTA_PER_LINE = 120;

  explicit SpreadsheetApp(WindowOptions options = {});
  ~SpreadsheetApp() override;

  SpreadsheetApp(const SpreadsheetApp&) = delete;
  SpreadsheetApp& operator=(const SpreadsheetApp&) = delete;

  // ---------------------------------------------------------------------------
  // Construction and layout (main_window.cpp)
  void create_widgets();
  Dialogs& dialogs() { return *dialogs_; }

  // ---------------------------------------------------------------------------
  // Widget builders (main_window_builders.cpp)
  // Returns (outer card frame, body frame); the caller places the outer frame.
  std::pair<Panel*, Panel*> _create_card(QWidget* parent, const QString& title, int inset = 12);
  QPushButton* _make_action_button(QWidget* parent, const QString& text, std::function<void()> command,
                                   const char* background, const char* active_background);
  void _add_hover(QPushButton* button, const char* normal_background, const char* hover_background);
  // Scrolls `target` by the event's whole notches and consumes the event.
  bool _on_mousewheel(QWheelEvent* event, QAbstractScrollArea* target);
  // Lines one wheel delta scrolls: minus delta / 120, truncated toward zero.
  static int wheel_lines(int delta);
  void _style_toggle_button(QPushButton* button, bool on, std::optional<QString> text = std::nullopt);

  // ---------------------------------------------------------------------------
  // Window icon (main_window_icon.cpp)
  void _set_window_icon();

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
  void _update_progress_text_position();
  void _set_automation_buttons_state(bool running = false);
  bool _is_main_thread() const { return std::this_thread::get_id() == _main_thread; }

  // ---------------------------------------------------------------------------
  // Stopping and closing (main_window_run.cpp)
  void setup_keyboard_shortcuts();
  void force_stop_automation();
  void on_escape_key();
  void _request_automation_stop();
  void on_closing();
  // Waits at most `bound` for a run's worker to end; true when none is running.
  bool wait_for_worker(std::chrono::milliseconds bound) const;

  // ---------------------------------------------------------------------------
  // The grid (main_window_grid.cpp)
  void create_grid();
  void apply_note_row_display();
  void on_rows_moved();
  void clear_all();

  // ---------------------------------------------------------------------------
  // Add commands of the toolbar (main_window_add.cpp)
  // Inserts `count` default columns before column number `position` (clamped into
  // 1..max_cols + 1), moving the records, widths and column alignments of the
  // columns behind them along; selects the first new column. True on success.
  bool _insert_columns_at(int position, int count = 1);
  void add_column();
  void add_rows();
  // The integer input dialog; nullopt when cancelled.
  std::optional<int> _ask_integer_dialog(const QString& title, const QString& prompt, int initial, int minimum,
                                         int maximum);

  // ---------------------------------------------------------------------------
  // Region selection and fill by keyboard (main_window_selection.cpp)
  void _bind_selection_shortcuts();
  void select_contiguous_region();
  void select_contiguous_direction(editor::Direction direction);
  void fill_from_adjacent_cells(editor::FillDirection direction);

  // ---------------------------------------------------------------------------
  // Text alignment (main_window_alignment.cpp). Grid indices from 0.
  void apply_text_alignment(const QString& align);
  // Shows exactly the three maps in the grid (entries inside the grid only).
  void _apply_alignment_cache();
  void _shift_alignments_for_column_insert(int index, int count);
  void _shift_alignments_for_column_delete(int index, int count);
  void _shift_alignments_for_row_insert(int index, int count);
  void _shift_alignments_for_row_delete(int index, int count);

  // ---------------------------------------------------------------------------
  // Sizes and header sync (main_window_sizes.cpp)
  std::vector<int> _get_sheet_column_widths() const;
  std::vector<int> _get_sheet_row_heights() const;
  void _sync_sheet_dimension_cache();
  void _apply_sheet_dimensions();
  // The size caches as lists for columns 1..max_cols and rows 1..max_rows, the
  // default size where a cache has no entry.
  std::vector<int> _cached_column_widths() const;
  std::vector<int> _cached_row_heights() const;
  void _on_column_resized(int column, int width);
  void _on_row_resized(int row, int height);
  void _finish_column_resize();
  void _finish_row_resize();
  void _apply_width_to_selected_columns(int column);
  void _apply_height_to_selected_rows(int row);
  void sync_header_widths();
  void sync_header_scroll();
  void _queue_header_scroll_sync();
  static constexpr int RESIZE_CHECK_MS = 60;

  // ---------------------------------------------------------------------------
  // Thread and reporting channel
  std::thread::id _main_thread;
  // Shared with the engine and the worker, which may outlive the window.
  std::shared_ptr<automation::UiQueue> _ui_queue;
  QWidget* root = nullptr;

  // Grid size and dimensions (grid set-up and resizing add their operations)
  int max_cols = 10;
  int max_rows = 101;
  std::map<int, int> column_widths;
  int default_column_width = 120;
  std::map<int, int> row_heights;
  int default_row_height = 28;
  int config_header_row_height = 28;
  int config_header_height = 112;

  // Coordinate capture state (the target and release flag live in _capture)
  QPointer<QTimer> coord_timer;

  // Profiles and the run
  std::filesystem::path profiles_file;
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<automation::AutomationEngine> automation_engine;
  bool automation_running = false;
  // Set while a run's worker thread is alive; the worker holds its own reference.
  std::shared_ptr<std::atomic<bool>> _worker_alive = std::make_shared<std::atomic<bool>>(false);

  // Status bar and run log
  QTimer* _status_reset_job = nullptr;
  int _debug_line_count = 0;

  // Start coordinate, event choices and alignment maps
  QString start_coordinate;
  QString start_event;
  std::vector<QString> event_options;
  std::map<std::pair<int, int>, QString> cell_alignments;
  std::map<int, QString> row_alignments;
  std::map<int, QString> column_alignments;
  std::optional<std::pair<int, int>> ctrl_shift_selection_anchor;
  std::optional<std::pair<int, int>> ctrl_shift_selection_focus;
  QTimer* _header_scroll_job = nullptr;
  // Pending resizes: the column (row) whose size waits to be given to the
  // selection, and the timer that waits for the end of the drag.
  std::optional<int> _pending_column_resize;
  std::optional<int> _pending_row_resize;
  QTimer* _column_resize_job = nullptr;
  QTimer* _row_resize_job = nullptr;
  std::map<int, QString> _column_label_cache;

  // ===========================================================================
  // Configuration header, coordinate capture and run launch
  // (main_window_header.cpp, main_window_capture.cpp, main_window_run.cpp)
  // ===========================================================================
  // Column records and their seven field views.
  profiles::ColumnConfigMap column_configs;
  profiles::ColumnCoordinates column_coordinates{column_configs};
  profiles::ColumnEvents column_events{column_configs};
  profiles::ColumnDelays column_delays{column_configs};
  profiles::ColumnIncrementModes column_increment_mode{column_configs};
  profiles::ColumnRepeatModes column_repeat_mode{column_configs};
  profiles::ColumnRepeatCounts column_repeat_count{column_configs};
  profiles::ColumnModes column_modes{column_configs};

  // Header widgets by column number; replaced at every header build.
  std::map<int, QLineEdit*> coord_entries;
  std::map<int, QPushButton*> mode_buttons;
  std::map<int, QComboBox*> event_combos;
  std::map<int, QPushButton*> repeat_buttons;
  std::map<int, SettingSpinBox*> repeat_spinboxes;
  std::map<int, QPushButton*> increment_buttons;
  std::map<int, SettingSpinBox*> delay_spinboxes;
  // The column context menu: a right click or Ctrl+click anywhere in a header cell.
  std::function<void(int column, const QPoint& global_pos)> column_menu_hook;

  enum class SettingKind { repeat_count, delay };

  void _init_run_flow();
  void _setup_config_headers();
  QString get_column_label(int column);
  void on_event_change(int column, const QString& text);
  void toggle_repeat_mode(int column);
  void toggle_increment_mode(int column);
  // `report`: show the status line (not when another window took the focus).
  void on_repeat_count_change(int column, const QString& text, bool report = true);
  void on_delay_change(int column, const QString& text, bool report = true);
  // column number or automation::START_COORDINATE_TARGET
  void clear_coordinate(int target);
  void clear_all_coordinates();
  void _move_event_combobox_focus(int column, int direction);
  void _focus_and_select_combobox(QComboBox* combo);
  void _move_setting_spinbox_focus(SettingKind kind, int column, int direction);
  void _focus_and_select_spinbox(SettingSpinBox* spinbox);
  // Scrolls the grid (and so the header) until the column is in view.
  void _show_header_column(int column);
  // A wheel turn over the header that no box takes: the grid scrolls sideways.
  void _scroll_header_by_wheel(QWheelEvent* event);
  // Throws profiles::ColumnSettingsError in strict mode.
  void _sync_column_settings_from_widgets(bool strict = false);
  profiles::ColumnSettingsSnapshot _snapshot_column_settings();
  void _restore_column_settings(const profiles::ColumnSettingsSnapshot* snapshot);
  void _sync_live_column_settings();
  static QString _normalize_coordinate_entry_text(const QString& text);
  // Header cells to the given widths, the strip to their sum; then the strip to
  // the offset. The grid's size sync calls these.
  void _fit_header_cells(const std::vector<int>& widths, int index_width);
  void _place_header_strip(int offset);
  void _sync_header_geometry();
  void _open_column_menu(int column, const QPoint& global_pos);
  QObject* _header_input = nullptr;  // key and mouse handling of the header widgets
  // The widgets of one header cell. Kept across header builds: a build sets every
  // value they show from the column records again.
  struct HeaderCell {
    QPointer<QWidget> cell;
    QPushButton* mode = nullptr;
    QLineEdit* entry = nullptr;
    QComboBox* combo = nullptr;
    QPushButton* repeat = nullptr;
    SettingSpinBox* count = nullptr;
    QPushButton* increment = nullptr;
    SettingSpinBox* delay = nullptr;
  };
  std::vector<HeaderCell> _header_cells;  // column n at index n - 1
  HeaderCell _create_header_cell(int col, int row_height);
  void _reset_header_cell(HeaderCell& cell, const profiles::ColumnConfig& config, int x, int width);
  QStandardItemModel* _event_options_model = nullptr;  // shared by the event combo boxes
  QString _start_entry_style;        // the start coordinate entry's resting style
  int _header_index_width = 50;
  int _header_scroll_offset = 0;
  // The on/off look of a header toggle, with its text.
  void _style_header_toggle(QPushButton* button, bool on, const QString& text);
  // Resting look of a column's coordinate entry.
  void _set_coord_entry_look(QLineEdit* entry, const char* look);

  // Coordinate capture (main_window_capture.cpp)
  automation::CoordinateCapture _capture;
  void on_coord_entry_click(int column, QLineEdit* entry);
  void on_start_coord_click();
  void wait_for_mouse_click(int target);
  void capture_mouse_position(int target);
  void set_coord_from_click(int x, int y);
  void _cancel_capture_timer();
  void cancel_coord_input_mode();
  void toggle_mode(int column);
  void on_start_event_change(const QString& text);
  static QString _format_coordinate_display(const QString& stored);

  // Run launch (main_window_run.cpp)
  void execute_automation();
  // The rows of a run over chosen rows: grid row numbers from 2, in run order.
  struct RowRequest {
    automation::RowScope scope;
    std::vector<int> grid_rows;
  };
  // The launch; without a request it takes the default row list.
  void _launch_automation(const RowRequest* request);
  std::pair<bool, QString> _validate_automation_plan(const std::vector<automation::PlanEntry>& plan,
                                                     const automation::RowData& rows) const;
  automation::AutomationSettings _build_automation_settings_snapshot() const;
  // Every grid row's texts, the note row first.
  std::vector<std::vector<std::string>> _copy_grid_rows() const;


  // Row outcomes, runs over chosen rows and pause (main_window_resume.cpp)
  void _init_run_outcomes();
  void _build_run_offers(QWidget* parent, QVBoxLayout* box);
  void _build_pause_button(QWidget* parent, QVBoxLayout* box);
  // "이어서 실행": the rest of a stopped run, from the interrupted row's first column.
  void run_remaining_rows();
  // "오류 행만": the failed rows of the latest run.
  void run_failed_rows();
  // "선택 행만": the whole rows selected in the row index.
  void run_selected_rows();
  // The pause button and the pause key: pause after the current action, or go on.
  void toggle_pause_automation();
  // Enables the offers and the pause button for the current state.
  void _update_run_extras();
  void _on_row_outcome(const automation::RowOutcome& outcome);
  void _on_rows_ended();
  void _on_run_paused(bool paused);
  // The row list of a request, copied from the grid now; nullopt when a row is
  // no longer in the grid.
  std::optional<automation::RowData> _rows_for_request(const RowRequest& request) const;
  RunOutcomeMarks* run_marks = nullptr;  // owned by the grid
  QPushButton* resume_button = nullptr;
  QPushButton* failed_rows_button = nullptr;
  QPushButton* selected_rows_button = nullptr;
  QPushButton* pause_button = nullptr;

  // Window icon
  QIcon _window_icon_photo;  // must stay alive while the window shows it
  std::filesystem::path _window_icon_handles_path;
  void* _window_icon_handles[2] = {nullptr, nullptr};  // native big and small icons (Win32)

  // ---------------------------------------------------------------------------
  // Widgets built by create_widgets
  QWidget* main_container = nullptr;
  QWidget* left_side = nullptr;
  QWidget* right_side = nullptr;
  // toolbar
  QPushButton* clear_all_button = nullptr;
  QPushButton* clear_coordinates_button = nullptr;
  QPushButton* add_column_button = nullptr;
  QPushButton* add_rows_button = nullptr;
  std::vector<QPushButton*> alignment_buttons;  // left, center, right
  QLineEdit* start_coord_entry = nullptr;
  QComboBox* start_event_combo = nullptr;
  // content card
  Panel* content_card = nullptr;
  QWidget* header_outer_frame = nullptr;
  Panel* header_index_frame = nullptr;
  QWidget* header_scroll_container = nullptr;
  QWidget* header_frame = nullptr;
  Panel* sheet_container = nullptr;
  SheetGrid* sheet = nullptr;
  // Column number -> that column's cell of the configuration header.
  std::map<int, QWidget*> column_containers;
  // status bar
  QLabel* status_label = nullptr;
  // run control
  QPushButton* execute_button = nullptr;
  QPushButton* stop_button = nullptr;
  ProgressCanvas* progress_canvas = nullptr;
  // profiles: the card and its commands (main_window_profiles.cpp)
  Panel* profile_card = nullptr;
  ProfileCard* profile_commands = nullptr;
  void save_profile();
  void load_profile();
  void delete_profile();
  void export_profile();
  void import_profile();
  void refresh_profile_list();
  QLineEdit* profile_name_entry = nullptr;
  QPushButton* save_profile_button = nullptr;
  QPushButton* delete_profile_button = nullptr;
  QPushButton* export_profile_button = nullptr;
  QPushButton* import_profile_button = nullptr;
  QListWidget* profile_listbox = nullptr;
  // run log
  QPlainTextEdit* debug_text = nullptr;
  // footer
  QLabel* contact_link = nullptr;
  QLabel* license_link = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _build_toolbar(QWidget* parent, QVBoxLayout* column);
  void _build_content_card(QWidget* parent, QVBoxLayout* column);
  void _build_status_bar(QWidget* parent, QVBoxLayout* column);
  void _build_run_control_card(QWidget* parent, QVBoxLayout* column);
  void _build_profile_card(QWidget* parent, QVBoxLayout* column);
  void _build_run_log_card(QWidget* parent, QVBoxLayout* column);
  void _build_footer(QWidget* parent, QVBoxLayout* column);
  void _bring_to_front();
  void open_support_chat();
  void open_license_document();
  void _apply_ui_message(const automation::UiMessage& message, std::vector<QString>& debug_lines);
  void _close_logger();

  std::shared_ptr<Dialogs> dialogs_;
  std::unique_ptr<ProfileCardHost> profile_host_;
  std::function<bool(const QUrl&)> open_url_;
  QString support_chat_url_;
  QTimer* ui_poll_timer_ = nullptr;
  std::map<QObject*, QAbstractScrollArea*> wheel_targets_;
  bool closing_ = false;
};

}  // namespace zendri::ui
