// Where the recovery file and the run journal live: each running Zendri has its
// own folder "recovery/session-{pid}-{ms}" in the data folder, holding
// "work.zrec" (the recovery file) and "run.journal", and beside it the lock file
// "session-{pid}-{ms}.lock" that it keeps locked while it runs (the system lets
// go of the lock when the process ends, however it ends). A normal close removes the folder. A folder whose lock nobody
// holds was left by a Zendri that did not end normally: the next start offers it
// back. Folders put aside (offer declined: "declined-…", taken over: "restored-…",
// damaged files: "damaged-…") are deleted a day later; nothing else in the data
// folder is touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/durable_file.hpp"

namespace zendri::editor {

inline constexpr std::string_view RECOVERY_FOLDER_NAME = "recovery";
inline constexpr std::string_view RECOVERY_WORK_FILE = "work.zrec";
inline constexpr std::string_view RECOVERY_JOURNAL_FILE = "run.journal";
inline constexpr std::int64_t RECOVERY_KEEP_ASIDE_SECONDS = 24 * 60 * 60;

// This process's own folder.
class RecoverySession {
 public:
  RecoverySession() = default;
  ~RecoverySession() = default;  // the lock goes with lock_
  RecoverySession(const RecoverySession&) = delete;
  RecoverySession& operator=(const RecoverySession&) = delete;

  // Creates and locks the folder; false (nothing kept) when that fails.
  bool open(const std::filesystem::path& data_dir);
  bool is_open() const { return lock_.held(); }
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path work_file() const { return folder_ / RECOVERY_WORK_FILE; }
  std::filesystem::path journal_file() const { return folder_ / RECOVERY_JOURNAL_FILE; }

  // A normal end: the folder and everything in it go.
  void remove();
  // An end that leaves the folder to be offered at the next start.
  void leave();

 private:
  std::filesystem::path folder_;
  common::ProcessLock lock_;
};

// A folder left by a Zendri that did not end normally, claimed (locked) by this
// process so that no other start offers it at the same time.
struct LeftWork {
  std::filesystem::path folder;
  std::int64_t modified = 0;  // unix seconds of its newest file
  std::unique_ptr<common::ProcessLock> claim;
};

// The left folders, newest first. Also deletes the folders put aside more than a
// day before `now` (unix seconds).
std::vector<LeftWork> find_left_work(const std::filesystem::path& data_dir, std::int64_t now);

// Renames a left folder to "{kind}-{now}-{its name}" beside it (deleted a day
// later) and lets go of its claim; returns the new path, empty when it could not
// be moved (it is then deleted).
std::filesystem::path put_aside(LeftWork& work, std::string_view kind, std::int64_t now);

std::int64_t unix_now();
// The lock file of a session folder: "{folder}.lock" beside it.
std::filesystem::path lock_file_of(const std::filesystem::path& folder);

}  // namespace zendri::editor
