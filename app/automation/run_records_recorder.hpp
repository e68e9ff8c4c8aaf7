// A run's records: the report line of every row as it ends and, as the profile
// chooses, a picture of the target after failed rows or after every row. The
// picture is grabbed on the worker (the screen as the row left it: a done row
// once the wait after its last action is over, a failed row at its error); the
// PNG encoding and every write happen on a writer thread of its own, so a slow
// or full disk never holds up or stops the run. The first write that fails says
// so once in the run log; the rest of the run goes on without records.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "app/automation/engine.hpp"
#include "app/automation/run_recorder.hpp"
#include "app/automation/run_report.hpp"
#include "app/common/durable_file.hpp"
#include "app/common/evidence_mode.hpp"
#include "app/platform/screen_pixels.hpp"
#include "app/platform/window_system.hpp"

namespace zendri::automation {

struct RunRecordsSetup {
  std::filesystem::path folder;  // the run's own folder (made already)
  common::EvidenceMode evidence = common::EvidenceMode::off;
  std::vector<PlanEntry> plan;
  RowData rows;  // the run's rows: their order, and the values errors must not quote
  platform::ScreenReader* screen = nullptr;
  platform::WindowSystem* windows = nullptr;
  UiQueue* ui_queue = nullptr;  // where the message about a failed write goes ("debug")
  std::function<common::WallTime()> wall_clock;  // default: the system clock
  // Tests: writes `data` to `file` (appending when `append`) in place of the disk;
  // throws like the disk would.
  std::function<void(const std::filesystem::path& file, std::string_view data, bool append)> write;
};

struct RunRecordsSummary {
  std::filesystem::path folder;
  int done = 0;
  int failed = 0;
  int skipped = 0;
  int unfinished = 0;  // stopped in the row, or not reached
  int pictures = 0;    // written
  std::string problem;  // the first write that failed; empty when everything went in
};

// Pictures waiting for the writer beyond this many are not taken (a slow disk).
inline constexpr size_t MAX_PENDING_PICTURES = 8;

class RunRecords final : public RunRecorder {
 public:
  explicit RunRecords(RunRecordsSetup setup);
  // Writes what is still queued, then ends the writer.
  ~RunRecords() override;
  RunRecords(const RunRecords&) = delete;
  RunRecords& operator=(const RunRecords&) = delete;

  // Worker thread.
  void row_outcome(const RowOutcome& outcome) override;
  void action_sent(int, const ActionPoint&) override {}
  void row_settled(int grid_row) override;
  void run_ended() override;

  // Any thread.
  const std::filesystem::path& folder() const { return setup_.folder; }
  // Everything of the run is written (or given up): the summary is final.
  bool finished() const;
  // Waits up to `bound` for finished().
  bool wait_finished(std::chrono::milliseconds bound) const;
  RunRecordsSummary summary() const;
  // The picture written for a grid row, if any.
  std::optional<std::filesystem::path> picture_of(int grid_row) const;
  // Every picture written so far, by grid row.
  std::map<int, std::filesystem::path> pictures() const;
  // Time the worker spent on evidence (finding the window, grabbing), in all,
  // and the number of pictures grabbed.
  double worker_seconds() const;
  int grabs() const;

 private:
  struct Job {
    std::string line;  // without the picture's name, which the writer adds
    ReportRow row;
    std::optional<common::PixelImage> picture;
    int grid_row = 0;
    bool end = false;
  };
  struct Pending {
    int grid_row = 0;
    common::WallTime ended;
  };

  common::WallTime now() const;
  void finish_row(int grid_row, RowState state, common::WallTime ended, const std::string& error, bool picture);
  void flush_pending(bool picture);
  std::optional<common::PixelImage> grab();
  void enqueue(Job job);
  void writer_loop();
  void write(const std::filesystem::path& file, std::string_view data, bool append);
  void note_problem(const std::exception& e, const std::error_code& code);

  RunRecordsSetup setup_;
  // Worker.
  std::map<int, common::WallTime> started_;
  std::set<int> ended_rows_;
  std::optional<Pending> pending_;
  std::vector<platform::WindowHandle> found_windows_;
  // Shared with the writer.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<Job> jobs_;
  size_t queued_pictures_ = 0;
  bool stopping_ = false;
  bool finished_ = false;
  RunRecordsSummary summary_;
  std::map<int, std::filesystem::path> pictures_;
  double worker_seconds_ = 0;
  int grabs_ = 0;
  bool disk_full_ = false;
  // Writer.
  common::AppendFile report_;
  std::thread writer_;
};

}  // namespace zendri::automation
