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
constexpr std::string_view STARTING_PREFIX = "starting-";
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

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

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

RecoverySession::~RecoverySession() { lock_.release(); }

bool RecoverySession::open(const fs::path& data_dir) {
  std::error_code ec;
  const fs::path root = data_dir / RECOVERY_FOLDER_NAME;
  fs::create_directories(root, ec);
  // Made and locked under a name no start looks at, then given its real name: a
  // folder that shows as a session is locked from its first moment.
  fs::path starting, folder;
  bool made = false;
  for (std::int64_t ms = unix_ms(), tries = 0; !made && tries < 100; ++ms, ++tries) {
    const std::string name = std::to_string(process_id()) + "-" + std::to_string(ms);
    starting = root / (std::string(STARTING_PREFIX) + name);
    folder = root / (std::string(SESSION_PREFIX) + name);
    if (fs::exists(folder, ec)) continue;
    made = fs::create_directory(starting, ec) && !ec;
  }
  if (!made) return false;
  if (!lock_.acquire(starting / RECOVERY_LOCK_FILE)) {
    fs::remove_all(starting, ec);
    return false;
  }
  fs::rename(starting, folder, ec);
  if (ec) {
    lock_.release();
    fs::remove_all(starting, ec);
    return false;
  }
  folder_ = folder;
  return true;
}

void RecoverySession::remove() {
  if (folder_.empty()) return;
  lock_.release();
  std::error_code ec;
  fs::remove_all(folder_, ec);
  folder_.clear();
}

void RecoverySession::leave() { lock_.release(); }

std::vector<LeftWork> find_left_work(const fs::path& data_dir, std::int64_t now) {
  std::vector<LeftWork> out;
  const fs::path root = data_dir / RECOVERY_FOLDER_NAME;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  std::vector<fs::path> sessions, old;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    const std::string name = it->path().filename().string();
    if (starts_with(name, SESSION_PREFIX)) {
      sessions.push_back(it->path());
      continue;
    }
    const bool aside = std::any_of(std::begin(ASIDE_KINDS), std::end(ASIDE_KINDS),
                                   [&](std::string_view kind) { return starts_with(name, kind); });
    const bool starting = starts_with(name, STARTING_PREFIX);
    if ((aside || starting) && now - newest_in(it->path()) > RECOVERY_KEEP_ASIDE_SECONDS) old.push_back(it->path());
  }
  for (const fs::path& folder : old) {
    if (common::ProcessLock::held_elsewhere(folder / RECOVERY_LOCK_FILE)) continue;
    fs::remove_all(folder, ec);
  }
  for (const fs::path& folder : sessions) {
    auto claim = std::make_unique<common::ProcessLock>();
    // Held: its Zendri still runs, or another start is offering it now.
    if (!claim->acquire(folder / RECOVERY_LOCK_FILE)) continue;
    out.push_back(LeftWork{folder, newest_in(folder), std::move(claim)});
  }
  std::sort(out.begin(), out.end(), [](const LeftWork& a, const LeftWork& b) { return a.modified > b.modified; });
  return out;
}

fs::path put_aside(LeftWork& work, std::string_view kind, std::int64_t now) {
  const fs::path target =
      work.folder.parent_path() / (std::string(kind) + "-" + std::to_string(now) + "-" + work.folder.filename().string());
  if (work.claim) work.claim->release();
  std::error_code ec;
  fs::rename(work.folder, target, ec);
  if (ec) {
    fs::remove_all(work.folder, ec);
    return {};
  }
  // The folder's own time is what the day is counted from.
  fs::last_write_time(target, fs::file_time_type::clock::now(), ec);
  return target;
}

}  // namespace zendri::editor
