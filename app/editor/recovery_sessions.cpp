#include "app/editor/recovery_sessions.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace zendri::editor {

namespace {

constexpr std::string_view SESSION_PREFIX = "session-";
constexpr std::string_view ASIDE_KINDS[] = {"declined-", "restored-", "damaged-"};

long process_id() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

std::int64_t unix_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t file_unix_time(const fs::path& p) {
  std::error_code ec;
  const auto t = fs::last_write_time(p, ec);
  if (ec) return 0;
  const auto sys = std::chrono::time_point_cast<std::chrono::seconds>(
      t - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  return sys.time_since_epoch().count();
}

std::int64_t newest_in(const fs::path& folder) {
  std::int64_t newest = file_unix_time(folder);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    newest = std::max(newest, file_unix_time(it->path()));
  }
  return newest;
}

}  // namespace

std::int64_t unix_now() { return unix_ms() / 1000; }

fs::path lock_file_of(const fs::path& folder) {
  fs::path lock = folder;
  lock += ".lock";
  return lock;
}

bool RecoverySession::open(const fs::path& data_dir) {
  std::error_code ec;
  const fs::path root = data_dir / RECOVERY_FOLDER_NAME;
  fs::create_directories(root, ec);
  // The lock beside the folder is taken before the folder is made: a folder that
  // shows is locked from its first moment (and nothing inside it is held open,
  // so it can be renamed and removed on every system).
  for (std::int64_t ms = unix_ms(), tries = 0; tries < 100; ++ms, ++tries) {
    const fs::path folder = root / (std::string(SESSION_PREFIX) + std::to_string(process_id()) + "-" + std::to_string(ms));
    if (fs::exists(folder, ec) || fs::exists(lock_file_of(folder), ec)) continue;
    if (!lock_.acquire(lock_file_of(folder))) continue;
    if (!fs::create_directory(folder, ec) || ec) {
      lock_.release();
      fs::remove(lock_file_of(folder), ec);
      return false;
    }
    folder_ = folder;
    return true;
  }
  return false;
}

void RecoverySession::remove() {
  if (folder_.empty()) return;
  lock_.release();
  std::error_code ec;
  fs::remove_all(folder_, ec);
  fs::remove(lock_file_of(folder_), ec);
  folder_.clear();
}

void RecoverySession::leave() { lock_.release(); }

std::vector<LeftWork> find_left_work(const fs::path& data_dir, std::int64_t now) {
  std::vector<LeftWork> out;
  const fs::path root = data_dir / RECOVERY_FOLDER_NAME;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  std::vector<fs::path> sessions, old, stray_locks;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!it->is_directory(ec)) {
      // A lock whose folder is gone (a start cut off before it made its folder).
      if (it->path().extension() == ".lock" && now - file_unix_time(it->path()) > RECOVERY_KEEP_ASIDE_SECONDS) {
        fs::path folder = it->path();
        folder.replace_extension();
        if (!fs::exists(folder, ec)) stray_locks.push_back(it->path());
      }
      continue;
    }
    if (name.starts_with(SESSION_PREFIX)) {
      sessions.push_back(it->path());
      continue;
    }
    const bool aside = std::any_of(std::begin(ASIDE_KINDS), std::end(ASIDE_KINDS),
                                   [&](std::string_view kind) { return name.starts_with(kind); });
    if (aside && now - newest_in(it->path()) > RECOVERY_KEEP_ASIDE_SECONDS) old.push_back(it->path());
  }
  for (const fs::path& folder : old) fs::remove_all(folder, ec);
  for (const fs::path& lock : stray_locks) {
    if (!common::ProcessLock::held_elsewhere(lock)) fs::remove(lock, ec);
  }
  for (const fs::path& folder : sessions) {
    auto claim = std::make_unique<common::ProcessLock>();
    // Held: its Zendri still runs, or another start is offering it now.
    if (!claim->acquire(lock_file_of(folder))) continue;
    out.push_back(LeftWork{folder, newest_in(folder), std::move(claim)});
  }
  std::sort(out.begin(), out.end(), [](const LeftWork& a, const LeftWork& b) { return a.modified > b.modified; });
  return out;
}

fs::path put_aside(LeftWork& work, std::string_view kind, std::int64_t now) {
  const fs::path target =
      work.folder.parent_path() / (std::string(kind) + "-" + std::to_string(now) + "-" + work.folder.filename().string());
  std::error_code ec;
  fs::rename(work.folder, target, ec);
  const bool moved = !ec;
  if (!moved) fs::remove_all(work.folder, ec);
  if (work.claim) work.claim->release();
  fs::remove(lock_file_of(work.folder), ec);
  if (!moved) return {};
  // The folder's own time is what the day is counted from.
  fs::last_write_time(target, fs::file_time_type::clock::now(), ec);
  return target;
}

}  // namespace zendri::editor
