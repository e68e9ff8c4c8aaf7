// A run's records: the report's CSV form, the run folders' retention and disk
// budget, the pictures of the evidence (which rows, which part of the screen) and
// writes that fail without stopping the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/automation/evidence.hpp"
#include "app/automation/run_records_recorder.hpp"
#include "app/automation/run_report.hpp"
#include "app/common/run_records.hpp"
#include "app/platform/fake_screen.hpp"
#include "support/automation_harness.hpp"
#include "support/local_calendar.hpp"

using namespace zendri;
using automation::ReportRow;
using automation::RowState;
namespace fs = std::filesystem;
using zendri::test_support::local_time;

namespace {

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Cells as a spreadsheet reads them: quoted cells may hold commas, quotes
// (doubled) and line breaks; lines end in CRLF.
std::vector<std::vector<std::string>> parse_csv(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(std::move(cell));
      cell.clear();
      rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else {
      cell += c;
    }
  }
  EXPECT_TRUE(cell.empty() && row.empty()) << "the last line has no CRLF";
  return rows;
}

// A fresh folder under the system's temporary folder (removed afterwards).
struct TempFolder {
  fs::path path;
  TempFolder() {
    path = fs::temp_directory_path() /
           ("zendri-records-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

// --- The report's text ------------------------------------------------------------

TEST(RunReport, HeadAndLinesAreCsvASpreadsheetReadsBack) {
  EXPECT_EQ(automation::run_report_head(), "\xEF\xBB\xBF행,결과,시작,끝,오류,사진\r\n");
  const common::WallTime t0 = local_time(2027, 1, 5, 9, 30, 12);
  const common::WallTime t1 = local_time(2027, 1, 5, 9, 30, 14);
  struct Case {
    ReportRow row;
    std::string line;
  };
  const Case cases[] = {
      {{1, RowState::done, t0, t1, "", ""}, "1,완료,2027-01-05 09:30:12,2027-01-05 09:30:14,,\r\n"},
      {{7, RowState::failed, t0, t1, "행 확인 실패: B열 (10초)", "row00007.png"},
       "7,실패,2027-01-05 09:30:12,2027-01-05 09:30:14,행 확인 실패: B열 (10초),row00007.png\r\n"},
      // A comma, a quote and a line break each make the cell quoted, quotes doubled.
      {{2, RowState::failed, t0, t1, "대상 창을 찾을 수 없습니다: \"고객, 등록\"", ""},
       "2,실패,2027-01-05 09:30:12,2027-01-05 09:30:14,\"대상 창을 찾을 수 없습니다: \"\"고객, 등록\"\"\",\r\n"},
      {{3, RowState::failed, t0, t1, "첫 줄\r\n둘째 줄", ""},
       "3,실패,2027-01-05 09:30:12,2027-01-05 09:30:14,\"첫 줄\r\n둘째 줄\",\r\n"},
      {{4, RowState::skipped, t0, t1, "", ""}, "4,건너뜀,2027-01-05 09:30:12,2027-01-05 09:30:14,,\r\n"},
      {{5, RowState::interrupted, t0, t1, "", ""}, "5,중단됨,2027-01-05 09:30:12,2027-01-05 09:30:14,,\r\n"},
      // A row the run never began has no times.
      {{6, RowState::not_reached, std::nullopt, std::nullopt, "", ""}, "6,실행 안 됨,,,,\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(automation::run_report_line(c.row), c.line) << c.row.row;
}

TEST(RunReport, ErrorsLoseTheRowsCellValues) {
  struct Case {
    std::string error;
    std::vector<std::string> cells;
    std::string expected;
  };
  const Case cases[] = {
      {"붙여넣기가 대상에 전달되지 않았습니다: B3", {"김철수", "010-1234-5678"}, "붙여넣기가 대상에 전달되지 않았습니다: B3"},
      {"입력 '010-1234-5678' 거부됨 (김철수)", {"김철수", " 010-1234-5678 "}, "입력 '***' 거부됨 (***)"},
      // A value inside a longer one goes with the longer one.
      {"주민번호 900101-1234567", {"900101", "900101-1234567"}, "주민번호 ***"},
      // One character is too common to take out.
      {"B열 오류", {"B", ""}, "B열 오류"},
  };
  for (const Case& c : cases) EXPECT_EQ(automation::without_cell_values(c.error, c.cells), c.expected) << c.error;
}

// --- Run folders, retention and budget ---------------------------------------------

TEST(RunFolders, NamesTellTheirStartTime) {
  const common::WallTime t = local_time(2027, 1, 5, 9, 3, 7);
  EXPECT_EQ(common::run_folder_name(t), "20270105-090307");
  EXPECT_EQ(common::run_folder_time("20270105-090307"), t);
  EXPECT_EQ(common::run_folder_time("20270105-090307-2"), t);
  for (const char* other : {"notes", "20270105", "20270105-0903", "20271305-090307", "20270105-090307.bak",
                            "20270105-090307-x", "2027010a-090307"}) {
    EXPECT_FALSE(common::run_folder_time(other).has_value()) << other;
  }
}

TEST(RunFolders, ASecondRunInTheSameSecondGetsItsOwnFolderOnlyForItsUser) {
  TempFolder temp;
  const fs::path root = common::records_root(temp.path);
  const common::WallTime t = local_time(2027, 1, 5, 9, 3, 7);
  const fs::path first = common::create_run_folder(root, t);
  const fs::path second = common::create_run_folder(root, t);
  EXPECT_EQ(first.filename(), "20270105-090307");
  EXPECT_EQ(second.filename(), "20270105-090307-2");
#ifndef _WIN32
  EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
}

TEST(RunFolders, OldRunsGoThenTheOldestUntilTheBudgetHolds) {
  TempFolder temp;
  const fs::path root = common::records_root(temp.path);
  const common::WallTime now = local_time(2027, 3, 1, 12, 0, 0);
  const auto days_ago = [&](int days) { return now - std::chrono::hours(24) * days; };
  // (age in days, KiB in the folder)
  const std::pair<int, int> runs[] = {{40, 1}, {31, 1}, {20, 300}, {10, 300}, {5, 300}, {0, 300}};
  std::vector<fs::path> made;
  for (const auto& [age, kib] : runs) {
    const fs::path folder = common::create_run_folder(root, days_ago(age));
    common::write_file(folder / "row00001.png", std::string(static_cast<size_t>(kib) * 1024, 'x'), false);
    made.push_back(folder);
  }
  fs::create_directories(root / "내 메모");  // not a run: never touched
  common::write_file(root / "내 메모" / "a.txt", std::string(4096 * 1024, 'y'), false);

  struct Case {
    int keep_days;
    std::uintmax_t budget;
    fs::path keep;
    std::vector<size_t> left;  // indexes into `made`
  };
  const Case cases[] = {
      {30, 10u << 20, {}, {2, 3, 4, 5}},         // only age
      {30, 700u << 10, {}, {4, 5}},              // then the oldest two of the rest
      {60, 700u << 10, {}, {4, 5}},              // the small old ones go first by age order too
      {30, 200u << 10, made[2], {2}},            // the run going on stays, whatever its size
      {1, 0, {}, {}},                            // nothing fits: everything goes
  };
  for (const Case& c : cases) {
    fs::remove_all(root / made[0].filename());  // rebuild the same runs for each case
    for (size_t i = 0; i < made.size(); ++i) {
      fs::create_directories(made[i]);
      common::write_file(made[i] / "row00001.png", std::string(static_cast<size_t>(runs[i].second) * 1024, 'x'), false);
    }
    const common::PruneResult result = common::prune_run_records(root, now, c.keep_days, c.budget, c.keep);
    std::vector<size_t> left;
    for (size_t i = 0; i < made.size(); ++i) {
      if (fs::exists(made[i])) left.push_back(i);
    }
    EXPECT_EQ(left, c.left) << c.keep_days << " days, " << c.budget << " bytes";
    EXPECT_EQ(result.removed, static_cast<int>(made.size() - c.left.size()));
    EXPECT_TRUE(result.failed.empty());
    EXPECT_TRUE(fs::exists(root / "내 메모" / "a.txt"));
  }
  // "기록 삭제" keeps the run going on and anything that is not a run.
  for (const fs::path& folder : made) fs::create_directories(folder);
  const common::PruneResult all = common::delete_run_records(root, made[5]);
  EXPECT_EQ(all.removed, 5);
  EXPECT_TRUE(fs::exists(made[5]));
  EXPECT_FALSE(fs::exists(made[0]));
  EXPECT_TRUE(fs::exists(root / "내 메모"));
}

// --- Where the picture is taken ------------------------------------------------------

TEST(EvidenceRect, TheTargetWindowWithItsOwnMessageBoxWithinTheScreen) {
  platform::FakeWindows windows;
  windows.set_screens({{0, 0, 1366, 768}});
  platform::WindowInfo form;
  form.program = "wish";
  form.window_class = "Tk";
  form.title = "고객 등록";
  form.client = {100, 80, 600, 400};
  const platform::WindowHandle form_window = windows.open(form);
  platform::WindowInfo other;
  other.program = "mousepad";
  other.window_class = "Mousepad";
  other.client = {900, 100, 300, 300};
  windows.open(other);
  const std::vector<automation::PlanEntry> plan{test_support::coord_entry(1, "A", "클릭", 200, 150),
                                                test_support::input_entry(2, "B", "Tab")};
  // The form alone, its frame margin included.
  EXPECT_EQ(automation::evidence_rect(&windows, plan), (platform::ScreenRect{92, 48, 616, 440}));

  // A box of the form's program that reaches past the form (and past the
  // screen's right edge) and has the focus.
  platform::WindowInfo box;
  box.program = "wish";
  box.window_class = "Dialog";
  box.client = {500, 300, 900, 120};
  box.owner = form_window;
  const platform::WindowHandle box_window = windows.open(box);
  windows.raise_window(box_window);
  EXPECT_EQ(automation::evidence_rect(&windows, plan), (platform::ScreenRect{92, 48, 1274, 440}));

  // A bound position is found on its window wherever it went.
  windows.close(box_window);
  windows.move(form_window, 300, 200);
  std::vector<automation::PlanEntry> bound{test_support::coord_entry(1, "A", "클릭", 50, 40)};
  bound[0].window = common::WindowBinding{"wish", "Tk", "고객 등록", 50, 40};
  EXPECT_EQ(automation::evidence_rect(&windows, bound), (platform::ScreenRect{292, 168, 616, 440}));

  // No window knowledge: the screen around the positions.
  EXPECT_EQ(automation::evidence_rect(nullptr, plan),
            (platform::ScreenRect{200 - automation::EVIDENCE_SPOT_MARGIN_PX, 150 - automation::EVIDENCE_SPOT_MARGIN_PX,
                                  1 + 2 * automation::EVIDENCE_SPOT_MARGIN_PX, 1 + 2 * automation::EVIDENCE_SPOT_MARGIN_PX}));
  EXPECT_FALSE(automation::evidence_rect(nullptr, {test_support::input_entry(1, "A", "Tab")}).has_value());
}

// --- A run's records -------------------------------------------------------------------

namespace {

// Three rows clicking at (200, 150) on a form window; the pointer move of the
// second row's click fails, so that row fails before anything reached the target.
struct RecordedRun : test_support::VirtualRun {
  TempFolder temp;
  platform::FakeScreen screen{1366, 768, 0x203040};
  automation::AutomationSettings settings;
  automation::RowData rows{{2, {"김철수"}}, {3, {"이영희"}}, {4, {"박민수"}}};
  std::vector<automation::PlanEntry> plan{test_support::coord_entry(1, "A", "클릭", 200, 150)};
  std::shared_ptr<automation::RunRecords> records;

  explicit RecordedRun(common::EvidenceMode mode) {
    engine.report_row_outcomes = true;
    settings.delays[1] = 0.2;
    platform::FakeWindows& windows = input.enable_windows();
    windows.set_screens({{0, 0, 1366, 768}});
    platform::WindowInfo form;
    form.program = "wish";
    form.window_class = "Tk";
    form.client = {100, 80, 600, 400};
    windows.open(form);
    screen.fill(100, 80, 600, 400, 0xEEEEEE);
    automation::RunRecordsSetup setup;
    setup.folder = temp.path;
    setup.evidence = mode;
    setup.plan = plan;
    setup.rows = rows;
    setup.screen = &screen;
    setup.windows = &windows;
    setup.ui_queue = &queue;
    records = std::make_shared<automation::RunRecords>(std::move(setup));
    engine.run_records = records;
  }
  std::vector<std::string> run() {
    input.refuse_cursor_moves({2});
    engine.run_automation(rows, plan, true, settings, "", "");
    EXPECT_TRUE(records->wait_finished(std::chrono::seconds(10)));
    return test_support::drain_messages(queue);
  }
  // The report's rows as "row outcome picture" (times checked, left out).
  std::vector<std::string> report() const {
    std::vector<std::string> out;
    const std::vector<std::vector<std::string>> table = parse_csv(read_all(temp.path / "report.csv"));
    for (size_t i = 1; i < table.size(); ++i) {
      const std::vector<std::string>& cells = table[i];
      if (cells.size() != 6) {
        ADD_FAILURE() << "a line of " << cells.size() << " cells";
        continue;
      }
      out.push_back(cells[0] + " " + cells[1] + (cells[5].empty() ? std::string() : " " + cells[5]));
      EXPECT_EQ(cells[2].size(), 19u) << cells[2];  // "2027-01-05 09:30:12"
      EXPECT_EQ(cells[3].size(), 19u) << cells[3];
    }
    return out;
  }
};

}  // namespace

TEST(RunRecordsRun, EachModeWritesTheReportAndThePicturesOfItsRows) {
  struct Case {
    common::EvidenceMode mode;
    std::vector<std::string> report;
    std::vector<int> pictured_rows;  // grid rows
  };
  const Case cases[] = {
      {common::EvidenceMode::off, {"1 완료", "2 실패", "3 완료"}, {}},
      {common::EvidenceMode::failed_rows, {"1 완료", "2 실패 row00002.png", "3 완료"}, {3}},
      {common::EvidenceMode::every_row, {"1 완료 row00001.png", "2 실패 row00002.png", "3 완료 row00003.png"},
       {2, 3, 4}},
  };
  for (const Case& c : cases) {
    RecordedRun run(c.mode);
    run.run();
    EXPECT_EQ(run.report(), c.report) << common::evidence_mode_name(c.mode);
    const std::string head = read_all(run.temp.path / "report.csv").substr(0, 3);
    EXPECT_EQ(head, "\xEF\xBB\xBF");
    const automation::RunRecordsSummary summary = run.records->summary();
    EXPECT_EQ(summary.done, 2);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.pictures, static_cast<int>(c.pictured_rows.size()));
    EXPECT_TRUE(summary.problem.empty()) << summary.problem;
    for (int grid_row = 2; grid_row <= 4; ++grid_row) {
      const bool pictured = std::count(c.pictured_rows.begin(), c.pictured_rows.end(), grid_row) != 0;
      ASSERT_EQ(run.records->picture_of(grid_row).has_value(), pictured) << grid_row;
      if (!pictured) continue;
      // The form and its frame margin, as the screen showed it.
      const auto image = common::decode_png(read_all(*run.records->picture_of(grid_row)), nullptr, 4096);
      ASSERT_TRUE(image.has_value());
      EXPECT_EQ(image->width, 616);
      EXPECT_EQ(image->height, 440);
      EXPECT_EQ(image->at(0, 0), 0x203040u);
      EXPECT_EQ(image->at(7, 40), 0x203040u);
      EXPECT_EQ(image->at(8, 32), 0xEEEEEEu);
    }
    // The cell texts never reach the report.
    const std::string text = read_all(run.temp.path / "report.csv");
    for (const char* value : {"김철수", "이영희", "박민수"}) EXPECT_EQ(text.find(value), std::string::npos);
  }
}

TEST(RunRecordsRun, AFullDiskIsToldOnceAndTheRunGoesOn) {
  RecordedRun run(common::EvidenceMode::every_row);
  // Rebuilt with a disk that takes the report's head and nothing after it.
  automation::RunRecordsSetup setup;
  setup.folder = run.temp.path;
  setup.evidence = common::EvidenceMode::every_row;
  setup.plan = run.plan;
  setup.rows = run.rows;
  setup.screen = &run.screen;
  setup.windows = run.input.windows();
  setup.ui_queue = &run.queue;
  int writes = 0;
  setup.write = [&writes](const fs::path& file, std::string_view, bool) {
    if (++writes > 1) {
      throw common::DurableFileError("파일을 쓸 수 없습니다", file, std::make_error_code(std::errc::no_space_on_device));
    }
  };
  run.records = std::make_shared<automation::RunRecords>(std::move(setup));
  run.engine.run_records = run.records;
  const std::vector<std::string> messages = run.run();
  int told = 0;
  for (const std::string& m : messages) {
    if (m.find("디스크 공간이 부족해") != std::string::npos) ++told;
  }
  EXPECT_EQ(told, 1);
  // Every row went through as without records.
  EXPECT_NE(std::find(messages.begin(), messages.end(), "row_state: 4 done"), messages.end());
  const automation::RunRecordsSummary summary = run.records->summary();
  EXPECT_EQ(summary.problem, "디스크 공간이 부족합니다");
  EXPECT_EQ(summary.pictures, 0);
}

TEST(RunRecordsRun, APictureThatCannotBeWrittenLeavesItsLineWithoutOne) {
  RecordedRun run(common::EvidenceMode::failed_rows);
  fs::create_directories(run.temp.path / "row00002.png");  // in the picture's way
  const std::vector<std::string> messages = run.run();
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& m) { return m.find("실행 기록을 쓰지 못했습니다") != std::string::npos; }),
            1);
  std::vector<std::string> report = run.report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[1].find(".png"), std::string::npos) << report[1];
  EXPECT_FALSE(run.records->picture_of(3).has_value());
  EXPECT_EQ(run.records->summary().failed, 1);
}

TEST(RunRecordsRun, AStopWritesTheRowsNotReached) {
  RecordedRun run(common::EvidenceMode::off);
  run.stop_at(3.1);  // in the first row
  run.engine.run_automation(run.rows, run.plan, true, run.settings, "", "");
  ASSERT_TRUE(run.records->wait_finished(std::chrono::seconds(10)));
  const std::string text = read_all(run.temp.path / "report.csv");
  EXPECT_NE(text.find("\r\n3,실행 안 됨,,,,\r\n"), std::string::npos) << text;
  const automation::RunRecordsSummary summary = run.records->summary();
  EXPECT_EQ(summary.done + summary.unfinished, 3);
}

#ifndef _WIN32
// The report as a spreadsheet program from Debian reads it: Gnumeric's converter
// takes the file (detecting UTF-8 from its mark) and writes back the same cells,
// Korean text, quotes, commas and line breaks included.
TEST(RunReport, GnumericReadsItBackAsKoreanText) {
  if (std::system("command -v ssconvert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
  TempFolder temp;
  const common::WallTime t0 = local_time(2027, 1, 5, 9, 30, 12);
  const common::WallTime t1 = local_time(2027, 1, 5, 9, 30, 14);
  const std::vector<ReportRow> rows = {
      {1, RowState::done, t0, t1, "", ""},
      {2, RowState::failed, t0, t1, "대상 창을 찾을 수 없습니다: \"고객, 등록\"", "row00002.png"},
      {3, RowState::failed, t0, t1, "첫 줄\r\n둘째 줄", ""},
      {4, RowState::not_reached, std::nullopt, std::nullopt, "", ""},
  };
  std::string text = automation::run_report_head();
  for (const ReportRow& row : rows) text += automation::run_report_line(row);
  common::write_file(temp.path / "report.csv", text, false);
  const std::string command = "cd '" + temp.path.string() +
                              "' && ssconvert --export-type=Gnumeric_stf:stf_csv report.csv back.csv >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string back = read_all(temp.path / "back.csv");
  // Gnumeric writes LF line ends and its own date form.
  std::string crlf;
  for (size_t i = 0; i < back.size(); ++i) {
    if (back[i] == '\n' && (i == 0 || back[i - 1] != '\r')) crlf += '\r';
    crlf += back[i];
  }
  const std::vector<std::vector<std::string>> table = parse_csv(crlf);
  ASSERT_EQ(table.size(), rows.size() + 1);
  EXPECT_EQ(table[0], (std::vector<std::string>{"행", "결과", "시작", "끝", "오류", "사진"}));
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::vector<std::string>> ours = parse_csv(automation::run_report_line(rows[i]));
    ASSERT_EQ(table[i + 1].size(), 6u) << i;
    for (size_t c = 0; c < 6; ++c) {
      std::string cell = table[i + 1][c];
      if (c == 2 || c == 3) std::replace(cell.begin(), cell.end(), '/', '-');  // read as a date and time
      std::string expected = ours[0][c];
      if (c == 4) expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
      cell.erase(std::remove(cell.begin(), cell.end(), '\r'), cell.end());
      EXPECT_EQ(cell, expected) << "row " << i + 1 << ", cell " << c;
    }
  }
}
#endif
