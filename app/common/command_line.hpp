// The program's command line: "--help", and a run without anyone at the keyboard:
//   zendri --run "<프로필 이름>" [--data <file>] [--header] [--report <file>] [--from <row>]
// with the exit codes a batch file or a scheduler acts on, and the run report
// (one line per row: row, outcome, error; CSV, UTF-8 with a byte order mark).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zendri::common {

inline constexpr int EXIT_ALL_DONE = 0;        // every row succeeded
inline constexpr int EXIT_SOME_FAILED = 1;     // some rows failed
inline constexpr int EXIT_STOPPED = 2;         // stopped by the user (ESC, 중단, closing the window)
inline constexpr int EXIT_COULD_NOT_START = 3; // no such profile, bad data file, no target window...

struct CommandLine {
  bool help = false;
  std::optional<std::string> run_profile;  // UTF-8
  std::optional<std::filesystem::path> data;
  bool data_has_header = false;
  std::optional<std::filesystem::path> report;
  int from_row = 0;     // data row number from 1; 0: from the first
  std::string error;    // a command line we cannot follow, in Korean; empty when fine
};

// Reads the arguments after the program's name (UTF-8). Arguments it does not
// know are left to the toolkit (e.g. "-platform").
CommandLine parse_command_line(const std::vector<std::string>& args);

// What "--help" prints.
std::string command_line_help();

struct ReportLine {
  int row = 0;  // data row number, as the grid shows it
  std::string outcome;
  std::string error;
};
// Appends one CSV cell, quoted when it holds a comma, a quote or a line break
// (quotes doubled), as spreadsheets read it.
void append_csv_cell(std::string& out, const std::string& cell);

// The report's text: a byte order mark, "행,결과,오류", then one line per row
// (CRLF, cells quoted where a spreadsheet needs it).
std::string run_report_csv(const std::vector<ReportLine>& lines);

}  // namespace zendri::common
