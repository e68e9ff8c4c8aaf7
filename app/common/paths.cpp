#include "app/common/paths.hpp"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include "app/common/logging_config.hpp"

namespace zendri::common {

namespace {

std::optional<std::string> env_value(const char* name) {
#if defined(_WIN32)
  std::wstring wname(name, name + std::char_traits<char>::length(name));
  DWORD needed = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring value(needed, L'\0');
  DWORD got = GetEnvironmentVariableW(wname.c_str(), value.data(), needed);
  if (got == 0 || got >= needed) return std::nullopt;
  value.resize(got);
  std::string utf8 = path_to_utf8(fs::path(value));
#else
  const char* raw = std::getenv(name);
  if (raw == nullptr) return std::nullopt;
  std::string utf8(raw);
#endif
  if (utf8.empty()) return std::nullopt;
  return utf8;
}

std::optional<fs::path> home_directory() {
#if defined(_WIN32)
  if (auto profile = env_value("USERPROFILE")) return path_from_utf8(*profile);
  auto drive = env_value("HOMEDRIVE");
  auto home_path = env_value("HOMEPATH");
  if (drive && home_path) return path_from_utf8(*drive + *home_path);
  return std::nullopt;
#else
  if (auto home = env_value("HOME")) return fs::path(*home);
  struct passwd pwd {};
  struct passwd* result = nullptr;
  std::string buffer(16384, '\0');
  if (getpwuid_r(getuid(), &pwd, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && *result->pw_dir != '\0') {
    return fs::path(result->pw_dir);
  }
  return std::nullopt;
#endif
}

void default_report(const std::string& line) { _safe_print(line); }

void emit(const ConsoleReporter& report, const std::string& line) {
  try {
    if (report) {
      report(line);
    } else {
      default_report(line);
    }
  } catch (...) {
    // Console output never fails the caller.
  }
}

// Absolute, normalised form without a trailing separator, for comparisons only.
std::string comparable_form(const fs::path& path, bool case_insensitive) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  fs::path normal = absolute.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  if (!case_insensitive) return path_to_utf8(normal);
#if defined(_WIN32)
  std::wstring wide = normal.wstring();
  for (auto& ch : wide) ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
  return path_to_utf8(fs::path(wide));
#else
  // Only used when a test asks for Windows-style comparison: ASCII letters fold.
  std::string text = path_to_utf8(normal);
  for (auto& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
#endif
}

// Whether anything (a file, a folder, even a dangling link) is at the path. A path
// that is simply absent is no error.
bool entry_exists(const fs::path& path, std::error_code& ec) {
  fs::file_status status = fs::symlink_status(path, ec);
  if (status.type() == fs::file_type::not_found) {
    ec.clear();
    return false;
  }
  return !ec && fs::exists(status);
}

fs::path under_app_folders(const fs::path& base) {
  return base / path_from_utf8(APP_FOLDER_NAME) / path_from_utf8(DATA_FOLDER_NAME);
}

}  // namespace

fs::path path_from_utf8(std::string_view text) {
#if defined(_WIN32)
  std::u8string u8(text.begin(), text.end());
  return fs::path(u8);
#else
  return fs::path(std::string(text));
#endif
}

std::string path_to_utf8(const fs::path& path) {
#if defined(_WIN32)
  std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
#else
  return path.string();
#endif
}

fs::path _get_runtime_directory() {
  static const fs::path runtime = [] {
#if defined(_WIN32)
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (got == 0) break;
      if (got < buffer.size()) {
        buffer.resize(got);
        return fs::path(buffer).parent_path();
      }
      buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.parent_path();
#endif
    std::error_code cwd_ec;
    fs::path cwd = fs::current_path(cwd_ec);
    return cwd_ec ? fs::path(".") : cwd;
  }();
  return runtime;
}

PathEnvironment PathEnvironment::from_process() {
  PathEnvironment env;
  env.local_app_data = env_value("LOCALAPPDATA");
  env.app_data = env_value("APPDATA");
  env.xdg_data_home = env_value("XDG_DATA_HOME");
  env.home = home_directory();
  env.runtime_dir = _get_runtime_directory();
  std::error_code ec;
  fs::path share = (env.runtime_dir.parent_path() / "share" / "zendri").lexically_normal();
  if (fs::is_directory(share, ec)) env.unpack_dir = share;
  return env;
}

const PathEnvironment& process_path_environment() {
  static const PathEnvironment env = PathEnvironment::from_process();
  return env;
}

const fs::path& app_data_dir() {
  static const fs::path dir = _ensure_data_directory(process_path_environment());
  return dir;
}

std::vector<fs::path> data_directory_candidates(const PathEnvironment& env) {
  std::vector<fs::path> candidates;
  if (env.local_app_data && !env.local_app_data->empty()) {
    candidates.push_back(under_app_folders(path_from_utf8(*env.local_app_data)));
  }
  if (env.app_data && !env.app_data->empty()) {
    candidates.push_back(under_app_folders(path_from_utf8(*env.app_data)));
  }
  if (env.use_xdg) {
    if (env.xdg_data_home && !env.xdg_data_home->empty()) {
      candidates.push_back(under_app_folders(path_from_utf8(*env.xdg_data_home)));
    } else if (env.home && !env.home->empty()) {
      candidates.push_back(under_app_folders(*env.home / ".local" / "share"));
    }
  }
  if (env.home && !env.home->empty()) candidates.push_back(under_app_folders(*env.home));
  candidates.push_back(env.runtime_dir / path_from_utf8(DATA_FOLDER_NAME));
  return candidates;
}

bool same_folder(const fs::path& a, const fs::path& b, bool case_insensitive) {
  return comparable_form(a, case_insensitive) == comparable_form(b, case_insensitive);
}

fs::path _ensure_data_directory(const PathEnvironment& env, const ConsoleReporter& report) {
  std::vector<std::string> tried;
  for (const fs::path& candidate : data_directory_candidates(env)) {
    std::string key = comparable_form(candidate, env.case_insensitive_paths);
    if (std::find(tried.begin(), tried.end(), key) != tried.end()) continue;
    tried.push_back(key);
    std::error_code ec;
    fs::create_directories(candidate, ec);
    if (!ec && fs::is_directory(candidate, ec)) return candidate;
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    emit(report, "데이터 디렉터리 생성 실패 (" + path_to_utf8(candidate) + "): " + ec.message());
  }
  return env.runtime_dir;
}

fs::path _ensure_data_directory() { return _ensure_data_directory(process_path_environment()); }

std::optional<fs::path> _get_bundled_file_path(std::string_view file_name, const PathEnvironment& env) {
  const fs::path name = path_from_utf8(file_name);
  std::error_code ec;
  if (env.unpack_dir) {
    fs::path candidate = *env.unpack_dir / name;
    if (fs::exists(candidate, ec)) return candidate;
  }
  fs::path candidate = env.runtime_dir / name;
  if (fs::exists(candidate, ec)) return candidate;
  return std::nullopt;
}

std::optional<fs::path> _get_bundled_file_path(std::string_view file_name) {
  return _get_bundled_file_path(file_name, process_path_environment());
}

std::optional<fs::path> _get_app_icon_path(const PathEnvironment& env) {
  return _get_bundled_file_path(APP_ICON_FILE_NAME, env);
}

std::optional<fs::path> _get_app_icon_path() { return _get_app_icon_path(process_path_environment()); }

std::array<fs::path, 2> _legacy_data_file_paths(std::string_view file_name, const PathEnvironment& env) {
  const fs::path name = path_from_utf8(file_name);
  return {env.runtime_dir / path_from_utf8(DATA_FOLDER_NAME) / name, env.runtime_dir / name};
}

std::array<fs::path, 2> _legacy_data_file_paths(std::string_view file_name) {
  return _legacy_data_file_paths(file_name, process_path_environment());
}

void _migrate_legacy_file(const fs::path& new_path, const fs::path& legacy_path,
                          const ConsoleReporter& report) {
  const std::string failure_prefix =
      "파일 이동 실패 (" + path_to_utf8(legacy_path) + " -> " + path_to_utf8(new_path) + "): ";
  std::error_code ec;
  const bool target_exists = entry_exists(new_path, ec);
  if (ec) {
    emit(report, failure_prefix + ec.message());
    return;
  }
  if (target_exists) return;
  const bool legacy_exists = entry_exists(legacy_path, ec);
  if (ec) {
    emit(report, failure_prefix + ec.message());
    return;
  }
  if (!legacy_exists) return;

  fs::rename(legacy_path, new_path, ec);
  if (ec == std::errc::cross_device_link) {
    // Another volume: copy, then delete the original. Whatever goes wrong, the
    // destination is left empty again so a half-written copy never shadows the
    // original on the next start.
    std::error_code copy_ec;
    fs::copy(legacy_path, new_path, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
             copy_ec);
    if (!copy_ec) fs::remove_all(legacy_path, copy_ec);
    if (copy_ec) {
      std::error_code cleanup_ec;
      if (entry_exists(legacy_path, cleanup_ec)) fs::remove_all(new_path, cleanup_ec);
      ec = copy_ec;
    } else {
      ec.clear();
    }
  }
  if (ec) {
    emit(report, failure_prefix + ec.message());
    return;
  }
  emit(report, "기존 파일을 데이터 폴더로 이동: " + path_to_utf8(legacy_path) + " -> " + path_to_utf8(new_path));
}

void _migrate_legacy_data_file(std::string_view file_name, const fs::path& destination,
                               const PathEnvironment& env, const ConsoleReporter& report) {
  for (const fs::path& legacy : _legacy_data_file_paths(file_name, env)) {
    if (same_folder(legacy, destination, env.case_insensitive_paths)) continue;
    _migrate_legacy_file(destination, legacy, report);
  }
}

void _migrate_legacy_data_file(std::string_view file_name, const std::optional<fs::path>& destination) {
  const fs::path target = destination ? *destination : app_data_dir() / path_from_utf8(file_name);
  _migrate_legacy_data_file(file_name, target, process_path_environment());
}

}  // namespace zendri::common
