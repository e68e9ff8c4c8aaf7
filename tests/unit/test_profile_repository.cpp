#include <gtest/gtest.h>

#include <zip.h>

#if defined(_WIN32)
#include <process.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "app/common/logging_config.hpp"
#include "app/common/paths.hpp"
#include "app/common/utils.hpp"
#include "app/profiles/repository.hpp"

namespace fs = std::filesystem;
using namespace zendri::profiles;

namespace {

// A console line as the console output writes it: UTF-8 where the console takes
// it, the ANSI code page (949 on Korean Windows) on Windows.
std::string console_text(const std::string& utf8) {
  return zendri::common::encode_for_console(utf8, zendri::common::console_encoding());
}

int process_id() {
#if defined(_WIN32)
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_bytes(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << data;
}

class ProfileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zendri-profiles-" + std::to_string(process_id()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    store_ = dir_ / "event_profiles.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> names_in_dir() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  fs::path store_;
};

// A ZIP archive on disk with the given members: name -> (content, stored uncompressed?).
void make_zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& members,
              bool stored = false) {
  int err = 0;
  // libzip takes UTF-8 names on every system.
  zip_t* z = zip_open(zendri::common::path_to_utf8(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (const auto& [name, content] : members) {
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    const zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(idx, 0);
    if (stored) zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

const char* kRecordA = R"({"max_rows": 5, "max_cols": 3, "headers": {"1": "가"}})";

}  // namespace

// ---------------------------------------------------------------------------
// The written text

TEST_F(ProfileFiles, SavedStoreMatchesFixtureByteForByte) {
  const fs::path fixture = fs::path(ZENDRI_SOURCE_DIR) / "tests" / "unit" / "data" / "profile_store.json";
  const std::string expected = read_bytes(fixture);
  ASSERT_FALSE(expected.empty());
  // The library's own reader, so that the writer is checked on its own.
  const Json store = Json::parse(expected);
  ASSERT_TRUE(save_profiles(store_, store));
  EXPECT_EQ(read_bytes(store_), expected);
  // Read back (normalised, unknown members kept) and written again: the same bytes.
  const ProfileStore loaded = load_profiles(store_);
  EXPECT_EQ(loaded["업무 A"]["custom_member"], store["업무 A"]["custom_member"]);
  EXPECT_EQ(loaded["not an object"], Json::parse("[1, 2]"));
  ASSERT_TRUE(save_profiles(store_, loaded));
  EXPECT_EQ(read_bytes(store_), expected);
  EXPECT_EQ(names_in_dir(), std::vector<std::string>{"event_profiles.json"});
}

TEST(ProfileJsonText, RealsIntegersAndEscapes) {
  struct Case { Json value; const char* text; };
  const Case cases[] = {
      {1.0, "1.0"}, {0.25, "0.25"}, {1e-05, "1e-05"}, {1e15, "1000000000000000.0"}, {1e16, "1e+16"},
      {-0.0, "-0.0"}, {0.1 + 0.2, "0.30000000000000004"}, {123456789012.5, "123456789012.5"},
      {Json(-7), "-7"}, {Json(18446744073709551615ULL), "18446744073709551615"}, {true, "true"}, {nullptr, "null"},
      {Json::object(), "{}"}, {Json::array(), "[]"},
      {"\x7f\x1f\u00e9\"", "\"\x7f\\u001f\u00e9\\\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(_dump_json_text(c.value), c.text) << c.text;
  EXPECT_THROW(_dump_json_text(Json("\xff")), Utf8DecodeError);
  EXPECT_THROW(_dump_json_text(Json(std::numeric_limits<double>::infinity())), std::invalid_argument);
}

// Integers beyond 64 bits are carried as written: through a read and a write
// (unknown members, lists, negative and very long ones), into messages, and
// never as a rounded real.
TEST_F(ProfileFiles, IntegersBeyond64BitsComeBackUnchanged) {
  const std::string long_digits = "9" + std::string(300, '0');  // far beyond 64 bits
  const std::string text = "{\n"
                           "  \"업무\": {\n"
                           "    \"max_rows\": 101,\n"
                           "    \"unknown\": 18446744073709551616,\n"
                           "    \"nested\": {\n"
                           "      \"low\": -9223372036854775809,\n"
                           "      \"list\": [\n"
                           "        123456789012345678901234567890,\n"
                           "        1.5,\n"
                           "        18446744073709551615\n"
                           "      ]\n"
                           "    },\n"
                           "    \"long\": " + long_digits + ",\n"
                           "    \"events\": {},\n"
                           "    \"modes\": {}\n"
                           "  }\n"
                           "}";
  write_bytes(store_, text);
  const ProfileStore loaded = load_profiles(store_);
  ASSERT_TRUE(loaded.contains("업무"));
  EXPECT_EQ(zendri::common::json_text_form(loaded["업무"]["unknown"]), "18446744073709551616");
  EXPECT_EQ(zendri::common::json_text_form(loaded["업무"]["long"]), long_digits);
  ASSERT_TRUE(save_profiles(store_, loaded));
  EXPECT_EQ(read_bytes(store_), text);

  // Checks that read such a number show it exactly.
  struct Case { const char* record; const char* message; };
  const Case cases[] = {
      {R"({"max_rows": 12345678901234567890123})", "행 개수(12345678901234567890123)는 1에서 10000 사이여야 합니다."},
      {R"({"max_cols": -12345678901234567890123})", "열 개수(-12345678901234567890123)는 1에서 200 사이여야 합니다."},
      {R"({"repeat_counts": {"1": 12345678901234567890123}})",
       "1열 반복 횟수(12345678901234567890123회)는 1에서 9999 사이여야 합니다."},
      {R"({"delays": {"2": 12345678901234567890123}})",
       "2열 대기시간(12345678901234567890123.0초)은 0초에서 60초 사이여야 합니다."},
      {R"({"delays": {"2": 9007199254740993}})", "2열 대기시간(9007199254740993.0초)은 0초에서 60초 사이여야 합니다."},
      {R"({"column_widths": {"1": "123456789012345678901"}})", "1열 너비(123456789012345678901.0)가 허용 범위를 벗어났습니다."},
      {R"({"modes": {"1": 12345678901234567890123}})", "1열 모드가 올바르지 않습니다: 12345678901234567890123"},
  };
  for (const auto& c : cases) {
    try {
      _import_profiles_from_bytes(c.record, false, "x");
      ADD_FAILURE() << "accepted: " << c.record;
    } catch (const ProfileError& e) {
      EXPECT_EQ(e.what(), std::string("프로파일 'x' 검증 실패: ") + c.message);
    }
  }
  // Beyond what any reader holds as a number (more than 308 digits): the file is
  // refused in words, and a store that holds one is kept aside before a write.
  const std::string too_long = "{\"x\": {\"max_rows\": 5, \"n\": 1" + std::string(400, '0') + "}}";
  try {
    _import_profiles_from_bytes(too_long, false, "x");
    ADD_FAILURE() << "accepted a 401-digit number";
  } catch (const JsonParseError& e) {
    EXPECT_EQ(e.what(), "JSON 숫자가 너무 큽니다: 1" + std::string(31, '0') + "… (401자)");
  }
  write_bytes(store_, too_long);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(load_profiles(store_), Json::object());
  EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind(console_text("프로파일 파일 로드 실패: JSON 숫자가 너무 큽니다: "), 0), 0u);

  // Admissible where any value is: the member keeps its exact value on import.
  const ProfileStore imported =
      _import_profiles_from_bytes(R"({"max_rows": 5, "repeat_modes": {"1": 100000000000000000000}})", false, "x");
  EXPECT_EQ(_dump_json_text(imported["x"]["repeat_modes"]), "{\n  \"1\": 100000000000000000000\n}");
}

// ---------------------------------------------------------------------------
// Reading the store

TEST_F(ProfileFiles, LoadingTroubledStores) {
  struct Case { std::string bytes; bool console_line; };
  const Case cases[] = {
      {"\xEF\xBB\xBF{\"A\": {}}", true},  // byte-order mark
      {"[{\"max_rows\": 5}]", false},      // top level not an object
      {"\"text\"", false},
      {"{\"A\": ", true},                  // cut short
      {"", true},
      {std::string(600, '[') + std::string(600, ']'), true},  // nested deeper than the reader goes
      {"{\"A\": {\"x\": -1e400}}", true},                      // no finite number
  };
  EXPECT_EQ(load_profiles(store_), Json::object());  // missing file
  for (const auto& c : cases) {
    write_bytes(store_, c.bytes);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(load_profiles(store_), Json::object()) << c.bytes.substr(0, 20);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(console_text("프로파일 파일 로드 실패: "), 0) == 0, c.console_line) << out;
    if (!c.console_line) {
      EXPECT_EQ(out, "");
    }
    EXPECT_EQ(read_bytes(store_), c.bytes);  // reading never writes
  }
  for (const char* bad : {"{\"A\": \"\xff\"}", "{\"A\": \"\xed\xa0\x80\"}", "{\"A\": \"\xc0\xaf\"}"}) {
    write_bytes(store_, bad);
    EXPECT_THROW(load_profiles(store_), Utf8DecodeError) << bad;
  }
}

TEST_F(ProfileFiles, LegacyRecordsAreNormalisedOnRead) {
  write_bytes(store_, R"({
    "old": {"images": {"1": "a.png"}, "image_regions": {}, "image_max_retries": 3,
            "events": {"1": "이미지 클릭", "2": " 복사/붙여넣기 ", "3": "없는 이벤트", "4": null, "5": " Enter "},
            "modes": {"1": "image", "2": "input", "3": 7},
            "start_event": "이미지 클릭", "keep": [1]},
    "bare": {"max_rows": 5},
    "odd start": {"start_event": "없는 이벤트"},
    "events not object": {"events": "x", "modes": null},
    "n": 5})");
  const ProfileStore s = load_profiles(store_);
  EXPECT_EQ(s["old"], Json::parse(R"({"events": {"1": "", "2": "(셀)복사/붙여넣기", "3": "", "4": "", "5": "Enter"},
      "modes": {"1": "coord", "2": "input", "3": 7}, "start_event": "", "keep": [1]})"));
  // Absent "events" and "modes" are added at the end, in that order.
  EXPECT_EQ(s["bare"].dump(), R"({"max_rows":5,"events":{},"modes":{}})");
  EXPECT_EQ(s["odd start"]["start_event"], "없는 이벤트");
  EXPECT_EQ(_validate_profile_data(s["odd start"]).second, "첫 시작 이벤트가 지원되지 않습니다: 없는 이벤트");
  EXPECT_EQ(s["events not object"].dump(), R"({"events":"x","modes":null})");
  EXPECT_EQ(s["n"], 5);
  // The copy-taking form leaves its argument alone.
  const Json original = Json::parse(R"({"images": 1, "start_event": "복사/붙여넣기"})");
  const Json copy = _normalize_profile_data(original);
  EXPECT_TRUE(original.contains("images"));
  EXPECT_EQ(copy.dump(), R"({"start_event":"(셀)복사/붙여넣기","events":{},"modes":{}})");
}

TEST_F(ProfileFiles, DuplicateMembersKeepFirstPlaceAndLastValue) {
  write_bytes(store_, R"({"B": {"max_rows": 1}, "A": {"max_rows": 2}, "B": {"max_rows": 3}})");
  EXPECT_EQ(load_profiles(store_).dump(),
            R"({"B":{"max_rows":3,"events":{},"modes":{}},"A":{"max_rows":2,"events":{},"modes":{}}})");
  // A large object takes the sorted path.
  std::string text = "{";
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i % 30) + "\": " + std::to_string(i) + ",";
  text += "\"z\": 0}";
  const Json doc = _parse_json_text(text);
  ASSERT_EQ(doc.size(), 31u);
  EXPECT_EQ(doc.begin().key(), "k0");
  EXPECT_EQ(doc["k0"], 30);
  EXPECT_EQ(doc["k29"], 29);
}

// The store reader takes the fast path for what simdjson parses and the event
// reader for the rest; both must give what the JSON library itself gives, value
// kinds included (an integer without a sign is unsigned).
bool same_kinds(const Json& a, const Json& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !same_kinds(ia.value(), ib.value())) return false;
    }
  } else if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (!same_kinds(a[i], b[i])) return false;
    }
  }
  return a == b;
}

TEST(ProfileJsonText, ReadersAgreeWithTheLibrary) {
  const std::string nested_ok = std::string(512, '[') + std::string(512, ']');
  const std::string texts[] = {
      R"({"i": [0, 7, -7, 9223372036854775807, 9223372036854775808, 18446744073709551615,
               -9223372036854775808, 1E2, 1e-7, 2.5, -0.0, 1.7976931348623157e308]})",
      R"({"s": ["", "\u00e9\ud83d\ude00", "\n\t\/\\\"", "한글 그대로", "\u0000"], "b": [true, false, null]})",
      R"({"a": {"b": {"c": [[], {}, [{}]]}}, "e": {}})",
      R"([1, "two", {"three": 3}])",
      "  \"bare text\"  ",
      nested_ok,
  };
  for (const auto& text : texts) {
    const Json ours = _parse_json_text(text);
    const Json library = Json::parse(text);
    EXPECT_TRUE(same_kinds(ours, library)) << text.substr(0, 60);
    EXPECT_EQ(_dump_json_text(ours), _dump_json_text(library)) << text.substr(0, 60);
  }
  // The one difference: an integer -0 reads as the unsigned 0 (it is written as 0 either way).
  EXPECT_EQ(_dump_json_text(_parse_json_text("[-0]")), "[\n  0\n]");
  EXPECT_THROW(_parse_json_text("[" + nested_ok + "]"), JsonParseError);  // one level more
  for (const char* bad : {"{\"a\": 1} x", "{\"a\": 01}", "{\"a\": \"\t\"}", "[1,]", "{\"a\" 1}", "\"\\ud800\""}) {
    EXPECT_THROW(_parse_json_text(bad), JsonParseError) << bad;
  }
}

// ---------------------------------------------------------------------------
// Writing the store

TEST_F(ProfileFiles, SaveAndDelete) {
  const fs::path nested = dir_ / "a" / "b" / "event_profiles.json";
  ProfileStore s = Json::object();
  s["B"] = Json::parse(kRecordA);
  s["A"] = Json::parse(kRecordA);
  ASSERT_TRUE(save_profiles(nested, s));  // folders made on the way
  EXPECT_FALSE(fs::exists(nested.string() + ".tmp"));
  EXPECT_TRUE(delete_profile(nested, "B"));
  EXPECT_FALSE(delete_profile(nested, "B"));
  const ProfileStore left = load_profiles(nested);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.begin().key(), "A");
  EXPECT_TRUE(left["A"].contains("events"));  // rewritten in normalised form
}

// The new store is written beside the old one and renamed over it (MoveFileExW on
// Windows), in a folder with a Korean name as users' folders often have.
TEST_F(ProfileFiles, SaveReplacesTheStoreWholeInAKoreanFolder) {
  const fs::path folder = dir_ / fs::u8path("사용자 데이터");
  const fs::path store = folder / "event_profiles.json";
  ProfileStore first = Json::object(), second = Json::object();
  first["업무"] = Json::parse(kRecordA);
  second["업무"] = Json::parse(R"({"max_rows": 7, "headers": {"1": "나"}})");
  ASSERT_TRUE(save_profiles(store, first));
  ASSERT_TRUE(save_profiles(store, second));
  EXPECT_EQ(read_bytes(store), _dump_json_text(second));
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"event_profiles.json"});

  // Another reader holding the store open: the store is replaced whole (POSIX, and
  // Windows when the reader shares deletion), or the save is refused with the
  // message and the old store stays; never a half of each, never a .tmp left.
  const std::string before = read_bytes(store);
  ProfileStore third = second;
  third["업무"]["max_rows"] = 9;
  {
    std::ifstream reader(store, std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    ::testing::internal::CaptureStdout();
    bool saved = false;
    try {
      saved = save_profiles(store, third);
    } catch (const fs::filesystem_error&) {
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (saved) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(out.rfind(console_text("프로파일 저장 실패: "), 0), 0u) << out;
    }
  }
  const std::string after = read_bytes(store);
  EXPECT_TRUE(after == before || after == _dump_json_text(third)) << after;
  left.clear();
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"event_profiles.json"});
}

TEST_F(ProfileFiles, FailedWriteLeavesOldStoreAndNoTemporaryFile) {
  ProfileStore s = Json::object();
  s["A"] = Json::parse(kRecordA);
  ASSERT_TRUE(save_profiles(store_, s));
  const std::string before = read_bytes(store_);
  fs::create_directory(store_.string() + ".tmp");  // the temporary file cannot be opened
  s["B"] = Json::parse(kRecordA);
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(save_profiles(store_, s), fs::filesystem_error);
  EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind(console_text("프로파일 저장 실패: "), 0), 0u);
  EXPECT_EQ(read_bytes(store_), before);
  EXPECT_EQ(names_in_dir(), std::vector<std::string>{"event_profiles.json"});

  // Text that could not be read back is refused before anything is replaced.
  s["C"] = Json::parse(R"({"headers": {}})");
  s["C"]["headers"]["1"] = "\xff";
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(save_profiles(store_, s), Utf8DecodeError);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_bytes(store_), before);
  EXPECT_EQ(names_in_dir(), std::vector<std::string>{"event_profiles.json"});
}

TEST_F(ProfileFiles, UnreadableStoreIsKeptAsideBeforeTheFirstWrite) {
  const std::string cases[] = {"{\"A\": {\"max_rows\": ", "[1, 2]", "\xEF\xBB\xBF{}", "{\"A\": \"\xff\"}",
                               "{\"A\": 1e999}", std::string(600, '[') + std::string(600, ']')};
  ProfileStore s = Json::object();
  s["new"] = Json::parse(kRecordA);
  for (const auto& old : cases) {
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    write_bytes(store_, old);
    ::testing::internal::CaptureStdout();
    fs::path aside;
    ASSERT_TRUE(save_profiles(store_, s, &aside));
    const std::string out = ::testing::internal::GetCapturedStdout();
    const auto names = names_in_dir();
    ASSERT_EQ(names.size(), 2u) << old;
    EXPECT_TRUE(std::regex_match(names[1], std::regex(R"(event_profiles\.json\.unreadable-\d{8}-\d{6})"))) << names[1];
    EXPECT_EQ(read_bytes(dir_ / names[1]), old);
    EXPECT_EQ(aside, dir_ / names[1]);
    EXPECT_EQ(out, console_text("읽을 수 없는 프로파일 파일을 보관했습니다: " + zendri::common::path_to_utf8(dir_ / names[1]) + "\n"));
    EXPECT_EQ(load_profiles(store_).size(), 1u);
    // The next write finds a readable store and keeps nothing more.
    ::testing::internal::CaptureStdout();
    aside.clear();
    ASSERT_TRUE(save_profiles(store_, s, &aside));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(aside.empty());
    EXPECT_EQ(names_in_dir().size(), 2u);
  }
}

// A child process saves a ~1 MB store in a loop and is killed at random moments:
// after every kill the store is whole, either the old or the new content. The unit
// run kills 30 times; scripts/reliability.sh sets ZENDRI_CRASH_KILLS=200.
TEST_F(ProfileFiles, StoreSurvivesKillsDuringSave) {
#if defined(_WIN32)
  GTEST_SKIP() << "kills a forked child in the middle of a save: there is no fork on Windows "
                  "(the other save tests replace the store there too)";
#else
  ProfileStore a = Json::object(), b = Json::object();
  Json rows = Json::object();
  for (int r = 2; r <= 2000; ++r) {
    Json row = Json::object();
    for (int c = 1; c <= 20; ++c) row[std::to_string(c)] = "셀값" + std::to_string(r * c);
    rows[std::to_string(r)] = std::move(row);
  }
  a["업무"] = {{"max_rows", 2000}, {"sheet_data", rows}, {"events", Json::object()}, {"modes", Json::object()}};
  b = a;
  b["업무"]["sheet_data"]["2000"]["20"] = "바뀐 값";
  const std::string text_a = _dump_json_text(a), text_b = _dump_json_text(b);
  ASSERT_GT(text_a.size(), 1000000u);
  ASSERT_TRUE(save_profiles(store_, a));

  // Kills land anywhere from before the first write to after a few whole saves.
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(save_profiles(store_, a));
  const auto save_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  std::mt19937 rng(12345);
  std::uniform_int_distribution<long> delay_us(0, 3 * save_us + 1000);
  const auto started = std::chrono::steady_clock::now();
  const char* kills_env = std::getenv("ZENDRI_CRASH_KILLS");
  const int kills = kills_env ? std::atoi(kills_env) : 30;
  int seen_a = 0, seen_b = 0;
  for (int kill_no = 0; kill_no < kills; ++kill_no) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const bool has_a = read_bytes(store_) == text_a;
      for (unsigned i = 0;; ++i) {
        try {
          save_profiles(store_, (i % 2 == 0) == has_a ? b : a);
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    ::usleep(static_cast<useconds_t>(delay_us(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
    const std::string now = read_bytes(store_);
    ASSERT_TRUE(now == text_a || now == text_b) << "kill " << kill_no << ": store of " << now.size() << " bytes";
    (now == text_a ? seen_a : seen_b)++;
  }
  // Whatever .tmp a kill left behind, the store reads as one of the two contents.
  const ProfileStore loaded = load_profiles(store_);
  EXPECT_TRUE(loaded == a || loaded == b);
  for (const auto& name : names_in_dir()) EXPECT_EQ(name.find("unreadable"), std::string::npos) << name;
  EXPECT_GT(seen_a, 0);
  EXPECT_GT(seen_b, 0);
  std::printf("kills: %d, save %.1f ms, store a/b after kills %d/%d, %.1f s\n", kills, save_us / 1000.0, seen_a, seen_b,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
#endif
}

// ---------------------------------------------------------------------------
// Names

TEST(ProfileNames, SanitizedFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/b:c", "a_b_c"}, {"<<>>x", "_x"}, {" .업무. ", "업무"}, {"...", "profile"}, {"", "profile"},
      {"/..", "_"}, {"a\x01\x1f|b", "a_b"}, {"a?*\"\\b", "a_b"}, {"\tx\t", "_x_"}, {"x\u3000", "x\u3000"},
      {". a b .", "a b"}, {"con", "con"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(_sanitize_profile_filename(in), out) << in;
}

TEST(ProfileNames, UniqueNames) {
  const Json existing = Json::parse(R"j({"N": {}, "N (2)": {}, "M (2)": {}})j");
  EXPECT_EQ(_make_unique_profile_name("N", existing), "N (3)");
  EXPECT_EQ(_make_unique_profile_name("M", existing), "M");
  EXPECT_EQ(_make_unique_profile_name("M (2)", existing), "M (2) (2)");
}

TEST(ProfileNames, ProfileLikeValues) {
  EXPECT_TRUE(_looks_like_profile_data(Json::parse(R"({"x": 1, "start_event": ""})")));
  EXPECT_FALSE(_looks_like_profile_data(Json::parse(R"({"images": {}, "image_regions": {}})")));
  EXPECT_FALSE(_looks_like_profile_data(Json::parse(R"([{"max_rows": 1}])")));
  EXPECT_FALSE(_looks_like_profile_data(Json::object()));
}

// ---------------------------------------------------------------------------
// Import and export

TEST_F(ProfileFiles, ImportShapes) {
  struct Case { const char* file; const char* text; const char* names; };
  const Case cases[] = {
      {"export.json", R"({"format": "x", "profiles": {" A ": {"max_rows": 5}, "skip": {"images": 1}}})", "A"},
      {"my.profile.json", R"({"max_rows": 5, "headers": {"1": "h"}})", "my.profile"},
      {"업무A.json", R"({"events": {}})", "업무A"},
      {"store.json", R"({"B": {"max_cols": 2}, "C": {"events": {}}, "n": 5, "  ": {"max_rows": 1}})", "B,C"},
      {"dup.json", R"({"profiles": {"A": {"max_rows": 1}, "B": {"max_rows": 2}, " A": {"max_rows": 3}}})", "A,B"},
      {"none.json", R"({"x": {"y": 1}, "z": [1]})", ""},
      {"list.json", R"([{"max_rows": 1}])", ""},
      {" .json", R"({"max_rows": 1})", ""},  // the fallback name is blank
      {"profiles-not-object.json", R"({"profiles": [], "max_rows": 7})", "profiles-not-object"},
  };
  for (const auto& c : cases) {
    const fs::path p = dir_ / fs::u8path(c.file);
    write_bytes(p, c.text);
    const ProfileStore got = import_profiles_from_file(p);
    std::string names;
    for (const auto& [name, record] : got.items()) names += (names.empty() ? "" : ",") + name;
    EXPECT_EQ(names, c.names) << c.file;
  }
  // Imported records come normalised; the later duplicate name wins in place.
  write_bytes(dir_ / "dup.json", R"({"profiles": {"A": {"max_rows": 1}, "B": {}, " A": {"max_rows": 3, "images": 1}}})");
  EXPECT_EQ(import_profiles_from_file(dir_ / "dup.json")["A"].dump(), R"({"max_rows":3,"events":{},"modes":{}})");
}

TEST_F(ProfileFiles, ImportFailures) {
  const fs::path p = dir_ / "in.json";
  write_bytes(p, R"({"A": {"max_rows": 5}, "B": {"max_rows": 5, "delays": {"1": 61}}, "C": {"max_rows": 0}})");
  try {
    import_profiles_from_file(p);
    FAIL() << "an invalid record was accepted";
  } catch (const ProfileError& e) {
    EXPECT_STREQ(e.what(), "프로파일 'B' 검증 실패: 1열 대기시간(61.0초)은 0초에서 60초 사이여야 합니다.");
  }
  for (const char* text : {"{\"A\": ", "\xEF\xBB\xBF{}", "{} x", "{\"a\": NaN}"}) {
    write_bytes(p, text);
    EXPECT_THROW(import_profiles_from_file(p), JsonParseError) << text;
  }
  write_bytes(p, "{\"A\": \"\xfe\"}");
  EXPECT_THROW(import_profiles_from_file(p), Utf8DecodeError);
  try {
    import_profiles_from_file(dir_ / "missing.json");
    FAIL();
  } catch (const ProfileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("파일을 확인할 수 없습니다: ", 0), 0u) << e.what();
  }
}

TEST_F(ProfileFiles, ImportSizeLimits) {
  // A JSON file exactly at 10 MiB is read; one byte more is refused unread.
  const fs::path json = dir_ / "big.json";
  std::string text = "{\"A\": {\"max_rows\": 1}}";
  text.resize(MAX_JSON_IMPORT_BYTES, ' ');
  write_bytes(json, text);
  EXPECT_EQ(import_profiles_from_file(json).size(), 1u);
  write_bytes(json, text + " ");
  try {
    import_profiles_from_file(json);
    FAIL();
  } catch (const ProfileError& e) {
    EXPECT_STREQ(e.what(), "가져오기 파일이 너무 큽니다.");
  }
  // ".ZIP" in capitals is an archive with the 50 MiB limit: past 10 MiB it is not
  // refused for size, it fails as a broken archive.
  const fs::path upper = dir_ / "old.ZIP";
  write_bytes(upper, text + " ");
  EXPECT_THROW(import_profiles_from_file(upper), ZipReadError);
  {
    std::ofstream(upper, std::ios::trunc).close();
    fs::resize_file(upper, MAX_ZIP_IMPORT_BYTES + 1);
  }
  try {
    import_profiles_from_file(upper);
    FAIL();
  } catch (const ProfileError& e) {
    EXPECT_STREQ(e.what(), "가져오기 파일이 너무 큽니다.");
  }
}

TEST_F(ProfileFiles, ZipPackages) {
  const fs::path z = dir_ / "pkg.zip";
  auto message_of = [&](const fs::path& p) -> std::string {
    try {
      return "ok:" + std::to_string(import_profiles_from_file(p).size());
    } catch (const ProfileError& e) {
      return e.what();
    } catch (const ZipReadError&) {
      return "zip error";
    }
  };
  make_zip(z, {{"readme.txt", "x"}, {"profile.json", R"({"max_rows": 5})"}});
  EXPECT_EQ(message_of(z), "ok:1");
  EXPECT_TRUE(import_profiles_from_file(z).contains("pkg"));
  make_zip(z, {{"sub/profile.json", R"({"max_rows": 5})"}, {"Profile.json", R"({"max_rows": 5})"}});
  EXPECT_EQ(message_of(z), "ZIP 패키지에 profile.json 파일이 없습니다.");

  std::string at_limit = R"({"max_rows": 5})";
  at_limit.resize(MAX_PROFILE_JSON_BYTES, ' ');
  make_zip(z, {{"profile.json", at_limit}});
  EXPECT_EQ(message_of(z), "ok:1");
  make_zip(z, {{"profile.json", at_limit + " "}});
  EXPECT_EQ(message_of(z), "profile.json 파일이 너무 큽니다.");

  // A damaged member: checksum, then a declared size one short of the data.
  const std::string content = R"({"A": {"max_rows": 5}})";
  make_zip(z, {{"profile.json", content}}, true);
  const std::string good = read_bytes(z);
  std::string bad = good;
  bad[bad.find("\"max_rows\": 5") + 12] = '6';
  write_bytes(z, bad);
  EXPECT_EQ(message_of(z), "zip error");
  bad = good;
  for (const char* sig : {"PK\x03\x04", "PK\x01\x02"}) {
    const size_t at = bad.find(sig);
    ASSERT_NE(at, std::string::npos);
    const size_t field = at + (sig[2] == 3 ? 22 : 24);  // uncompressed size
    bad[field] = static_cast<char>(content.size() - 1);
  }
  write_bytes(z, bad);
  EXPECT_EQ(message_of(z), "zip error");
  write_bytes(z, "not a zip");
  EXPECT_EQ(message_of(z), "zip error");
  // An invalid profile.json is a JSON failure like any JSON file.
  make_zip(z, {{"profile.json", "{"}});
  EXPECT_THROW(import_profiles_from_file(z), JsonParseError);
}

TEST_F(ProfileFiles, Export) {
  ProfileStore s = Json::object();
  s["가/나"] = Json::parse(R"({"max_rows": 5, "images": {}, "events": {"1": "복사/붙여넣기"}})");
  const fs::path out = dir_ / "out.json";
  write_bytes(out, std::string(5000, 'x'));  // replaced whole
  export_profile_to_file(s, "가/나", out);
  const std::string text = read_bytes(out);
  const Json doc = Json::parse(text);
  ASSERT_EQ(doc.size(), 4u);
  auto it = doc.begin();
  EXPECT_EQ(it.key(), "format");
  EXPECT_EQ(it.value(), "zendri_profile_export");
  EXPECT_EQ((++it).key(), "version");
  EXPECT_EQ(it.value(), 2);
  EXPECT_EQ((++it).key(), "exported_at");
  EXPECT_TRUE(std::regex_match(it.value().get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
  EXPECT_EQ((++it).key(), "profiles");
  EXPECT_EQ(it.value().dump(), R"({"가/나":{"max_rows":5,"events":{"1":"(셀)복사/붙여넣기"},"modes":{}}})");
  EXPECT_EQ(text, _dump_json_text(doc));
  // An export file imports back under its profile name.
  EXPECT_EQ(import_profiles_from_file(out).begin().key(), "가/나");
  try {
    export_profile_to_file(s, "없음", dir_ / "x.json");
    FAIL();
  } catch (const ProfileError& e) {
    EXPECT_STREQ(e.what(), "프로파일 '없음'을 찾을 수 없습니다.");
  }
  EXPECT_FALSE(fs::exists(dir_ / "x.json"));
}
