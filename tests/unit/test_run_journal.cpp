// The run journal: what a run leaves on disk, read back after the program was cut
// off at any moment (every prefix of the file), after damage (every byte flipped),
// from a newer version and with hostile sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/automation/run_journal.hpp"
#include "app/automation/run_outcomes.hpp"
#include "support/automation_harness.hpp"
#include "support/temp_folder.hpp"

using namespace zendri;
using automation::ActionPoint;
using automation::AutomationSettings;
using automation::JournalMarks;
using automation::JournalReading;
using automation::PlanEntry;
using automation::RowData;
using automation::RowState;
using automation::RunJournal;
using automation::RunOutcomes;

namespace {

using Status = JournalReading::Status;

// A click, a pasted cell and Tab twice; three rows.
const std::vector<PlanEntry> PLAN = {PlanEntry{1, 10, 20, "클릭", "coord", "A"},
                                     PlanEntry{2, std::nullopt, std::nullopt, "(셀)복사/붙여넣기", "input", "B"},
                                     PlanEntry{3, std::nullopt, std::nullopt, "Tab", "input", "C"}};
AutomationSettings settings() {
  AutomationSettings s;
  s.repeat_mode = {{3, true}};
  s.repeat_count = {{3, 2}};
  s.delays = {{1, 0.2}, {2, 0.3}, {3, 0.1}};
  return s;
}
const RowData ROWS = {{2, {"", "가"}}, {3, {"", "나"}}, {4, {"", "다"}}};

JournalMarks waiting_marks(const std::vector<int>& rows) {
  JournalMarks m;
  m.run_rows = rows;
  for (int r : rows) m.rows.push_back({r, RowState::waiting, {}, {}});
  return m;
}

RowState state_of(const JournalReading& reading, int row) {
  for (const auto& r : reading.marks.rows) {
    if (r.grid_row == row) return r.state;
  }
  return RowState::none;
}

// A run with the journal on, the file copied at `moments` (virtual seconds) as a
// crash at that moment would leave it, and the window's own marks then.
struct RecordedRun {
  zendri::testing::TempFolder dir;
  test_support::VirtualRun run;
  std::shared_ptr<RunJournal> journal = std::make_shared<RunJournal>(dir / "run.journal");
  std::vector<std::string> copies;
  std::vector<RunOutcomes> window_marks;
  RunOutcomes marks;

  explicit RecordedRun(const std::vector<double>& moments) {
    run.engine.report_row_outcomes = true;
    run.engine.run_recorder = journal;
    journal->begin(waiting_marks({2, 3, 4}), true);
    marks.start({2, 3, 4});
    for (double t : moments) {
      run.clock.schedule(t, [this] {
        drain();
        copies.push_back(zendri::testing::read_file_text(journal->path()));
        window_marks.push_back(marks);
      });
    }
    run.engine.run_automation(ROWS, PLAN, true, settings(), "", "");
    drain();
  }
  void drain() {
    while (auto m = run.queue.try_get()) {
      if (auto* o = std::get_if<automation::RowOutcome>(&m->payload)) marks.apply(*o);
    }
  }
};

}  // namespace

TEST(RunJournal, AFinishedRunReadsBackAsTheWindowShowedIt) {
  RecordedRun r({});
  const JournalReading reading = automation::read_journal(r.journal->path());
  ASSERT_EQ(reading.status, Status::ok) << reading.message;
  EXPECT_FALSE(reading.run_active);
  EXPECT_EQ(reading.in_flight, 0);
  EXPECT_EQ(reading.marks.run_rows, (std::vector<int>{2, 3, 4}));
  for (int row : {2, 3, 4}) EXPECT_EQ(state_of(reading, row), RowState::done) << row;
  EXPECT_EQ(r.journal->write_failures(), 0);
}

// Cut off at moments all through the run: the rows the window had seen done are
// done, the running row is the one in flight and goes on where the journal
// last saw it, the rows after it are not reached.
TEST(RunJournal, ACrashAtAnyMomentLeavesTheRowsAsTheyWereWithTheRowInFlightNamed) {
  std::vector<double> moments;
  for (double t = 3.05; t < 8.0; t += 0.137) moments.push_back(t);
  RecordedRun r(moments);
  // Moments after the run's end find nothing more to copy.
  ASSERT_GT(r.copies.size(), 20u);
  int in_flight_seen = 0;
  for (size_t i = 0; i < r.copies.size(); ++i) {
    SCOPED_TRACE("t=" + std::to_string(moments[i]));
    const JournalReading reading = automation::read_journal_bytes(r.copies[i]);
    ASSERT_EQ(reading.status, Status::ok) << reading.message;
    const RunOutcomes& seen = r.window_marks[i];
    if (!reading.run_active) continue;  // the run had ended
    const auto running = seen.running_row();
    EXPECT_EQ(reading.in_flight, running.value_or(0));
    for (int row : {2, 3, 4}) {
      const RowState s = seen.state(row);
      const RowState expected = s == RowState::running   ? RowState::interrupted
                                : s == RowState::waiting ? RowState::not_reached
                                                         : s;
      EXPECT_EQ(state_of(reading, row), expected) << row;
    }
    if (reading.in_flight != 0) ++in_flight_seen;
  }
  EXPECT_GT(in_flight_seen, 5);
}

TEST(RunJournal, TheRowInFlightGoesOnAtTheFirstActionNotKnownSent) {
  // The click of row 2 starts at 3.0 s and takes about 0.3 s, its wait 0.2 s,
  // then the paste: at 3.05 nothing is known sent, at 3.4 the click, at 3.8 the
  // paste too.
  RecordedRun r({3.05, 3.4, 3.8});
  const auto point_of = [](const JournalReading& reading, int row) {
    for (const auto& m : reading.marks.rows) {
      if (m.grid_row == row) return m.point;
    }
    return ActionPoint{};
  };
  const char* expected[] = {"", "B", "C"};
  for (size_t i = 0; i < 3; ++i) {
    const JournalReading reading = automation::read_journal_bytes(r.copies[i]);
    ASSERT_EQ(reading.in_flight, 2) << i;
    EXPECT_EQ(point_of(reading, 2).col_label, expected[i]) << i;
    EXPECT_EQ(point_of(reading, 2).repetition, 0) << i;
    EXPECT_EQ(state_of(reading, 2), RowState::interrupted);
  }
}

// Every length the file can be cut to reads without a complaint, and what it
// says only grows with the length: a torn last record is dropped, never misread.
TEST(RunJournal, EveryPrefixReadsAsATornTailNeverAsDamage) {
  RecordedRun r({});
  const std::string full = zendri::testing::read_file_text(r.journal->path());
  ASSERT_GT(full.size(), 200u);
  size_t last_records = 0;
  for (size_t n = 0; n <= full.size(); ++n) {
    const JournalReading reading = automation::read_journal_bytes(std::string_view(full).substr(0, n));
    ASSERT_NE(reading.status, Status::damaged) << n << ": " << reading.message;
    ASSERT_NE(reading.status, Status::newer) << n;
    if (reading.status == Status::unreadable) {
      ASSERT_EQ(last_records, 0u) << "only a cut inside the header record is unreadable, at " << n;
      continue;
    }
    ASSERT_GE(reading.records, last_records) << n;
    last_records = reading.records;
  }
  // Zeros after the records (space a file system handed out before the data came).
  const JournalReading padded = automation::read_journal_bytes(full + std::string(37, '\0'));
  EXPECT_EQ(padded.status, Status::ok);
  EXPECT_TRUE(padded.torn_tail);
  EXPECT_EQ(padded.records, last_records);
}

TEST(RunJournal, EveryFlippedByteIsFoundAndNothingAfterItIsRead) {
  RecordedRun r({});
  const std::string full = zendri::testing::read_file_text(r.journal->path());
  const size_t records = automation::read_journal_bytes(full).records;
  for (size_t i = 0; i < full.size(); ++i) {
    std::string bad = full;
    bad[i] = static_cast<char>(bad[i] ^ 0x10);
    const JournalReading reading = automation::read_journal_bytes(bad);
    ASSERT_NE(reading.status, Status::ok) << "byte " << i;
    ASSERT_FALSE(reading.message.empty());
    ASSERT_LT(reading.records, records) << i;
  }
}

TEST(RunJournal, ANewerVersionAndHostileRecordsAreRefused) {
  const auto header = [](int version) {
    return automation::journal_frame(R"({"format":"zendri_run_journal","version":)" + std::to_string(version) + "}");
  };
  const std::string marks = automation::journal_frame(R"({"k":"marks","run":false,"order":[2],"rows":[{"r":2,"s":"done"}]})");
  EXPECT_EQ(automation::read_journal_bytes(header(1) + marks).status, Status::ok);
  const JournalReading newer = automation::read_journal_bytes(header(2) + marks);
  EXPECT_EQ(newer.status, Status::newer);
  EXPECT_TRUE(newer.marks.rows.empty());
  EXPECT_NE(newer.message.find("새로운 버전"), std::string::npos);

  struct Case {
    const char* name;
    std::string tail;
  };
  std::string huge_length(12, '\0');
  for (int i = 0; i < 4; ++i) {
    huge_length[static_cast<size_t>(i)] = static_cast<char>(0xF0);
    huge_length[static_cast<size_t>(4 + i)] = static_cast<char>(0x0F);
  }
  const Case cases[] = {
      {"record larger than the limit", huge_length + std::string(64, 'x')},
      {"row number beyond the limit", automation::journal_frame(R"({"k":"row","r":99999999999,"s":"done"})")},
      {"unknown state", automation::journal_frame(R"({"k":"row","r":2,"s":"exploded"})")},
      {"unknown kind", automation::journal_frame(R"({"k":"format_disk"})")},
      {"not JSON", automation::journal_frame("\x01\x02garbage")},
      {"too many held keys", automation::journal_frame(R"({"k":"at","r":2,"p":{"c":1,"n":0,"l":"A","h":[1,2,3,4,5,6,7,8,9]}})")},
  };
  for (const auto& c : cases) {
    const JournalReading reading = automation::read_journal_bytes(header(1) + marks + c.tail);
    EXPECT_EQ(reading.status, Status::damaged) << c.name;
    EXPECT_EQ(state_of(reading, 2), RowState::done) << c.name << ": the records before it stay";
  }
  EXPECT_EQ(automation::read_journal_bytes("not a journal at all").status, Status::unreadable);
  EXPECT_EQ(automation::read_journal_bytes(marks).status, Status::unreadable);
}
