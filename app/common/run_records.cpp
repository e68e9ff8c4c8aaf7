#include "app/common/run_records.hpp"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "app/common/durable_file.hpp"
#include "app/common/local_time.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace zendri::common {

namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

void make_private_folder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) throw DurableFileError("기록 폴더를 만들 수 없습니다", folder, ec);
#ifndef _WIN32
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
#endif
}

std::uintmax_t folder_bytes(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code size_ec;
    if (it->is_regular_file(size_ec)) {
      const std::uintmax_t size = it->file_size(size_ec);
      if (!size_ec) total += size;
    }
  }
  return total;
}

std::string name_of(const fs::path& path) {
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

bool same_folder(const fs::path& a, const fs::path& b) {
  if (b.empty()) return false;
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return a.lexically_normal() == b.lexically_normal();
}

bool remove_run(const RunFolder& run, PruneResult& result) {
  std::error_code ec;
  fs::remove_all(run.path, ec);
  if (ec && fs::exists(run.path)) {
    result.failed.push_back(name_of(run.path));
    return false;
  }
  ++result.removed;
  result.freed_bytes += run.bytes;
  return true;
}

}  // namespace

fs::path records_root(const fs::path& data_dir) { return data_dir / RECORDS_FOLDER_NAME; }

std::string run_folder_name(WallTime t) { return local_time_text(t, LOCAL_NAME_STAMP); }

std::optional<WallTime> run_folder_time(std::string_view name) {
  if (name.size() < 15 || name[8] != '-') return std::nullopt;
  const std::string_view date = name.substr(0, 8);
  const std::string_view time = name.substr(9, 6);
  if (!all_digits(date) || !all_digits(time)) return std::nullopt;
  if (name.size() > 15 && (name[15] != '-' || !all_digits(name.substr(16)) || name.size() > 20)) return std::nullopt;
  std::tm tm{};
  tm.tm_year = number(date.substr(0, 4)) - 1900;
  tm.tm_mon = number(date.substr(4, 2)) - 1;
  tm.tm_mday = number(date.substr(6, 2));
  tm.tm_hour = number(time.substr(0, 2));
  tm.tm_min = number(time.substr(2, 2));
  tm.tm_sec = number(time.substr(4, 2));
  tm.tm_isdst = -1;
  if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 60) {
    return std::nullopt;
  }
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(t);
}

fs::path create_run_folder(const fs::path& root, WallTime t) {
  make_private_folder(root);
  const std::string base = run_folder_name(t);
  for (int n = 1; n < 1000; ++n) {
    const fs::path folder = root / (n == 1 ? base : base + "-" + std::to_string(n));
    std::error_code ec;
    if (fs::exists(folder, ec)) continue;
    if (!fs::create_directory(folder, ec) || ec) {
      if (fs::exists(folder)) continue;  // made by another Zendri in the same moment
      throw DurableFileError("기록 폴더를 만들 수 없습니다", folder, ec);
    }
#ifndef _WIN32
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
#endif
    return folder;
  }
  throw DurableFileError("기록 폴더를 만들 수 없습니다", root / base, std::make_error_code(std::errc::file_exists));
}

std::vector<RunFolder> list_run_folders(const fs::path& root) {
  std::vector<RunFolder> runs;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_directory(type_ec)) continue;
    const std::optional<WallTime> started = run_folder_time(name_of(it->path()));
    if (!started) continue;
    runs.push_back({it->path(), *started, folder_bytes(it->path())});
  }
  std::sort(runs.begin(), runs.end(), [](const RunFolder& a, const RunFolder& b) {
    return a.started != b.started ? a.started < b.started : name_of(a.path) < name_of(b.path);
  });
  return runs;
}

PruneResult prune_run_records(const fs::path& root, WallTime now, int keep_days, std::uintmax_t budget_bytes,
                              const fs::path& keep) {
  PruneResult result;
  std::vector<RunFolder> runs = list_run_folders(root);
  const WallTime oldest_kept = now - std::chrono::hours(24) * std::max(0, keep_days);
  std::uintmax_t total = 0;
  std::vector<RunFolder> left;
  for (const RunFolder& run : runs) {
    if (!same_folder(run.path, keep) && run.started < oldest_kept && remove_run(run, result)) continue;
    total += run.bytes;
    left.push_back(run);
  }
  for (const RunFolder& run : left) {
    if (total <= budget_bytes) break;
    if (same_folder(run.path, keep)) continue;
    if (remove_run(run, result)) total -= run.bytes;
  }
  return result;
}

PruneResult delete_run_records(const fs::path& root, const fs::path& keep) {
  PruneResult result;
  for (const RunFolder& run : list_run_folders(root)) {
    if (!same_folder(run.path, keep)) remove_run(run, result);
  }
  return result;
}

bool is_disk_full(const std::error_code& code) {
  if (code == std::errc::no_space_on_device) return true;
#ifdef EDQUOT
  if (code.category() == std::generic_category() && code.value() == EDQUOT) return true;
#endif
#ifdef _WIN32
  if (code.category() == std::system_category() &&
      (code.value() == ERROR_DISK_FULL || code.value() == ERROR_HANDLE_DISK_FULL)) {
    return true;
  }
#endif
  return false;
}

}  // namespace zendri::common
