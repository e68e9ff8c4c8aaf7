// Files that survive a crash of the program or of the machine: whole files
// replaced through a temporary file, a flush to disk and one rename; append-only
// files flushed on request; a checksum for records; and a per-process lock file
// that the system lets go when the process ends, however it ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zendri::common {

// Thrown by the functions below with a message for the user.
class DurableFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces `path` with `data`: written to "<path>.tmp", flushed to disk, renamed
// over `path`, the folder flushed. A failure leaves the old file whole.
void replace_file_durably(const std::filesystem::path& path, std::string_view data);

// The whole file; throws DurableFileError when it is larger than `limit` bytes or
// cannot be read.
std::string read_file_limited(const std::filesystem::path& path, std::uintmax_t limit);

// CRC-32 (IEEE 802.3, the one of zlib and PNG).
std::uint32_t crc32(std::string_view data, std::uint32_t crc = 0);

// A file written at its end only. Not thread-safe; one writer.
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens (creating it when missing) for appending. Throws DurableFileError.
  void open(const std::filesystem::path& path);
  bool is_open() const;
  // Writes all of `data` at the end (the system has it: a killed process loses
  // nothing of it). Throws DurableFileError.
  void append(std::string_view data);
  // Flushes what was appended to the disk (survives a power cut). Throws.
  void sync();
  void close();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::filesystem::path path_;
};

// An exclusive lock on a file, held while this object (or the process) lives.
class ProcessLock {
 public:
  ProcessLock() = default;
  ~ProcessLock();
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

  // Creates the file when missing and takes the lock without waiting; false when
  // another process (or another ProcessLock) holds it.
  bool acquire(const std::filesystem::path& path);
  void release();
  bool held() const;

  // True when a process holds the lock on `path` now.
  static bool held_elsewhere(const std::filesystem::path& path);

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace zendri::common
