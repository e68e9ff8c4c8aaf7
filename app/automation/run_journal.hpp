// The run journal: the marks of the rows and the progress of the run under way,
// kept on disk as they change so that a crash of the program or of the machine
// loses neither.
//
// The file is a sequence of records, each framed as
//   u32 payload length | u32 its complement | u32 CRC-32 of the payload | payload
// (little-endian). A crash can only cut the file short: a length that does not
// match its complement is damage, not a torn record.
// The payload is a small JSON object. The first record is the header
// {"format":"zendri_run_journal","version":1}; the second is the marks as they
// stood when the journal was begun ("marks"), with "run": true when a run begins
// with them; after it come, appended, each row outcome ("row"), each point a row
// has reached ("at") and the end of the run ("end"). A record that does not check
// out ends the reading: a torn last record (cut short by a crash) is dropped
// silently, anything else is reported as damage and nothing after it is read.
// Cell texts never go into the journal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation/run_recorder.hpp"
#include "app/common/durable_file.hpp"

namespace zendri::automation {

inline constexpr int RUN_JOURNAL_VERSION = 1;
inline constexpr std::string_view RUN_JOURNAL_FORMAT = "zendri_run_journal";
// Limits a journal must keep: larger is refused as damaged.
inline constexpr std::uint32_t MAX_JOURNAL_RECORD_BYTES = 1u << 20;
inline constexpr std::uintmax_t MAX_JOURNAL_FILE_BYTES = std::uintmax_t{256} << 20;
inline constexpr int MAX_JOURNAL_ROW = 1 << 20;

// One row's mark.
struct JournalRow {
  int grid_row = 0;
  RowState state = RowState::none;
  std::string error;
  ActionPoint point;  // interrupted rows: where they go on (col 0: from the first action)

  bool operator==(const JournalRow&) const = default;
};

// The marks: the latest run's rows in run order and every marked row in grid order.
struct JournalMarks {
  std::vector<int> run_rows;
  std::vector<JournalRow> rows;

  bool operator==(const JournalMarks&) const = default;
};

// What a journal says.
struct JournalReading {
  enum class Status {
    ok,       // every record read (a torn last record may have been dropped)
    damaged,  // a record that is not torn did not check out: the records before it were read
    newer,    // written by a newer version: nothing read
    unreadable,  // not a journal, or cannot be read: nothing read
  };
  Status status = Status::ok;
  bool torn_tail = false;  // a last record cut short was dropped
  std::string message;     // for damaged / newer / unreadable
  // The marks as the records leave them. For a run that did not end: the row that
  // was running is `in_flight` (its last action may or may not have arrived) and
  // stands interrupted at the last point it was known to have reached; rows still
  // waiting stand not reached.
  JournalMarks marks;
  bool run_active = false;  // a run began and did not end
  int in_flight = 0;        // grid row number; 0: none
  std::size_t records = 0;
};

// The frame of one record, for writers and tests.
std::string journal_frame(std::string_view payload);
// Reads journal bytes.
JournalReading read_journal_bytes(std::string_view bytes);
// Reads a journal file (at most MAX_JOURNAL_FILE_BYTES).
JournalReading read_journal(const std::filesystem::path& path);

// The writer. begin() is called on the window's thread while no run goes on; the
// recorder calls come from the run's worker. Errors of the disk are counted, not
// thrown: a run never stops because its journal could not be written.
class RunJournal final : public RunRecorder {
 public:
  explicit RunJournal(std::filesystem::path path);

  // Starts the file afresh with these marks (written whole, then flushed to disk);
  // `run` when a run begins with them.
  void begin(const JournalMarks& marks, bool run);
  // Outcomes of rows that end a row (done, failed, skipped, interrupted, not
  // reached) and a row starting are flushed to disk before this returns.
  void row_outcome(const RowOutcome& outcome) override;
  void action_sent(int grid_row, const ActionPoint& next) override;
  void run_ended() override;
  // Closes and deletes the file.
  void remove();

  const std::filesystem::path& path() const { return path_; }
  int write_failures() const;

 private:
  void append(const std::string& payload, bool sync);

  mutable std::mutex mutex_;
  std::filesystem::path path_;
  common::AppendFile file_;
  int failures_ = 0;
};

}  // namespace zendri::automation
