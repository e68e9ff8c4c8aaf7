// The rules behind the configuration header: column letters, coordinate text typed
// into an entry, the repeat count and delay a spin box commits, the sync from the
// widgets' texts back into the column records, and the snapshot that keeps the
// per-column settings across grid operations.
//
// Nothing here knows a widget: the window collects the widgets' texts into
// ColumnWidgetTexts and applies what comes back.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/profiles/models.hpp"

namespace zendri::profiles {

inline constexpr int REPEAT_COUNT_MIN = 1;
inline constexpr int REPEAT_COUNT_MAX = 9999;
inline constexpr double DELAY_MIN_SECONDS = 0.0;
inline constexpr double DELAY_MAX_SECONDS = 60.0;
inline constexpr int DEFAULT_REPEAT_COUNT = 1;
inline constexpr double DEFAULT_DELAY_SECONDS = 1.0;

// Column letters, bijective base 26: 1 -> "A", 26 -> "Z", 27 -> "AA", 703 -> "AAA";
// 0 and negative numbers give "".
std::string column_letters(int column);

using LabelFn = std::function<std::string(int)>;

// Coordinate text taken from an entry: trimmed; when it holds both "X:" and "Y:"
// (upper case), every "X:", "Y:" and space is removed ("X:120, Y:-45" -> "120,-45").
// Anything else is returned trimmed, unvalidated.
std::string normalize_coordinate_entry_text(std::optional<std::string_view> text);

// True for the stored form as the capture sees it: a comma, no colon, exactly two
// parts when split at the commas.
bool is_stored_coordinate_form(std::string_view text);
// "X:{a}, Y:{b}" built from the two parts of a stored-form text, as they are; nullopt
// when the text is not in the stored form.
std::optional<std::string> stored_to_display_text(std::string_view text);
// The display form of a stored coordinate for loading: parsed and rebuilt
// ("X:5 , Y: 7" -> "X:5, Y:7"), or the text unchanged when it does not parse.
std::string format_coordinate_display_text(std::optional<std::string_view> text);

// A whole decimal number: blanks around it and one leading sign allowed, digits
// only otherwise. nullopt when it does not parse or does not fit an int.
std::optional<int> parse_whole_number(std::string_view text);
// A decimal floating-point number: blanks around it, a leading sign, a fraction and
// an exponent allowed; "inf" and "nan" parse (and are then out of every range).
std::optional<double> parse_real_number(std::string_view text);

// What a spin box commits when it loses the focus or is left with Tab.
struct RepeatCountCommit {
  int value = DEFAULT_REPEAT_COUNT;
  bool accepted = false;  // false: the default was put back into the widget, no status
};
RepeatCountCommit commit_repeat_count_text(std::string_view text);

struct DelayCommit {
  double value = DEFAULT_DELAY_SECONDS;
  bool accepted = false;
};
DelayCommit commit_delay_text(std::string_view text);

// Status texts of the commit handlers and toggles.
std::string repeat_count_status(const std::string& label, int count);  // "A열 반복 횟수: 3회"
std::string delay_status(const std::string& label, double delay);      // "A열 대기시간: 1.0초"
std::string event_status(const std::string& label, const std::string& event);

// The texts of one column's header widgets; a widget the column lacks is nullopt.
struct ColumnWidgetTexts {
  std::optional<std::string> coordinate;
  std::optional<std::string> event;
  std::optional<std::string> repeat_count;
  std::optional<std::string> delay;
};

// The strict sync's refusal; what() is the message the user sees.
class ColumnSettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Takes the widgets' texts into the column records, for columns 1 to max_cols in
// order (coordinate, event, repeat count, delay within a column). An invalid repeat
// count or delay keeps the previous value (lenient) or throws ColumnSettingsError
// with the user's message (strict); what was taken over before the failure stays.
void sync_column_settings(ColumnConfigMap& configs, int max_cols, const std::map<int, ColumnWidgetTexts>& texts,
                          bool strict, const LabelFn& label);

// Plain copies of the eight per-column fields.
struct ColumnSettingsSnapshot {
  std::map<int, std::string> coordinates;
  std::map<int, std::string> events;
  std::map<int, double> delays;
  std::map<int, bool> repeat_mode;
  std::map<int, int> repeat_count;
  std::map<int, bool> increment_mode;
  std::map<int, std::string> modes;
  std::map<int, int> widths;

  bool empty() const {
    return coordinates.empty() && events.empty() && delays.empty() && repeat_mode.empty() && repeat_count.empty() &&
           increment_mode.empty() && modes.empty() && widths.empty();
  }
};

ColumnSettingsSnapshot snapshot_column_settings(const ColumnConfigMap& configs, const std::map<int, int>& column_widths);
// Writes back every saved value of columns 1 to max_cols that the snapshot holds;
// other columns keep their values. Nothing happens for an absent or empty snapshot.
void restore_column_settings(const ColumnSettingsSnapshot* snapshot, ColumnConfigMap& configs,
                             std::map<int, int>& column_widths, int max_cols);

}  // namespace zendri::profiles
