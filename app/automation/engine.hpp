// The automation engine: replays a run plan over the chosen grid rows through the
// input controller, decides when a run is cancelled, keeps the progress count and
// the remaining-time estimate, and reports everything as UI messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/automation/input_controller.hpp"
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
};

// The column settings of a run, keyed by column number. A missing column takes
// the defaults: no repeat, no increment, count 1, delay 1.0 s.
struct AutomationSettings {
  std::map<int, bool> repeat_mode;
  std::map<int, bool> increment_mode;
  std::map<int, int> repeat_count;
  std::map<int, double> delays;
};

// (grid row number, the row's cell values); grid row 1 is the note row.
using RowData = std::vector<std::pair<int, std::vector<std::string>>>;

inline constexpr double LEAD_IN_SECONDS = 3.0;
inline constexpr double AFTER_START_ACTION_SECONDS = 0.5;
inline constexpr double AFTER_ROW_ERROR_SECONDS = 0.5;
inline constexpr double START_KEY_GAP_SECONDS = 0.1;
inline constexpr double CELL_CLICK_GAP_SECONDS = 0.1;
inline constexpr double DEFAULT_DELAY_SECONDS = 1.0;
inline constexpr size_t ROW_ERROR_LOG_CHARS = 120;
inline constexpr size_t VALUE_PREVIEW_CHARS = 20;

// The duration text: "3:05" from one minute on, otherwise "59초".
std::string format_duration(double seconds);
// The progress text after an action: percentage, count and the remaining time,
// blended with the plan's estimate below 10 %.
std::string progress_text(int64_t completed, int64_t total, double estimated_seconds, double elapsed_seconds);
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
  void update_progress_bar(double value, double maximum, const std::string& text);
  void _set_buttons_state(bool running);
  void release_all_inputs();

  // Performs one action of a plan entry.
  void _execute_action(const PlanEntry& entry, const std::string& cell_text, std::optional<int32_t> current_x,
                       std::optional<int32_t> current_y, const std::string& cell_ref);

  // The whole run; returns when it has ended. Worker thread.
  void run_automation(const RowData& data, const std::vector<PlanEntry>& plan, bool has_data_event,
                      const AutomationSettings& settings, const std::string& start_coordinate,
                      const std::string& start_event);

  // Repeat count of a column for a display row number.
  static int repeat_count_for(const AutomationSettings& settings, int col, int display_row);
  static double delay_for(const AutomationSettings& settings, int col);

  InputController& controller() { return controller_; }

 private:
  void _perform_start_action(int32_t x, int32_t y);
  void _report_progress();

  InputController& controller_;
  std::atomic<bool> _automation_stop_requested{false};
};

}  // namespace zendri::automation
