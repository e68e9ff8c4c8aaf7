// The records folder: one folder per run in the data folder ("records/20270105-093012"),
// holding the run's report and its pictures. Old runs go after a number of days,
// and the oldest first when all of them together pass a disk budget. Only folders
// named like a run's are ever touched: anything else a user puts there stays.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendri::common {

inline constexpr std::string_view RECORDS_FOLDER_NAME = "records";
inline constexpr std::string_view RUN_REPORT_FILE_NAME = "report.csv";

using WallTime = std::chrono::system_clock::time_point;

// The data folder's records folder.
std::filesystem::path records_root(const std::filesystem::path& data_dir);

// The folder name of a run started at `t` (local time): "YYYYMMDD-HHMMSS".
std::string run_folder_name(WallTime t);
// The local start time a run folder's name tells ("20270105-093012" or a second
// run of the same second, "20270105-093012-2"); nothing for any other name.
std::optional<WallTime> run_folder_time(std::string_view name);

// Makes the folder of a run started at `t` (and the records folder), readable by
// this user only where the system has modes. A second run in the same second
// gets "-2", "-3"... Throws DurableFileError when it cannot be made.
std::filesystem::path create_run_folder(const std::filesystem::path& root, WallTime t);

struct RunFolder {
  std::filesystem::path path;
  WallTime started;
  std::uintmax_t bytes = 0;  // the files in it, all together
};
// The run folders under `root`, oldest first.
std::vector<RunFolder> list_run_folders(const std::filesystem::path& root);

struct PruneResult {
  int removed = 0;                  // run folders deleted
  std::uintmax_t freed_bytes = 0;
  std::vector<std::string> failed;  // folder names that could not be deleted (in use...)
};

// Deletes the runs started more than `keep_days` days before `now`, then, oldest
// first, runs until the rest together take at most `budget_bytes`. The folder
// `keep` (the run going on) is never deleted, nor counted out of the budget.
PruneResult prune_run_records(const std::filesystem::path& root, WallTime now, int keep_days,
                              std::uintmax_t budget_bytes, const std::filesystem::path& keep = {});

// "기록 삭제": every run folder but `keep`.
PruneResult delete_run_records(const std::filesystem::path& root, const std::filesystem::path& keep = {});

// True for the error of a write that failed because the disk (or the user's quota)
// is full.
bool is_disk_full(const std::error_code& code);

}  // namespace zendri::common
