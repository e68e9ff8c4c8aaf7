#include "app/common/durable_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include <zlib.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace zendri::common {

namespace {

std::string name_of(const fs::path& path) {
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

std::string told(const std::string& action, const fs::path& path, std::error_code reason) {
  std::string message = action + ": " + name_of(path);
  if (reason) message += " (" + reason.message() + ")";
  return message;
}

[[noreturn]] void fail(const std::string& action, const fs::path& path, int err) {
  throw DurableFileError(action, path, std::error_code(err, std::generic_category()));
}

#ifdef _WIN32
std::error_code last_error() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()); }

[[noreturn]] void fail_win(const std::string& action, const fs::path& path) {
  throw DurableFileError(action, path, last_error());
}

void write_all(HANDLE h, std::string_view data, const fs::path& path) {
  size_t done = 0;
  while (done < data.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, data.data() + done, chunk, &written, nullptr)) fail_win("파일을 쓸 수 없습니다", path);
    done += written;
  }
}
#else
void write_all(int fd, std::string_view data, const fs::path& path) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      fail("파일을 쓸 수 없습니다", path, errno);
    }
    done += static_cast<size_t>(w);
  }
}
#endif

}  // namespace

DurableFileError::DurableFileError(const std::string& message)
    : fs::filesystem_error(message, std::error_code()), message_(message) {}

DurableFileError::DurableFileError(const std::string& action, const fs::path& path, std::error_code reason)
    : fs::filesystem_error(action, path, reason), message_(told(action, path, reason)) {}

DurableFileError::DurableFileError(const std::string& action, const fs::path& from, const fs::path& to,
                                   std::error_code reason)
    : fs::filesystem_error(action, from, to, reason), message_(told(action, to, reason)) {}

#ifdef _WIN32
void write_file(const fs::path& path, std::string_view data, bool sync, unsigned) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail_win("파일을 쓸 수 없습니다", path);
  try {
    write_all(h, data, path);
    if (sync && !FlushFileBuffers(h)) fail_win("파일을 디스크에 기록할 수 없습니다", path);
  } catch (...) {
    CloseHandle(h);
    throw;
  }
  if (!CloseHandle(h)) fail_win("파일을 쓸 수 없습니다", path);
}

void rename_file(const fs::path& from, const fs::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw DurableFileError("파일을 바꿀 수 없습니다", from, to, last_error());
  }
}

void sync_folder(const fs::path&) {}  // MOVEFILE_WRITE_THROUGH has flushed the move
#else
void write_file(const fs::path& path, std::string_view data, bool sync, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) fail("파일을 쓸 수 없습니다", path, errno);
  try {
    write_all(fd, data, path);
    if (sync && ::fsync(fd) != 0) fail("파일을 디스크에 기록할 수 없습니다", path, errno);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) fail("파일을 쓸 수 없습니다", path, errno);
}

void rename_file(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    throw DurableFileError("파일을 바꿀 수 없습니다", from, to, std::error_code(errno, std::generic_category()));
  }
}

void sync_folder(const fs::path& folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail("폴더를 열 수 없습니다", dir, errno);
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0 && err != EINVAL && err != ENOTSUP) fail("폴더를 디스크에 기록할 수 없습니다", dir, err);
}
#endif

void replace_file_durably(const fs::path& path, std::string_view data, const std::function<void()>& before_rename,
                          unsigned mode) {
  fs::path tmp = path;
  tmp += ".tmp";
  try {
    write_file(tmp, data, true, mode);
    if (before_rename) before_rename();
    rename_file(tmp, path);
  } catch (...) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    throw;
  }
  sync_folder(path.parent_path());
}

std::string read_file_limited(const fs::path& path, std::uintmax_t limit) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) throw DurableFileError("파일을 읽을 수 없습니다", path, ec);  // its own category (Windows: the system's)
  if (size > limit) throw DurableFileError("파일이 너무 큽니다: " + std::to_string(size) + "바이트");
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("파일을 읽을 수 없습니다", path, errno);
  std::string data;
  data.reserve(static_cast<size_t>(size));
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    if (data.size() + got > limit) throw DurableFileError("파일이 너무 큽니다");
    data.append(buf, got);
  }
  if (in.bad()) fail("파일을 읽을 수 없습니다", path, EIO);
  return data;
}

std::uint32_t crc32(std::string_view data, std::uint32_t crc) {
  // zlib's, which libpng (and libzip) bring in any case.
  uLong value = crc;
  while (!data.empty()) {
    const auto n = static_cast<uInt>(std::min<size_t>(data.size(), size_t{1} << 30));
    value = ::crc32(value, reinterpret_cast<const Bytef*>(data.data()), n);
    data.remove_prefix(n);
  }
  return static_cast<std::uint32_t>(value);
}

// ---------------------------------------------------------------------------

AppendFile::~AppendFile() { close(); }

#ifdef _WIN32
void AppendFile::open(const fs::path& path) {
  close();
  HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail_win("파일을 열 수 없습니다", path);
  handle_ = h;
  path_ = path;
}

bool AppendFile::is_open() const { return handle_ != nullptr; }

void AppendFile::append(std::string_view data) {
  if (handle_ == nullptr) throw DurableFileError("파일이 열려 있지 않습니다");
  write_all(static_cast<HANDLE>(handle_), data, path_);
}

void AppendFile::sync() {
  if (handle_ == nullptr) return;
  if (!FlushFileBuffers(static_cast<HANDLE>(handle_))) fail_win("파일을 디스크에 기록할 수 없습니다", path_);
}

void AppendFile::close() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}
#else
void AppendFile::open(const fs::path& path) {
  close();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) fail("파일을 열 수 없습니다", path, errno);
  fd_ = fd;
  path_ = path;
}

bool AppendFile::is_open() const { return fd_ >= 0; }

void AppendFile::append(std::string_view data) {
  if (fd_ < 0) throw DurableFileError("파일이 열려 있지 않습니다");
  write_all(fd_, data, path_);
}

void AppendFile::sync() {
  if (fd_ < 0) return;
#if defined(__APPLE__)
  const int rc = ::fsync(fd_);
#else
  const int rc = ::fdatasync(fd_);
#endif
  if (rc != 0) fail("파일을 디스크에 기록할 수 없습니다", path_, errno);
}

void AppendFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
#endif

// ---------------------------------------------------------------------------

ProcessLock::~ProcessLock() { release(); }

bool ProcessLock::held() const {
#ifdef _WIN32
  return handle_ != nullptr;
#else
  return fd_ >= 0;
#endif
}

#ifdef _WIN32
bool ProcessLock::acquire(const fs::path& path) {
  release();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED o{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) {
    CloseHandle(h);
    return false;
  }
  handle_ = h;
  return true;
}

void ProcessLock::release() {
  if (handle_ == nullptr) return;
  OVERLAPPED o{};
  UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &o);
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}
#else
bool ProcessLock::acquire(const fs::path& path) {
  release();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void ProcessLock::release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}
#endif

bool ProcessLock::held_elsewhere(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return false;
  ProcessLock probe;
  return !probe.acquire(path);
}

}  // namespace zendri::common
