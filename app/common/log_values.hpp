// Cell texts in the log file and on the console.
//
// The rows users enter hold names, phone numbers and resident registration
// numbers. The run log on screen may show a cell's text; what goes to the log
// file (and its backups) or the console shows it only masked: its first character
// and its length, "김** (3자)", and never a digit of it ("*********** (14자)" for a
// value that starts with one). For troubleshooting the program's settings can
// let the file hold the values in full (`set_log_values_in_full`).
//
//   log->info("B3: 붙여넣기 '" + common::value_for_log(cell) + "'");
//
// Every log or console line that quotes a cell's text, or a part of it, builds
// that part with `value_for_log`.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/app_settings.hpp"

namespace zendri::common {

// At most this many "*" stand for the characters after the first; the length
// says the rest.
inline constexpr std::size_t MASKED_VALUE_MAX_STARS = 10;

// The masked form of a value: its first character (a "*" in its place when that
// is a digit of any script, a space, a control character or not valid UTF-8),
// one "*" for each further character up to MASKED_VALUE_MAX_STARS, then its
// length in characters (code points; an invalid byte counts as one): "김** (3자)",
// "(0자)" for an empty value.
std::string masked_value(std::string_view text);

// The value as a log line may quote it: masked, or, when values are logged in
// full, the whole text with its line breaks and tabs written as \n, \r and \t so
// that a record stays one line.
std::string value_for_log(std::string_view text);

// A parser's error message as the log or the console may show it: the input it
// quotes ("... last read: '\"900101-12'", where a damaged profile file's cell
// text shows) goes through value_for_log; the rest stays as it is.
std::string masked_parse_error(std::string_view message);

// Whether log lines hold values in full. Off until told otherwise; may be changed
// at any moment from any thread (the settings dialog changes it while a run's
// worker logs): a line is built with the setting of that moment.
void set_log_values_in_full(bool in_full);
bool log_values_in_full();

// Masks what the log files in `log_folder` (app.log and its backups) quote of
// cells in the clear: the paste lines older versions wrote with a value's first
// 20 characters, and lines written while values were logged in full. Masked
// lines are left as they are; a file is replaced only when something changed,
// and never while a logger writes to it (call it before the log is opened).
// Returns the number of values masked; files that cannot be read or replaced are
// left alone.
std::size_t mask_logged_values(const std::filesystem::path& log_folder);

// The log text `text` with its paste lines' values masked (`masked`, when given,
// counts them): what mask_logged_values writes back.
std::string mask_logged_text(std::string_view text, std::size_t* masked = nullptr);

struct StartSettings {
  AppSettings settings;
  // For the log once it is open: a damaged settings file, values masked.
  std::vector<std::string> log_lines;
};

// Start-up, before the log is opened: reads the settings file (missing: the
// defaults), applies what the log takes from it and, unless values are logged in
// full, masks what earlier log files hold of cells.
StartSettings apply_settings_at_start(const std::filesystem::path& settings_file,
                                      const std::filesystem::path& log_folder);

}  // namespace zendri::common
