// Files that survive a crash of the program or of the machine: whole files
// replaced through a temporary file, a flush to disk and one rename; append-only
// files flushed on request; a checksum for records; and a per-process lock file
// that the system lets go when the process ends, however it ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace zendri::common {

// Thrown by the functions below. what() is the message for the user (the action,
// the file's name and the system's reason); as a filesystem_error it also carries
// the full paths and the system's error code.
class DurableFileError : public std::filesystem::filesystem_error {
 public:
  explicit DurableFileError(const std::string& message);
  DurableFileError(const std::string& action, const std::filesystem::path& path, std::error_code reason);
  DurableFileError(const std::string& action, const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code reason);
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Writes all of `data` to `path`, created (POSIX `mode`, less the umask) or emptied
// first; with `sync` it is on the disk when this returns.
void write_file(const std::filesystem::path& path, std::string_view data, bool sync, unsigned mode = 0600);

// Renames `from` over `to` in one step (Windows: written through to the disk).
void rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes the renames in a folder durable. File systems that cannot flush a folder
// are let be; the renames themselves have happened.
void sync_folder(const std::filesystem::path& folder);

// Replaces `path` with `data`: written to "<path>.tmp" (POSIX `mode`), flushed to
// disk, `before_rename` run when given, renamed over `path`, the folder flushed. A
// failure before the rename, `before_rename`'s included, leaves the old file whole
// and removes the temporary file.
void replace_file_durably(const std::filesystem::path& path, std::string_view data,
                          const std::function<void()>& before_rename = {}, unsigned mode = 0600);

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
