// Where things live on disk: the per-user data folder, the files that ship with the
// program, and the move of data files that older versions kept next to the
// executable.
//
// Every operation comes in two forms: one that reads the running process (its
// environment and the folder of its executable), and one that takes those inputs as
// a PathEnvironment, so that tests can drive the lookups against temporary folders.
// Nothing here throws; failures are reported on the console and handled.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendri::common {

namespace fs = std::filesystem;

inline constexpr std::string_view APP_FOLDER_NAME = "Zendri";
inline constexpr std::string_view DATA_FOLDER_NAME = "Zendri데이터";
inline constexpr std::string_view APP_ICON_FILE_NAME = "icon.ico";

// UTF-8 text <-> path, correct on Windows (wide paths) as well as elsewhere.
fs::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const fs::path& path);

// Receives each console line of the operations below. The default writes it with
// _safe_print.
using ConsoleReporter = std::function<void(const std::string&)>;

// Everything the lookups depend on. from_process() reads the running process.
struct PathEnvironment {
  // Environment variables; nullopt when unset. Empty values count as unset.
  std::optional<std::string> local_app_data;  // LOCALAPPDATA
  std::optional<std::string> app_data;        // APPDATA
  std::optional<std::string> xdg_data_home;   // XDG_DATA_HOME (used off Windows only)
  // The user's home folder, when it can be determined.
  std::optional<fs::path> home;
  // Folder of the running executable.
  fs::path runtime_dir;
  // Folder of the installed enclosed files (share/zendri beside the executable's
  // folder), when there is one. Tried before the runtime directory.
  std::optional<fs::path> unpack_dir;
  // Whether two paths differing only in letter case name the same folder, as on
  // Windows. Off elsewhere.
  bool case_insensitive_paths =
#if defined(_WIN32)
      true;
#else
      false;
#endif
  // Whether to add the XDG data home candidate (off Windows).
  bool use_xdg =
#if defined(_WIN32)
      false;
#else
      true;
#endif

  static PathEnvironment from_process();
};

// The environment of this process, read once.
const PathEnvironment& process_path_environment();

// The data folder: chosen once, on first use, and fixed for the life of the process.
// Call it (or init_paths()) during start-up before any window exists.
const fs::path& app_data_dir();
inline void init_paths() { (void)app_data_dir(); }

// Folder of the running executable (/proc/self/exe, GetModuleFileNameW).
fs::path _get_runtime_directory();

// The data-folder candidates in the order they are tried (before duplicates are
// dropped): LOCALAPPDATA, APPDATA, the XDG data home (off Windows), each followed by
// "Zendri"/"Zendri데이터"; the home folder likewise; the runtime directory followed
// by "Zendri데이터".
std::vector<fs::path> data_directory_candidates(const PathEnvironment& env);

// Whether two paths name the same folder: absolute, normalised forms compared,
// letter case folded when `case_insensitive`.
bool same_folder(const fs::path& a, const fs::path& b, bool case_insensitive);

// Walks the candidates, creating each (with its parents) until one succeeds; a
// candidate naming an already tried folder is skipped. When every candidate fails,
// the runtime directory itself (nothing created).
fs::path _ensure_data_directory(const PathEnvironment& env, const ConsoleReporter& report = {});
fs::path _ensure_data_directory();

// An enclosed file: the unpack directory first, then the runtime directory; nullopt
// when neither holds it.
std::optional<fs::path> _get_bundled_file_path(std::string_view file_name, const PathEnvironment& env);
std::optional<fs::path> _get_bundled_file_path(std::string_view file_name);
std::optional<fs::path> _get_app_icon_path(const PathEnvironment& env);
std::optional<fs::path> _get_app_icon_path();

// Where older versions kept a data file: runtime/Zendri데이터/name, then runtime/name.
std::array<fs::path, 2> _legacy_data_file_paths(std::string_view file_name, const PathEnvironment& env);
std::array<fs::path, 2> _legacy_data_file_paths(std::string_view file_name);

// Moves legacy_path to new_path when nothing exists at new_path and legacy_path
// exists. A failed move leaves the old file where it was and nothing at new_path.
void _migrate_legacy_file(const fs::path& new_path, const fs::path& legacy_path,
                          const ConsoleReporter& report = {});

// Moves the first older copy of a data file found to `destination` (default: the
// data folder joined with the name). A place equal to the destination is skipped;
// an existing destination is never overwritten.
void _migrate_legacy_data_file(std::string_view file_name, const fs::path& destination,
                               const PathEnvironment& env, const ConsoleReporter& report = {});
void _migrate_legacy_data_file(std::string_view file_name,
                               const std::optional<fs::path>& destination = std::nullopt);

}  // namespace zendri::common
