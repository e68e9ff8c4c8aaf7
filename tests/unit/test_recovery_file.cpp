// The recovery file and the per-process folders: the working state written and
// read back exactly, every kind of bad file refused with the reason, and the
// folders of running processes left alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/editor/profile_record.hpp"
#include "app/editor/recovery_file.hpp"
#include "app/editor/recovery_sessions.hpp"
#include "support/temp_folder.hpp"

using namespace zendri;
namespace fs = std::filesystem;
using editor::RecoveryFileError;
using editor::RecoverySnapshot;

namespace {

RecoverySnapshot snapshot_of(const std::vector<std::vector<std::string>>& rows) {
  editor::EditorDocument document(static_cast<int>(rows.size()), 4);
  document.column_configs()[2].event = "Tab";
  document.column_configs()[3].screen_patch = "";
  document.set_start_coordinate("10,20");
  RecoverySnapshot s;
  s.document = document.snapshot();
  for (const auto& row : rows) {
    s.rows.push_back(row.empty() ? nullptr : std::make_shared<const std::vector<std::string>>(row));
  }
  s.profile_name = "고객 \"명단\"";
  s.saved_at = 1799000000;
  return s;
}

const std::vector<std::vector<std::string>> ROWS = {
    {"비고 A", "", "비고 C"},
    {"김철수", "010-1234", "줄\n바꿈\t탭"},
    {},
    {"", "따옴표 \" 역슬래시 \\ 제어\x01", "", "끝"},
    {"깨진 \xff\xfe 바이트"},
};

}  // namespace

TEST(RecoveryFile, TheWorkComesBackAsItWas) {
  const std::string text = editor::recovery_file_text(snapshot_of(ROWS));
  const editor::RecoveredWork work = editor::read_recovery_text(text);
  EXPECT_TRUE(work.has_content);
  EXPECT_EQ(work.profile_name, "고객 \"명단\"");
  EXPECT_EQ(work.saved_at, 1799000000);
  editor::EditorDocument document(5, 4);
  editor::ProfileRestore restored;
  editor::restore_profile_record(document, work.record, restored);
  ASSERT_TRUE(restored.sheet_ready);
  EXPECT_EQ(restored.sheet[0][0], "비고 A");
  EXPECT_EQ(restored.sheet[0][2], "비고 C");
  EXPECT_EQ(restored.sheet[1][2], "줄\n바꿈\t탭");
  EXPECT_EQ(restored.sheet[3][1], "따옴표 \" 역슬래시 \\ 제어\x01");
  EXPECT_EQ(restored.sheet[3][3], "끝");
  EXPECT_EQ(restored.sheet[4][0], "깨진 \xEF\xBF\xBD\xEF\xBF\xBD 바이트");  // kept, as replacement characters
  EXPECT_EQ(document.column_configs()[2].event, "Tab");
  EXPECT_EQ(document.start_coordinate(), "10,20");
  // An empty sheet with default settings has nothing to offer.
  RecoverySnapshot empty;
  empty.document = editor::EditorDocument(3, 3).snapshot();
  empty.rows.resize(3);
  EXPECT_FALSE(editor::read_recovery_text(editor::recovery_file_text(empty)).has_content);
}

TEST(RecoveryFile, BadFilesAreRefusedWithTheirReason) {
  const std::string good = editor::recovery_file_text(snapshot_of(ROWS));
  const auto refused = [](const std::string& text) -> std::pair<std::string, bool> {
    try {
      editor::read_recovery_text(text);
    } catch (const RecoveryFileError& e) {
      return {e.what(), e.newer()};
    }
    return {"", false};
  };
  for (size_t n = 0; n < good.size(); n += 1 + good.size() / 97) {
    EXPECT_FALSE(refused(good.substr(0, n)).first.empty()) << "cut at " << n;
  }
  for (size_t i = 0; i < good.size(); i += 1 + good.size() / 97) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x04);
    EXPECT_FALSE(refused(bad).first.empty()) << "flipped " << i;
  }
  std::string newer = good;
  newer.replace(newer.find(" 1 "), 3, " 2 ");
  const auto [newer_message, is_newer] = refused(newer);
  EXPECT_NE(newer_message.find("새로운 버전"), std::string::npos);
  EXPECT_TRUE(is_newer);
  // A record that passes the checksum but asks for a hostile shape.
  const std::string body = R"({"record":{"max_rows":100000000,"max_cols":3}})";
  const uint32_t crc = common::crc32(body);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc));
  EXPECT_FALSE(refused("ZENDRI-RECOVERY 1 " + std::to_string(body.size()) + " " + hex + "\n" + body).first.empty());
  EXPECT_FALSE(refused("ZENDRI-RECOVERY 1 999999999999999999999 00000000\n{}").first.empty());
  EXPECT_FALSE(refused(good + "x").first.empty());
}

// Files written before stay readable: the checksum is the standard CRC-32, also
// when taken over pieces.
TEST(RecoveryFile, TheChecksumIsTheStandardCrc32) {
  EXPECT_EQ(common::crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(common::crc32("6789", common::crc32("12345")), 0xCBF43926u);
  EXPECT_EQ(common::crc32(""), 0u);
}

TEST(RecoveryFile, AFailedWriteLeavesTheOldFileWhole) {
  zendri::testing::TempFolder dir;
  const fs::path file = dir / "work.zrec";
  editor::write_recovery_file(file, snapshot_of(ROWS));
  const std::string before = zendri::testing::read_file_text(file);
  fs::create_directory(dir / "work.zrec.tmp");  // the temporary file cannot be made
  EXPECT_THROW(editor::write_recovery_file(file, snapshot_of({{"새것"}})), common::DurableFileError);
  EXPECT_EQ(zendri::testing::read_file_text(file), before);
}

TEST(RecoverySessions, RunningProcessesKeepTheirFoldersAndLeftOnesAreClaimedOnce) {
  zendri::testing::TempFolder data;
  editor::RecoverySession a, b;
  ASSERT_TRUE(a.open(data.path()));
  ASSERT_TRUE(b.open(data.path()));
  EXPECT_NE(a.folder(), b.folder());
  const auto now = editor::unix_now();
  EXPECT_TRUE(editor::find_left_work(data.path(), now).empty());

  zendri::testing::write_file_text(a.work_file(), "a");
  a.leave();  // as a crash leaves it
  auto left = editor::find_left_work(data.path(), now);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].folder, a.folder());
  // Claimed: a second start at the same time does not see it.
  EXPECT_TRUE(editor::find_left_work(data.path(), now).empty());

  const fs::path aside = editor::put_aside(left[0], "declined", now);
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(zendri::testing::read_file_text(aside / "work.zrec"), "a");
  EXPECT_TRUE(editor::find_left_work(data.path(), now).empty());
  EXPECT_TRUE(fs::exists(aside));
  EXPECT_TRUE(editor::find_left_work(data.path(), now + editor::RECOVERY_KEEP_ASIDE_SECONDS + 60).empty());
  EXPECT_FALSE(fs::exists(aside));  // a day later

  b.remove();
  EXPECT_FALSE(fs::exists(b.folder().empty() ? data / "none" : b.folder()));
  for (const auto& entry : fs::directory_iterator(data / "recovery")) ADD_FAILURE() << "left: " << entry.path();
}
