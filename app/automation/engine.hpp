// The automation engine: replays a run plan over the chosen grid rows through the
// input controller, decides when a run is cancelled, keeps the progress count and
// the remaining-time estimate, and reports everything as UI messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/automation/input_controller.hpp"
#include "app/automation/run_estimate.hpp"
#include "app/automation/run_recorder.hpp"
#include "app/automation/screen_check.hpp"
#include "app/common/pixel_image.hpp"
#include "app/platform/screen_pixels.hpp"
#include "app/common/window_binding.hpp"
#include "app/automation/ui_queue.hpp"

namespace spdlog {
class logger;
}

namespace zendri::automation {

// One planned column of a run.
struct PlanEntry {
  int col = 0;                 // 1-based column number
  std::optional<int32_t> x;    // screen position; absent in input mode
  std::optional<int32_t> y;
  std::string event;           // normalised event name, never empty
  std::string mode = "coord";  // "coord" or "input"
  std::string col_label;       // "A", "B", ..., "AA"
  // The window the position belongs to; absent: a plain screen position.
  std::optional<common::WindowBinding> window = std::nullopt;
};

// The column settings of a run, keyed by column number. A missing column takes
// the defaults: no repeat, no increment, count 1, delay 1.0 s.
struct AutomationSettings {
  std::map<int, bool> repeat_mode;
  std::map<int, bool> increment_mode;
  std::map<int, int> repeat_count;
  std::map<int, double> delays;
  // Screen checks: before a column's first action in a row the spot around the
  // point the action is at must look like its patch (see screen_check.hpp); how
  // long a check waits before its row fails.
  std::map<int, std::shared_ptr<const common::PixelImage>> screen_patches;
  double screen_check_timeout = DEFAULT_SCREEN_CHECK_TIMEOUT_SECONDS;
  // The start coordinate's window, and how long an action at a bound position
  // waits for its window when it is missing or covered.
  std::optional<common::WindowBinding> start_window;
  double window_wait_seconds = common::DEFAULT_WINDOW_WAIT_SECONDS;
  // The pace of the input operations, and how long a paste waits for its read.
  RunPace pace = RunPace::standard;
  double paste_read_seconds = DEFAULT_PASTE_READ_SECONDS;
};

// (grid row number, the row's cell values); grid row 1 is the note row.
using RowData = std::vector<std::pair<int, std::vector<std::string>>>;
// Rows that go on from a given action instead of their first one (the rest of an
// interrupted row), by grid row number.
using RowStarts = std::map<int, ActionPoint>;

// Who has the keyboard focus when a run is about to act. The window tells the run
// its own top-level windows and the window that was in front before it took the
// focus; at the end of every lead-in, when one of its own windows still holds the
// focus, the run gives the focus back to that window before its first action.
// When that cannot be done the run pauses instead of typing into its own window.
struct FocusGuard {
  std::vector<platform::WindowHandle> own_windows;
  platform::WindowHandle return_to = 0;  // 0: not known
};

inline constexpr double LEAD_IN_SECONDS = 3.0;
inline constexpr double AFTER_START_ACTION_SECONDS = 0.5;
inline constexpr double AFTER_ROW_ERROR_SECONDS = 0.5;
inline constexpr double START_KEY_GAP_SECONDS = 0.1;
inline constexpr double DEFAULT_DELAY_SECONDS = 1.0;
inline constexpr size_t ROW_ERROR_LOG_CHARS = 120;
inline constexpr size_t VALUE_PREVIEW_CHARS = 20;
// How long the run waits for a focus change it asked for to show.
inline constexpr double FOCUS_RETURN_BOUND_SECONDS = 1.0;
// A second toggle of the pause within this time is the same key press seen twice
// (by the window and by the run's own key test) and is ignored.
inline constexpr double PAUSE_TOGGLE_DEBOUNCE_SECONDS = 0.3;
// How often a missing or covered window is looked for again.
inline constexpr double WINDOW_RETRY_SECONDS = 0.05;
// Rows failing in a row on their window before the run pauses.
inline constexpr int WINDOW_FAILURES_BEFORE_PAUSE = 3;
// The key that pauses and resumes a run, as the window sets it up.
inline constexpr uint8_t DEFAULT_PAUSE_KEY = platform::vk::PAUSE;
inline constexpr const char* DEFAULT_PAUSE_KEY_NAME = "Pause";

inline constexpr const char* REFUSED_INPUT_TEXT =
    "Zendri 창이 실행 중에 입력을 받았습니다. 이 행의 입력이 대상에 닿지 않았을 수 있습니다";

// A row whose input would not reach the target, or may not have reached it: the
// keyboard focus is in this program (found before typing), or this program
// received input while the run typed.
class InputLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How far a partly entered row got before `point` (its first action not sent),
// in the plan it runs with: "A열까지", "B열 2번째 반복까지", or "B열 앞까지" when
// the plan has no column before it.
std::string entered_until_text(const std::vector<PlanEntry>& plan, const ActionPoint& point);
// An action of a row as texts name it: "B열" or "B열 3번째 반복" (repetitions
// count from 1 here; `repetition` from 0).
std::string action_point_text(const std::string& col_label, int repetition);

// The duration text: "3:05" from one minute on, otherwise "59초".
std::string format_duration(double seconds);
// The progress text after an action: percentage, count and the time still to
// come (see RunEstimate); nothing left once the total is 0.
std::string progress_text(int64_t completed, int64_t total, double remaining_seconds);
// The run-log preview of a cell text: up to 20 code points, then "...".
std::string value_preview(std::string_view text);

class AutomationEngine {
 public:
  AutomationEngine(UiQueue& ui_queue, std::shared_ptr<spdlog::logger> logger, InputController& controller);

  UiQueue& ui_queue;
  std::shared_ptr<spdlog::logger> logger;

  // True from the first step of a run to its last; only decides whether the stop
  // test samples the physical ESC key.
  std::atomic<bool> automation_running{false};
  int64_t completed_events = 0;
  int64_t total_events = 0;
  double total_estimated_seconds = 0;
  double automation_start_time = 0.0;
  std::string start_coordinate;
  std::string start_event;

  // Additions to the plain run, both off unless the owner turns them on before the
  // first run (the window does):
  // - "row_state" messages for every row started, done, failed or skipped, and
  //   "rows_ended" when a run ends before its last row;
  // - a pause key, sampled like ESC whichever program has the focus (a press
  //   pauses, the next one resumes), named next to "ESC: 중단" in the row status.
  bool report_row_outcomes = false;
  // Told each row outcome before the window is, each point reached after an
  // action and the end of every run (the run journal). Set while no run goes on.
  std::shared_ptr<RunRecorder> run_recorder;
  uint8_t pause_key = 0;
  std::string pause_key_name;

  // Pause: the run stops after its current action (a wait in progress ends at
  // once), releases everything it holds and waits; ESC and a stop request still
  // end it. Going on, it takes a new 3 s lead-in, presses again the modifiers it
  // held, and continues with the next action. The time spent paused does not
  // count toward the remaining-time estimate. Any thread.
  void request_pause(bool pause);
  // Flips the request; a flip within PAUSE_TOGGLE_DEBOUNCE_SECONDS of the previous
  // one is ignored. Returns the request as it stands afterwards.
  bool toggle_pause();
  bool pause_requested() const { return _pause_requested.load(); }
  // True while the worker waits in a pause.
  bool paused() const { return _paused.load(); }
  // The status text of a pause, which the window keeps showing while it lasts.
  std::string paused_status_text() const;

  // The stop test: the stop flag, or the physical ESC key while a run goes on and
  // the controller is not sending its own ESC stroke (a press sets the flag).
  bool automation_stop_requested();
  // Sets or clears the stop flag; setting it wakes every wait of the run at once.
  // Any thread.
  void set_automation_stop_requested(bool value);

  void connect_input_controller();
  void check_cancelled();
  void update_status(const std::string& text);
  void add_debug_message(const std::string& text);
  // A line whose log-file form differs (a cell's text masked): `text` for the run
  // log, `log_text` for the file.
  void add_debug_message(const std::string& text, const std::string& log_text);
  void update_progress_bar(double value, double maximum, const std::string& text);
  void _set_buttons_state(bool running);
  void release_all_inputs();

  // Performs one action of a plan entry.
  void _execute_action(const PlanEntry& entry, const std::string& cell_text, std::optional<int32_t> current_x,
                       std::optional<int32_t> current_y, const std::string& cell_ref);

  // The whole run; returns when it has ended. Worker thread. Rows named in
  // `row_starts` go on from the given action: the actions before it are neither
  // performed nor counted. With row outcome reports on, a stop reports the running
  // row as interrupted with the first action not yet sent (or as not reached when
  // it sent none), and a row whose last action has been sent is done, whatever
  // wait follows it.
  void run_automation(const RowData& data, const std::vector<PlanEntry>& plan, bool has_data_event,
                      const AutomationSettings& settings, const std::string& start_coordinate,
                      const std::string& start_event, const RowStarts& row_starts = {});

  // The focus hand-back of every lead-in (see FocusGuard); an empty guard turns it
  // off. Before every input-mode action the run also checks that the keyboard
  // focus is not in one of these windows (nor on no window with the pointer over
  // one of them); if it is, the row fails before typing and the run pauses.
  // Any thread.
  void set_focus_guard(FocusGuard guard);
  // This program received input while the run was typing (the window's lock
  // refused it): the running row fails, never "완료", and the run pauses. Input
  // received before a lead-in ends is not the run's. Any thread.
  void note_refused_input();
  // The run's rows as the sheet holds them now (grid row number, cells), handed
  // over while paused: going on, the rows not yet entered, and the actions the
  // running row has not sent yet, use these cells. Any thread.
  void use_rows_from_now(RowData rows);

  // Repeat count of a column for a display row number.
  static int repeat_count_for(const AutomationSettings& settings, int col, int display_row);
  static double delay_for(const AutomationSettings& settings, int col);

  InputController& controller() { return controller_; }

  // Where the screen checks read the screen; without a reader a column with a
  // check fails its rows. Set before the run.
  void set_screen_reader(platform::ScreenReader* reader) { screen_reader_ = reader; }
  // The screen point an action at a planned position acts at. A plain position is
  // itself. A bound one is found on its window (see window_target.hpp): the window
  // is restored and raised, and the point is its client origin plus the offset,
  // once that point shows the window. A missing or covered window is looked for
  // again until `wait_seconds` have passed, then WindowError names it and `where`.
  // Worker thread.
  platform::ScreenPoint resolve_action_point(int32_t x, int32_t y, const std::optional<common::WindowBinding>& window,
                                             double wait_seconds, const std::string& where, int cache_key = 0);

 private:
  void _perform_start_action(int32_t x, int32_t y);
  // Counts a row failed on its window; the third in a row pauses the run.
  void _note_window_failure(bool failed);
  // The run's pace and paste read time, given to the controller (engine_pace).
  void _apply_pace(const AutomationSettings& settings);
  static double _action_estimate(const AutomationSettings& settings, const PlanEntry& entry);
  // The platform's cost per action measured in the last run without errors at
  // that pace: the next run's estimate starts from it (engine_pace).
  double _learned_action_cost(RunPace pace) const;
  void _learn_action_cost(RunPace pace, double elapsed);
  // A paste the target did not read: the record in the target is incomplete, so
  // the run pauses for the user to look.
  void _pause_after_lost_paste();
  void _report_progress();
  void _report_row(int grid_row, RowState state, const std::string& error = {}, ActionPoint at = {});
  // Waits like the controller, ending early when a pause is requested.
  void _pausable_wait(double seconds);
  // Where a requested pause takes effect: where the run stands (stand_row_,
  // stand_point_), which the log lines name.
  void _pause_point();
  void _sample_pause_key();
  std::string _row_status_hint() const;
  // Requests a pause that the paused status names.
  void _pause_for(const std::string& reason);
  // "행 4: {what} (B열{suffix})": where the run stands, for the log.
  std::string _stand_text(const char* what, const char* point_suffix) const;
  void _take_new_rows();
  FocusGuard _focus_guard() const;
  // False when one of the window's own windows still holds the focus.
  bool _return_focus();
  // Throws InputLost when the keys of an input-mode action would go to this program.
  void _check_input_focus(const PlanEntry& entry);
  // After a click at (x, y) that keys follow: when Zendri holds the focus, the
  // window at the point gets it.
  void _focus_clicked_window(int32_t x, int32_t y);
  // Throws InputLost when one of Zendri's windows shows at the point an action is
  // about to click: the click would reach Zendri, not the target.
  void _check_point_clear(const PlanEntry& entry, int32_t x, int32_t y);
  // Throws InputLost when this program received input since the last test.
  void _check_refused_input();
  // The log line of an action whose deciding input went out, as _execute_action
  // writes it; empty for actions it writes none for. The run log shows a pasted
  // cell's preview; the log file's form (`for_file`) quotes it as
  // common::value_for_log gives it.
  static std::string _sent_line(const PlanEntry& entry, const std::string& cell_text, std::optional<int32_t> x,
                                std::optional<int32_t> y, const std::string& cell_ref, bool for_file = false);
  // The line of an action sent, to the run log and the log file.
  void _log_sent(const PlanEntry& entry, const std::string& cell_text, std::optional<int32_t> x,
                 std::optional<int32_t> y, const std::string& cell_ref);
  void _note_modifier(const std::string& event);
  // The screen check of `entry` at the point (x, y) the action is about to act at:
  // returns once the spot matches; a pause requested meanwhile takes effect here
  // and the check then starts again with its full time. Throws AutomationCancelled
  // on a stop, std::runtime_error when the time runs out.
  void _await_screen(const PlanEntry& entry, const common::PixelImage& patch, int32_t x, int32_t y, int display_row,
                     double timeout);

  InputController& controller_;
  std::atomic<bool> _automation_stop_requested{false};
  std::atomic<bool> _pause_requested{false};
  std::atomic<bool> _paused{false};
  std::atomic<bool> _pause_key_down{false};
  std::atomic<double> _last_pause_toggle{-1e9};
  std::atomic<bool> _input_refused{false};
  mutable std::mutex focus_mutex_;  // guards the three below
  FocusGuard focus_guard_;
  std::string pause_reason_;
  std::optional<RowData> new_rows_;
  // The run's rows (its own copy, updated after a pause), by position; the
  // position of each grid row; the running row's position. Worker.
  RowData rows_;
  std::map<int, size_t> row_index_of_;
  size_t current_row_index_ = 0;
  // Where the run stands, for the log: display row (0: before the first row) and
  // the first action not sent ("B열", "B열 2번째 반복"; empty once the row is in).
  int stand_row_ = 0;
  std::string stand_point_;
  // Modifiers held by the plan's "(+)Shift" / "(+)Ctrl" actions so far. Worker.
  std::set<uint8_t> plan_held_;
  // The run's time: its plan, what is behind it, what is left (worker only).
  RunEstimate estimate_;
  double learned_cost_standard_ = 0.0;
  double learned_cost_fast_ = 0.0;
  platform::ScreenReader* screen_reader_ = nullptr;
  // Bound windows found so far in this run, by column (0: start). Worker.
  std::map<int, platform::WindowHandle> found_windows_;
  int window_failures_ = 0;
};

}  // namespace zendri::automation
