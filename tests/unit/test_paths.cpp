/*
 * Checks how the data folder is chosen, how older data files move into it and how enclosed files
 * are found, using temporary folders in place of real user folders. PathEnvironment is the input
 * common to these steps: tests fill it by hand, except for one that reads it from the process
 * while ScopedEnv holds changed variables. Choosing and moving report through a callback, and the
 * tests collect its lines in a vector whose size and texts show what failed or moved. A folder
 * that cannot be created is reported and the walk goes on to the next candidate.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "app/common/paths.hpp"
#include "support/temp_folder.hpp"

namespace zendri::common {
namespace {

namespace fs = std::filesystem;
using zendri::testing::read_file_text;
using zendri::testing::TempFolder;
using zendri::testing::write_file_text;

// Path below a per-user base folder. Beside the executable the data folder has no program level
// above it, so kDataName alone is appended there.
const fs::path kUnderApp = fs::path(u8"Zendri") / fs::path(u8"Zendri데이터");
const fs::path kDataName = fs::path(u8"Zendri데이터");

// A data-folder walk in a temporary folder: every environment value names a folder
// under it, and "blocked" folders are regular files so that creating under them fails.
struct WalkCase {
  std::string name;
  // No value means the variable is not set, and an empty text means it is set but empty; the walk
  // must pass over both.
  std::optional<std::string> local, app, xdg, home;  // relative to the temp folder
  std::vector<std::string> blocked;                   // files created first
  bool case_insensitive;
  std::string expected;  // relative to the temp folder; "" = the runtime directory
  // Number of console lines, one for each candidate that could not be created before the walk
  // ended.
  int expected_failures;
};

// In the last case the file named local defeats the first candidate and the file bin/Zendri데이터 the
// one beside the executable, which makes two reports before the runtime directory is returned. In
// the case with Shared and shared, the second spelling is skipped as a duplicate, so one failure
// is reported instead of two.
TEST(DataFolder, CandidateWalk) {
  const std::vector<WalkCase> cases = {
      {"local wins over app", "local", "roaming", std::nullopt, "home", {}, false, "local/Zendri/Zendri데이터", 0},
      {"empty local falls to app", "", "roaming", std::nullopt, std::nullopt, {}, false,
       "roaming/Zendri/Zendri데이터", 0},
      {"unusable local reported, app used", "local", "roaming", std::nullopt, std::nullopt, {"local"}, false,
       "roaming/Zendri/Zendri데이터", 1},
      {"same folder in other case tried once", "Shared", "shared", std::nullopt, "home", {"Shared"}, true,
       "home/.local/share/Zendri/Zendri데이터", 1},
#if !defined(_WIN32)
      // Not on Windows: there the file system itself takes "shared" for "Shared".
      {"case counts where paths are case-sensitive", "Shared", "shared", std::nullopt, std::nullopt, {"Shared"},
       false, "shared/Zendri/Zendri데이터", 1},
#endif
      {"xdg data home before home", std::nullopt, std::nullopt, "xdg", "home", {}, false, "xdg/Zendri/Zendri데이터",
       0},
      {"home's .local/share without xdg", std::nullopt, std::nullopt, std::nullopt, "home", {}, false,
       "home/.local/share/Zendri/Zendri데이터", 0},
      {"home itself when .local is blocked", std::nullopt, std::nullopt, std::nullopt, "home", {"home/.local"},
       false, "home/Zendri/Zendri데이터", 1},
      {"nothing set: next to the executable", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, false,
       "bin/Zendri데이터", 0},
      {"everything fails: the runtime directory", "local", std::nullopt, std::nullopt, std::nullopt,
       {"local", "bin/Zendri데이터"}, false, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    fs::create_directories(root / "bin");
    for (const auto& blocked : c.blocked) write_file_text(root / blocked, "x");
    // An empty value must stay empty: joined to root it would name the temporary folder itself and
    // become a usable candidate.
    auto at = [&](const std::optional<std::string>& rel) -> std::optional<std::string> {
      if (!rel) return std::nullopt;
      if (rel->empty()) return std::string();
      return path_to_utf8(root / *rel);
    };
    PathEnvironment env;
    env.local_app_data = at(c.local);
    env.app_data = at(c.app);
    env.xdg_data_home = at(c.xdg);
    if (c.home) env.home = root / *c.home;
    env.runtime_dir = root / "bin";
    // Case handling and XDG use are set by hand instead of taken from the system, so the same
    // cases run on Windows and elsewhere.
    env.case_insensitive_paths = c.case_insensitive;
    env.use_xdg = true;

    std::vector<std::string> console;
    fs::path chosen = _ensure_data_directory(env, [&](const std::string& line) { console.push_back(line); });

    const fs::path expected = c.expected.empty() ? env.runtime_dir : root / c.expected;
    EXPECT_EQ(chosen, expected);
    // The fallback is left out because the test created bin itself, so its existence would prove
    // nothing.
    if (!c.expected.empty()) {
      EXPECT_TRUE(fs::is_directory(chosen));
    }
    ASSERT_EQ(static_cast<int>(console.size()), c.expected_failures);
    // Searching backwards from index 0 can match at the start only, which makes this a prefix
    // test; the text after the parenthesis is left open.
    for (const auto& line : console) EXPECT_EQ(line.rfind("데이터 디렉터리 생성 실패 (", 0), 0u) << line;
  }
}

// Sets environment variables (UTF-8 values) for one scope and puts the old values
// back. On Windows it goes through the wide environment, which the program reads.
class ScopedEnv {
 public:
  void set(const char* name, const std::string& value) {
    // The old value is read before the new one is written. Setting one name twice saves the
    // original first and the first new value second.
    saved_.emplace_back(name, get(name));
    put(name, value);
  }
  // Restoring in reverse order lets the earliest saved value win when a name was set more than
  // once. A variable that did not exist is removed, since an empty one would not be the same
  // state.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        put(it->first, *it->second);
      } else {
        remove(it->first);
      }
    }
  }

 private:
#if defined(_WIN32)
  static std::wstring wide(const std::string& text) { return path_from_utf8(text).wstring(); }
  static std::optional<std::string> get(const char* name) {
    const std::wstring key = wide(name);
    // With no buffer the call returns the length needed including the closing null, so a variable
    // that is set but empty gives 1 and 0 is left for one that is not found.
    const DWORD needed = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring value(needed, L'\0');
    // The second call returns the length without the closing null, and the resize cuts that
    // character off.
    value.resize(GetEnvironmentVariableW(key.c_str(), value.data(), needed));
    return path_to_utf8(fs::path(value));
  }
  static void put(const char* name, const std::string& value) {
    SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
  }
  // A null value deletes the variable.
  static void remove(const char* name) { SetEnvironmentVariableW(wide(name).c_str(), nullptr); }
#else
  static std::optional<std::string> get(const char* name) {
    const char* old = std::getenv(name);
    // The text is copied at once, because a later setenv or unsetenv may invalidate the pointer
    // from getenv.
    return old ? std::optional<std::string>(old) : std::nullopt;
  }
  static void put(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
  static void remove(const char* name) { unsetenv(name); }
#endif

  // Kept in the order of the set calls. The names are stored as bare pointers and must outlive
  // this object, as string literals do.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(DataFolder, EnvironmentIsReadFromTheProcess) {
  TempFolder root;
  // Korean folder names: read as UTF-8 from the environment on both systems.
  const fs::path local = root / "사용자/로컬 앱";
  const fs::path roaming = root / "사용자/로밍";
  PathEnvironment env;
  {
    ScopedEnv scoped;
    scoped.set("LOCALAPPDATA", path_to_utf8(local));
    scoped.set("APPDATA", path_to_utf8(roaming));
    scoped.set("XDG_DATA_HOME", path_to_utf8(root / "xdg"));
    // Must run before the scope closes, since the destructor then puts the old variables back.
    env = PathEnvironment::from_process();
  }
  EXPECT_EQ(env.local_app_data, path_to_utf8(local));
  EXPECT_EQ(env.app_data, path_to_utf8(roaming));
  fs::path program = "zendri_unit_tests";
#if defined(_WIN32)
  program += ".exe";
#endif
  // Finding the test program there proves that the runtime directory is the folder of the running
  // executable.
  EXPECT_TRUE(fs::exists(env.runtime_dir / program));

  // LOCALAPPDATA, then APPDATA, then (off Windows only) the XDG data home; the
  // folder beside the executable last.
  std::vector<fs::path> expected = {local / kUnderApp, roaming / kUnderApp};
#if !defined(_WIN32)
  expected.push_back(root / "xdg" / kUnderApp);
#endif
  const auto candidates = data_directory_candidates(env);
  // The number of further candidates depends on the home folder of the process, so only a minimum
  // is required. It also keeps the indexing below in range.
  ASSERT_GT(candidates.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(candidates[i], expected[i]) << i;
  EXPECT_EQ(candidates.back(), env.runtime_dir / kDataName);

  std::vector<std::string> console;
  const fs::path chosen = _ensure_data_directory(env, [&](const std::string& line) { console.push_back(line); });
  EXPECT_EQ(chosen, local / kUnderApp);
  EXPECT_TRUE(fs::is_directory(local / kUnderApp));
  EXPECT_TRUE(console.empty());

  // An empty value counts as unset: APPDATA is used when LOCALAPPDATA is empty.
  {
    ScopedEnv scoped;
    scoped.set("LOCALAPPDATA", "");
    scoped.set("APPDATA", path_to_utf8(roaming));
    env = PathEnvironment::from_process();
  }
  // The empty text is already turned into no value while the process is read, before any candidate
  // is built.
  EXPECT_EQ(env.local_app_data, std::nullopt);
  EXPECT_EQ(data_directory_candidates(env).front(), roaming / kUnderApp);
}

// Trailing slashes, single dots and parent steps are resolved before comparing: /a/c/../b becomes
// /a/b. The last argument makes letter case irrelevant.
TEST(DataFolder, SameFolderComparison) {
  EXPECT_TRUE(same_folder("/a/b/", "/a/./b", false));
  EXPECT_TRUE(same_folder("/a/c/../b", "/a/b", false));
  EXPECT_FALSE(same_folder("/a/B", "/a/b", false));
  EXPECT_TRUE(same_folder("/a/B", "/a/b", true));
}

// The framework builds a new object for each test, so every move starts with its own temporary
// folder and an empty console. Only the runtime directory of env is filled in, because the older
// places are derived from it.
class LegacyMove : public ::testing::Test {
 protected:
  void SetUp() override {
    env.runtime_dir = root / "bin";
    fs::create_directories(env.runtime_dir);
    data = root / "data";
    fs::create_directories(data);
  }
  void migrate(const fs::path& destination) {
    _migrate_legacy_data_file("event_profiles.json", destination, env,
                              [&](const std::string& line) { console.push_back(line); });
  }

  TempFolder root;
  PathEnvironment env;
  fs::path data;
  std::vector<std::string> console;
};

// The older places are searched in order, first the data folder beside the executable and then the
// executable's own folder. After one move the destination exists, so the second copy is neither
// moved nor deleted.
TEST_F(LegacyMove, FirstOlderCopyWinsAndTheOtherStays) {
  const auto places = _legacy_data_file_paths("event_profiles.json", env);
  EXPECT_EQ(places[0], env.runtime_dir / kDataName / "event_profiles.json");
  EXPECT_EQ(places[1], env.runtime_dir / "event_profiles.json");
  write_file_text(places[0], "inner");
  write_file_text(places[1], "outer");

  migrate(data / "event_profiles.json");
  EXPECT_EQ(read_file_text(data / "event_profiles.json"), "inner");
  EXPECT_FALSE(fs::exists(places[0]));
  EXPECT_EQ(read_file_text(places[1]), "outer");
  ASSERT_EQ(console.size(), 1u);
  EXPECT_EQ(console[0], "기존 파일을 데이터 폴더로 이동: " + path_to_utf8(places[0]) + " -> " +
                            path_to_utf8(data / "event_profiles.json"));
}

TEST_F(LegacyMove, AnExistingFileIsNeverOverwritten) {
  const auto places = _legacy_data_file_paths("event_profiles.json", env);
  write_file_text(places[0], "inner");
  write_file_text(places[1], "outer");
  write_file_text(data / "event_profiles.json", "current");

  // The existing destination ends the attempt without a console line, and both older copies stay
  // where they are.
  migrate(data / "event_profiles.json");
  EXPECT_EQ(read_file_text(data / "event_profiles.json"), "current");
  EXPECT_EQ(read_file_text(places[0]), "inner");
  EXPECT_EQ(read_file_text(places[1]), "outer");
  EXPECT_TRUE(console.empty());
}

TEST_F(LegacyMove, DataFolderNextToTheExecutableTakesTheOuterCopy) {
  const auto places = _legacy_data_file_paths("event_profiles.json", env);
  write_file_text(places[1], "outer");
  // The data folder fell back to bin/Zendri데이터: the first older place is the
  // destination itself and is skipped.
  fs::create_directories(places[0].parent_path());
  migrate(places[0]);
  EXPECT_EQ(read_file_text(places[0]), "outer");
  EXPECT_FALSE(fs::exists(places[1]));
}

TEST_F(LegacyMove, FailedMoveIsReportedAndLeavesTheOldFile) {
  const fs::path old_file = env.runtime_dir / "event_profiles.json";
  write_file_text(old_file, "outer");
  // The parent folder does not exist and is not created by the move, which is what makes it fail.
  const fs::path target = data / "missing-folder" / "event_profiles.json";
  _migrate_legacy_file(target, old_file, [&](const std::string& line) { console.push_back(line); });
  EXPECT_EQ(read_file_text(old_file), "outer");
  EXPECT_FALSE(fs::exists(target));
  ASSERT_EQ(console.size(), 1u);
  // Only the front is compared, because the reason after the colon comes from the system and
  // differs between platforms.
  EXPECT_EQ(console[0].rfind("파일 이동 실패 (" + path_to_utf8(old_file) + " -> " + path_to_utf8(target) + "): ", 0),
            0u)
      << console[0];
}

// Each file is looked up separately: the icon exists in both folders and is taken from the unpack
// directory, while the licence text falls through to the runtime directory. Without an unpack
// directory the runtime one is the sole place left.
TEST(EnclosedFiles, UnpackDirectoryFirstThenRuntimeDirectory) {
  TempFolder root;
  PathEnvironment env;
  env.runtime_dir = root / "bin";
  env.unpack_dir = root / "share" / "zendri";
  write_file_text(env.runtime_dir / "icon.ico", "bin");
  write_file_text(env.runtime_dir / "THIRD_PARTY_LICENSES.md", "bin");
  write_file_text(*env.unpack_dir / "icon.ico", "share");

  EXPECT_EQ(_get_app_icon_path(env), *env.unpack_dir / "icon.ico");
  EXPECT_EQ(_get_bundled_file_path("THIRD_PARTY_LICENSES.md", env), env.runtime_dir / "THIRD_PARTY_LICENSES.md");
  EXPECT_EQ(_get_bundled_file_path("missing.md", env), std::nullopt);
  env.unpack_dir.reset();
  EXPECT_EQ(_get_app_icon_path(env), env.runtime_dir / "icon.ico");
}

}  // namespace
}  // namespace zendri::common
