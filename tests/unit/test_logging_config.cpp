#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <spdlog/logger.h>

#include "app/common/logging_config.hpp"
#include "app/common/paths.hpp"
#include "support/temp_folder.hpp"

namespace zendri::common {
namespace {

namespace fs = std::filesystem;
using zendri::testing::read_file_text;
using zendri::testing::TempFolder;

// An anonymous pipe: two descriptors, read end first.
int open_pipe(int fds[2]) {
#if defined(_WIN32)
  // Binary mode keeps the C runtime from translating line ends. Both variants return 0 on success,
  // which is what the caller asserts.
  return _pipe(fds, 4096, _O_BINARY);
#else
  return pipe(fds);
#endif
}

// Splits a log file into lines. The line break that ends the last record adds no empty entry, so
// the number of lines equals the number of records.
std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(read_file_text(file));
  for (std::string line; std::getline(in, line);) {
#if defined(_WIN32)
    // Log lines end in CRLF on Windows.
    if (!line.empty() && line.back() == '\r') line.pop_back();
#endif
    lines.push_back(line);
  }
  return lines;
}

// An absent file counts as size 0 instead of throwing, which lets a test poll for the first record
// before the log file exists.
std::uintmax_t size_of(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

// Appends to the file name itself, so app.log with n = 1 becomes app.log.1; the / operator would
// make a child path instead.
fs::path backup(const fs::path& file, int n) {
  fs::path name = file;
  name += '.';
  name += std::to_string(n);
  return name;
}

// Bytes one record takes in the file: "[YYYY-MM-DD HH:MM:SS] [INFO] " + message + the
// line break ("\r\n" on Windows, "\n" elsewhere).
constexpr std::size_t kPrefix = 29;
#if defined(_WIN32)
constexpr std::size_t kLineBreak = 2;
#else
constexpr std::size_t kLineBreak = 1;
#endif
// Counts bytes, not characters. With a one-byte line break, "next" takes 29 + 4 + 1 = 34.
std::size_t record_bytes(const std::string& message) { return kPrefix + message.size() + kLineBreak; }
// A message whose record takes exactly 100 bytes.
const std::string kHundredByteMessage(100 - kPrefix - kLineBreak, 'x');

// Builds a logger outside get_logger so that a test can choose its own limit and number of
// backups.
std::shared_ptr<spdlog::logger> logger_on(const std::shared_ptr<RotatingLogSink>& sink) {
  auto logger = std::make_shared<spdlog::logger>("test", sink);
  logger->set_level(spdlog::level::info);
  return logger;
}

TEST(LogFile, LineLayoutAndLevel) {
  TempFolder data;
  auto logger = get_logger("layout-test", data.path());
  logger->info("자동화 시작");
  logger->debug("below INFO, not written");
  close_logger("layout-test");

  auto lines = lines_of(data.path() / "logs" / "app.log");
  // Exactly one line also proves that the debug record was dropped.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[INFO\] 자동화 시작)")))
      << lines[0];
}

TEST(LogFile, RotatesBeforeTheRecordThatWouldReachTheLimit) {
  TempFolder data;
  const fs::path file = data / "app.log";
  const std::string& message = kHundredByteMessage;
  ASSERT_EQ(record_bytes(message), 100u);

  // Limit 300: two records make 200; a third would make exactly 300 and so rotates.
  auto sink = std::make_shared<RotatingLogSink>(file, 300, 5);
  auto logger = logger_on(sink);
  logger->info(message);
  logger->info(message);
  // The size is read with no flush or close in between, so each record must have reached the file
  // by the time info returns.
  EXPECT_EQ(size_of(file), 200u);
  EXPECT_FALSE(fs::exists(backup(file, 1)));
  logger->info(message);
  EXPECT_EQ(size_of(backup(file, 1)), 200u);
  EXPECT_EQ(size_of(file), 100u);
}

TEST(LogFile, EmptyFileIsNeverRotatedAndALongRecordIsWrittenWhole) {
  TempFolder data;
  const fs::path file = data / "app.log";
  auto sink = std::make_shared<RotatingLogSink>(file, 100, 5);
  auto logger = logger_on(sink);
  const std::string long_message(500, 'L');
  // The record is far over the limit of 100, but rotating an empty file would only produce an
  // empty backup, so it is written whole. The next record then finds a file past the limit and
  // rotates.
  logger->info(long_message);
  EXPECT_EQ(size_of(file), record_bytes(long_message));
  EXPECT_FALSE(fs::exists(backup(file, 1)));
  logger->info("next");
  EXPECT_EQ(size_of(backup(file, 1)), record_bytes(long_message));
  EXPECT_EQ(size_of(file), record_bytes("next"));
}

TEST(LogFile, KeepsFiveBackupsNewestFirst) {
  TempFolder data;
  const fs::path file = data / "app.log";
  // One record per file: every record after the first rotates.
  auto sink = std::make_shared<RotatingLogSink>(file, 10, 5);
  auto logger = logger_on(sink);
  // Record 1 goes into the empty file and records 2 to 9 rotate once each. After eight rotations
  // the backups hold records 8 down to 4, and records 1 to 3 have dropped off the end.
  for (int i = 1; i <= 9; ++i) logger->info("record {}", i);

  EXPECT_NE(lines_of(file).at(0).find("record 9"), std::string::npos);
  for (int n = 1; n <= 5; ++n) {
    auto lines = lines_of(backup(file, n));
    ASSERT_EQ(lines.size(), 1u) << n;
    EXPECT_NE(lines[0].find("record " + std::to_string(9 - n)), std::string::npos) << lines[0];
  }
  EXPECT_FALSE(fs::exists(backup(file, 6)));
}

TEST(LogFile, AppendsToAnExistingFileAndCountsItsSize) {
  TempFolder data;
  const fs::path file = data / "app.log";
  // The sink has to start from the size on disk. Counting from zero it would see only 100 bytes,
  // stay below 300 and not rotate.
  zendri::testing::write_file_text(file, std::string(250, 'o'));
  auto logger = logger_on(std::make_shared<RotatingLogSink>(file, 300, 5));
  logger->info(kHundredByteMessage);  // 250 + 100 reaches 300: rotates first
  EXPECT_EQ(size_of(backup(file, 1)), 250u);
  EXPECT_EQ(size_of(file), 100u);
}

TEST(LogFile, OnlyItsOwnerMayReadIt) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX file modes";
#else
  TempFolder data;
  const fs::path file = data / "app.log";
  const fs::path older = data / "older.log";
  zendri::testing::write_file_text(older, "kept\n");
  fs::permissions(older, fs::perms(0644));
  const auto mode = [](const fs::path& f) { return fs::status(f).permissions() & fs::perms::mask; };
  for (const fs::path& f : {file, older}) {
    auto logger = logger_on(std::make_shared<RotatingLogSink>(f, 300, 5));
    logger->info(kHundredByteMessage);
    logger->info(kHundredByteMessage);
    logger->info(kHundredByteMessage);  // rotates: the new file too
    EXPECT_EQ(mode(f), fs::perms(0600)) << f;
    EXPECT_EQ(mode(backup(f, 1)), fs::perms(0600)) << f;
  }
  EXPECT_EQ(lines_of(backup(older, 1)).front(), "kept");
#endif
}

TEST(LogFile, RealLimitRotatesPastOneMebibyte) {
  TempFolder data;
  auto logger = get_logger("mib-test", data.path());
  const fs::path file = data.path() / "logs" / "app.log";
  const std::string message(95, 'm');  // 125 bytes per record
  std::uintmax_t written = 0;
  // Going ten records past the limit forces one rotation and leaves the new file far too small for
  // a second.
  while (written < LOG_ROTATION_LIMIT + 10 * record_bytes(message)) {
    logger->info(message);
    written += record_bytes(message);
  }
  close_logger("mib-test");

  const auto first_size = size_of(backup(file, 1));
  EXPECT_LT(first_size, LOG_ROTATION_LIMIT);
  // Together with the check above, this fixes the rotation to one exact record: the file stayed
  // under the limit, and one more record would have reached it.
  EXPECT_GE(first_size + record_bytes(message), LOG_ROTATION_LIMIT);
  // No record may be lost or written twice across the rotation.
  EXPECT_EQ(first_size + size_of(file), written);
  EXPECT_FALSE(fs::exists(backup(file, 2)));
}

TEST(LogFile, TwoThreadsNeverInterleaveWithinALine) {
  TempFolder data;
  const fs::path file = data / "app.log";
  // Small enough to rotate many times while both threads write.
  auto logger = logger_on(std::make_shared<RotatingLogSink>(file, 64 * 1024, 5));
  // The count must keep all output within the live file and five backups. 4000 records of about 74
  // bytes make some 294,000 bytes, while six files of 64 KiB hold 393,216. Many more records would
  // push the oldest backup out and break the total below.
  constexpr int kPerThread = 2000;
  auto work = [&](char tag) {
    // The same letter stands on both sides of the number, so a record spliced with one from the
    // other thread fails the pattern.
    for (int i = 0; i < kPerThread; ++i) logger->info("{}{}{}", std::string(20, tag), i, std::string(20, tag));
  };
  std::thread a(work, 'a');
  std::thread b(work, 'b');
  a.join();
  b.join();

  const std::regex whole(R"(\[[^\]]+\] \[INFO\] (a{20}\d+a{20}|b{20}\d+b{20}))");
  std::size_t total = 0;
  for (int n = 0; n <= 5; ++n) {
    for (const auto& line : lines_of(n == 0 ? file : backup(file, n))) {
      ASSERT_TRUE(std::regex_match(line, whole)) << line;
      ++total;
    }
  }
  EXPECT_EQ(total, 2u * kPerThread);
}

TEST(Logger, AskingTwiceWritesEachRecordOnce) {
  TempFolder data;
  auto first = get_logger("twice-test", data.path());
  auto second = get_logger("twice-test", data.path());
  // A second logger or sink for the same name would write the record twice.
  EXPECT_EQ(first, second);
  second->info("once");
  close_logger("twice-test");
  EXPECT_EQ(lines_of(data.path() / "logs" / "app.log").size(), 1u);
}

TEST(Logger, AfterCloseRecordsGoNowhereEvenFromAnotherThread) {
  TempFolder data;
  auto logger = get_logger("close-test", data.path());
  const fs::path file = data.path() / "logs" / "app.log";
  std::atomic<bool> stop{false};
  std::atomic<int> after_close{0};
  std::atomic<bool> closed{false};
  std::thread worker([&] {
    while (!stop) {
      logger->info("worker");
      // Counted only once close_logger has returned, so waiting for 100 makes sure the worker
      // really kept logging through its old pointer after the close.
      if (closed) ++after_close;
    }
  });
  while (size_of(file) == 0) std::this_thread::yield();
  close_logger("close-test");
  closed = true;
  // Taken after the close; any later write by the worker would make the file grow past it.
  const auto size_at_close = size_of(file);
  while (after_close < 100) std::this_thread::yield();
  stop = true;
  worker.join();
  EXPECT_EQ(size_of(file), size_at_close);

  // A later get_logger starts afresh and writes again.
  auto fresh = get_logger("close-test", data.path());
  // The closed logger is not revived: the name gets a new object, and the old pointer stays
  // silent.
  EXPECT_NE(fresh, logger);
  fresh->info("again");
  close_logger("close-test");
  EXPECT_EQ(lines_of(file).back().substr(kPrefix), "again");
}

TEST(Logger, RunsWithoutAFileWhenTheLogFolderCannotBeCreated) {
  TempFolder data;
  // A plain file stands where the folder is expected, so no logs folder can be created beneath it.
  zendri::testing::write_file_text(data / "blocked", "a file where the data folder should be");
  ::testing::internal::CaptureStdout();
  auto logger = get_logger("nofile-test", data / "blocked");
  logger->info("nowhere");
  auto again = get_logger("nofile-test-2", data / "blocked");
  again->info("nowhere");
  const std::string console = ::testing::internal::GetCapturedStdout();
  close_logger("nofile-test");
  close_logger("nofile-test-2");

  // The notice is searched for in its encoded form, because on a console without Korean its
  // letters come out as question marks.
  const std::string said = encode_for_console("로그 파일을 열 수 없어 로그 파일 없이 실행합니다", console_encoding());
  EXPECT_NE(console.find(said), std::string::npos) << console;
  // First and last position agree only if the text occurs once, although two loggers failed to
  // open a file. The check above rules out the case where both searches find nothing.
  EXPECT_EQ(console.find(said), console.rfind(said)) << "said more than once: " << console;
}

// --- Safe console output -------------------------------------------------------

TEST(SafeConsole, UnencodableCharactersBecomeQuestionMarks) {
  struct Case {
    const char* encoding;
    std::string text;
    std::string expected;
  };
  // Encodings by the names the console reports: code pages on Windows, iconv names
  // elsewhere.
  const std::vector<Case> cases = {
      {"UTF-8", "자동화 é", "자동화 é"},
      {"utf8", "bad \xff byte", "bad ? byte"},
#if defined(_WIN32)
      {"cp65001", "자동화 é", "자동화 é"},
      {"cp1252", "abc 한글 é", "abc ?? \xe9"},
      {"cp20127", "abc 한글 é", "abc ?? ?"},
      {"cp949", "한 é", "\xc7\xd1 ?"},
      {"cp99999", "a한", "a?"},
#else
      {"ISO-8859-1", "abc 한글 é", "abc ?? \xe9"},
      {"ANSI_X3.4-1968", "abc 한글 é", "abc ?? ?"},
      {"EUC-KR", "한 é", "\xc7\xd1 ?"},
      {"no-such-charset", "a한", "a?"},
#endif
  };
  for (const auto& c : cases) {
    // Replacement goes by character, not byte: 한글 is six bytes of UTF-8 but becomes two question
    // marks. An invalid byte becomes one, and an unknown encoding name still yields text with its
    // ASCII letters kept.
    EXPECT_EQ(encode_for_console(c.text, c.encoding), c.expected) << c.encoding;
  }
}

TEST(SafeConsole, PrintJoinsValuesAndNeverFails) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  PrintOptions options;
  options.file = out;
  options.sep = ", ";
  options.end = "!\n";
  _safe_print({"a", "b", "데이터"}, options);
  std::fflush(out);
  std::rewind(out);
  char buffer[64] = {};
  auto got = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  // Encoding the expected text the same way keeps the test independent of the machine's console
  // encoding.
  const std::string expected = encode_for_console("a, b, 데이터!\n", console_encoding());
  EXPECT_EQ(std::string(buffer, got), expected);

  // A stream whose descriptor is gone: nothing happens, nothing fails.
  int fds[2];
  ASSERT_EQ(open_pipe(fds), 0);
  std::FILE* dead = fdopen(fds[1], "w");
  ASSERT_NE(dead, nullptr);
  // Closing both descriptors underneath the stream leaves it open in name only, so a write through
  // it fails with an error.
  close(fds[0]);
  close(fds[1]);
  options.file = dead;
  // Without the flush the text could sit in the stream's buffer and the failure would come only at
  // fclose, outside the call being tested.
  options.flush = true;
  _safe_print("ignored", options);
  std::fclose(dead);
}

#if defined(_WIN32)
// Windows only: on a console the text goes out as UTF-16 (WriteConsoleW), so Korean
// shows whole whatever the console's code page. Read back from a screen buffer of
// the process's console.
TEST(SafeConsole, KoreanReachesAWindowsConsoleWhole) {
  HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) {
    // scripts/windows-tests.sh runs this test a second time in a terminal.
    GTEST_SKIP() << "needs a console (this run's output goes to a pipe; error " << GetLastError() << ")";
  }
  const UINT old_cp = GetConsoleOutputCP();
  SetConsoleOutputCP(437);  // a code page without Korean
  // Ownership moves from the handle to the descriptor and then to the stream, so the single fclose
  // below ends all three.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(screen), _O_WRONLY);
  ASSERT_GE(fd, 0);
  std::FILE* console = _fdopen(fd, "w");
  ASSERT_NE(console, nullptr);
  PrintOptions options;
  options.file = console;
  options.end = "";
  _safe_print({"자동화", "데이터 é"}, options);

  std::wstring shown(32, L' ');
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()), COORD{0, 0}, &read));
  // The call reports how many characters it stored. The rest of the row is blank, which is why
  // only the leading part is compared.
  shown.resize(read);
  std::fclose(console);  // closes the screen buffer too
  SetConsoleOutputCP(old_cp);
  const std::wstring expected = L"\uC790\uB3D9\uD654 \uB370\uC774\uD130 \u00E9";  // 자동화 데이터 é
  EXPECT_EQ(shown.substr(0, expected.size()), expected) << path_to_utf8(fs::path(shown));
}
#endif

TEST(SafeConsole, InputReadsLinesAndGivesEmptyTextAtTheEnd) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  // Covers both line endings at once: the CRLF is stripped whole, and the last line counts even
  // without a line break. After that the end of input gives empty text, as does a null input
  // stream.
  std::fputs("first\r\nsecond", in);
  std::rewind(in);
  EXPECT_EQ(_safe_input("> ", in, out), "first");
  EXPECT_EQ(_safe_input("> ", in, out), "second");
  EXPECT_EQ(_safe_input("> ", in, out), "");
  EXPECT_EQ(_safe_input("? ", nullptr, out), "");
  std::fclose(in);
  std::fclose(out);
}

}  // namespace
}  // namespace zendri::common
