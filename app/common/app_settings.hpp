// Settings of the program as a whole (not of a profile): the keys Zendri takes
// while a capture waits or a run goes on, how much of a cell's text the log file
// may hold, and how long run records are kept. One small JSON file in the data
// folder ("settings.json"); a missing file gives the defaults, a damaged one gives
// the defaults and a message, and a save replaces the file whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zendri::common {

inline constexpr std::string_view APP_SETTINGS_FILE_NAME = "settings.json";

struct AppSettings {
  // Virtual-key codes (the platform layer's vk:: values). 0 means the built-in
  // default of that key.
  std::uint8_t capture_key = 0;
  std::uint8_t pause_key = 0;
  // Write cells' texts to the log file in full (for troubleshooting). Off: the
  // file gets a masked form and no digit of the data.
  bool log_values_in_full = false;
  // Run records (reports and pictures) older than this many days are removed.
  int records_keep_days = 30;
  // Disk budget for run records, in MiB: the oldest runs go first beyond it.
  int records_budget_mb = 512;

  bool operator==(const AppSettings&) const = default;
};

inline constexpr int RECORDS_KEEP_DAYS_MIN = 1;
inline constexpr int RECORDS_KEEP_DAYS_MAX = 3650;
inline constexpr int RECORDS_BUDGET_MB_MIN = 16;
inline constexpr int RECORDS_BUDGET_MB_MAX = 1024 * 1024;

// Reads the file. A missing file gives the defaults and leaves `error` empty; a
// file that cannot be read or parsed gives the defaults and a Korean message in
// `error`. Members that are missing, of the wrong type or out of range take their
// defaults; unknown members are ignored.
AppSettings load_app_settings(const std::filesystem::path& file, std::string* error = nullptr);

// Writes the file durably (a failed save leaves the old file whole). Throws
// DurableFileError on failure; members out of range are clamped before writing.
void save_app_settings(const std::filesystem::path& file, const AppSettings& settings);

// The settings file of this process: the data folder's settings.json.
std::filesystem::path app_settings_path();

}  // namespace zendri::common
