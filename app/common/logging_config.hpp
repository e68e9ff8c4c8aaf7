// The log file and safe console output.
//
// The log: one named logger ("SpreadsheetApp", level INFO) writing each record as
// "[YYYY-MM-DD HH:MM:SS] [INFO] message" to logs/app.log in the data folder. The file
// rotates before a record when its size plus the record would reach 1 MiB, keeping
// app.log.1 (newest) to app.log.5 (oldest); an empty file is never rotated. Every
// record, and the rotation it causes, is written whole under the sink's lock, so the
// main thread and the run's worker can log at the same time.
//
//   auto log = zendri::common::get_logger();
//   log->info("자동화 시작");
//
// When the log folder or file cannot be created the program runs without a log file
// and says so once on the console. After close_logger() every record of the closed
// logger goes nowhere, even from a thread that still holds it.
//
// Console output: every console write and read of the program goes through
// _safe_print and _safe_input, which never fail and never block on a missing console.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

namespace zendri::common {

inline constexpr std::string_view LOGGER_NAME = "SpreadsheetApp";
inline constexpr std::string_view LOG_FOLDER_NAME = "logs";
inline constexpr std::string_view LOG_FILE_NAME = "app.log";
inline constexpr std::size_t LOG_ROTATION_LIMIT = 1048576;
inline constexpr int LOG_BACKUP_COUNT = 5;

// A size-limited, rotating UTF-8 log file. Opened for appending at construction (the
// file exists from then on); when that fails the sink stays without a file and
// open_error() says why. Limit and backup count are parameters so tests can use
// small ones.
class RotatingLogSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit RotatingLogSink(std::filesystem::path file, std::size_t limit = LOG_ROTATION_LIMIT,
                           int backups = LOG_BACKUP_COUNT);
  ~RotatingLogSink() override;
  RotatingLogSink(const RotatingLogSink&) = delete;
  RotatingLogSink& operator=(const RotatingLogSink&) = delete;

  // Opens the file again when it is not open and the sink is not closed; returns
  // whether a file is open. Thread-safe.
  bool ensure_open();
  // Closes the file for good; later records go nowhere. Thread-safe, also while
  // another thread is logging.
  void close();
  bool is_open();
  std::string open_error();
  const std::filesystem::path& file() const { return file_; }

  // One formatted line as it is written to the file (line break included).
  static std::string format_line(const spdlog::details::log_msg& msg);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;
  // The layout is fixed; patterns and formatters given later are ignored.
  void set_pattern_(const std::string&) override {}
  void set_formatter_(std::unique_ptr<spdlog::formatter>) override {}

 private:
  bool open_locked();
  void rotate_locked();

  std::filesystem::path file_;
  std::size_t limit_;
  int backups_;
  std::FILE* stream_ = nullptr;
  std::size_t size_ = 0;
  bool closed_ = false;
  std::string open_error_;
};

// The named logger. Makes sure the log folder exists and the level is INFO; the file
// sink is attached only when the logger is created, so asking again never writes a
// record twice. The second form puts logs/app.log under the given data folder
// instead of app_data_dir() (tests); it only matters when the logger is created.
std::shared_ptr<spdlog::logger> get_logger(std::string_view name = LOGGER_NAME);
std::shared_ptr<spdlog::logger> get_logger(std::string_view name, const std::filesystem::path& data_dir);

// Closes the logger's file and forgets the logger: records through any copy of it go
// nowhere from now on; a later get_logger() starts a new one.
void close_logger(std::string_view name = LOGGER_NAME);

// Start-up: safe console output, then the logger (after the data folder is chosen).
void init_logging();

struct PrintOptions {
  std::string_view sep = " ";
  std::string_view end = "\n";
  std::FILE* file = nullptr;  // standard output when null
  bool flush = false;
};

// Writes the values joined by `sep`, followed by `end`. Characters the console's
// encoding cannot show become "?". Without a console, does nothing. Never throws.
void _safe_print(std::initializer_list<std::string_view> values, const PrintOptions& options = {});
void _safe_print(std::string_view text, const PrintOptions& options = {});

// Writes the prompt and reads one line from standard input (without its line break).
// Without standard input, at end of input or on any failure: writes the prompt and
// returns "". Never throws.
std::string _safe_input(std::string_view prompt = "");
std::string _safe_input(std::string_view prompt, std::FILE* in, std::FILE* out);

// The encoding of console output: "UTF-8" unless the locale names another character
// set (off Windows) or the stream is a redirected Windows stream.
std::string console_encoding();
// UTF-8 text encoded in `encoding`, each character it cannot hold replaced by "?".
// Text for a UTF-8 encoding comes back unchanged except invalid bytes, which become "?".
std::string encode_for_console(std::string_view utf8, std::string_view encoding);

}  // namespace zendri::common
