// Screen-check patches in profiles: saved and loaded with the column records,
// carried by export and import, refused by validation when they do not decode;
// profiles without them stay exactly as they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/automation/run_launch.hpp"
#include "app/common/pixel_image.hpp"
#include "app/editor/document.hpp"
#include "app/editor/profile_record.hpp"
#include "app/profiles/repository.hpp"
#include "app/profiles/validator.hpp"
#include "support/temp_folder.hpp"

using namespace zendri;
using editor::EditorDocument;
using editor::SheetTexts;
using profiles::Json;

namespace {

std::string small_patch_text(uint32_t color = 0x336699) {
  common::PixelImage image{48, 48, std::vector<uint32_t>(48 * 48, color)};
  image.pixels[5] = 0xFFFFFF;
  return common::encode_patch_text(image);
}

Json base_record() {
  return Json::parse(R"({"max_rows": 3, "max_cols": 4, "coordinates": {"2": "10,20"}, "events": {"2": "클릭"}})");
}

// The record passes validation (`message` empty), or is refused with a message
// holding `message`.
void expect_validation(const Json& record, const char* what, const std::string& message) {
  const auto [ok, said] = profiles::_validate_profile_data(record);
  if (message.empty()) {
    EXPECT_TRUE(ok) << what << ": " << said;
  } else {
    EXPECT_FALSE(ok) << what;
    EXPECT_NE(said.find(message), std::string::npos) << what << ": " << said;
  }
}

std::string small_mask_text(int32_t side = 48) {
  common::PixelImage image{side, side, std::vector<uint32_t>(static_cast<size_t>(side * side), 0)};
  image.ignored.assign(image.pixels.size(), 0);
  image.ignored[3] = 1;
  return common::encode_mask_text(image);
}

}  // namespace

TEST(ScreenCheckProfiles, SavedOnlyWhenUsedAndLoadedBack) {
  EditorDocument plain(3, 4);
  const Json without = editor::build_profile_record(plain, SheetTexts{}).record;
  EXPECT_FALSE(without.contains("screen_checks"));
  EXPECT_FALSE(without.contains("screen_check_timeout"));

  EditorDocument source(3, 4);
  source.views().column_coordinates[2] = "10,20";
  source.column_configs()[2].screen_patch = small_patch_text();
  source.set_screen_check_timeout(4.5);
  const auto built = editor::build_profile_record(source, SheetTexts{});
  EXPECT_TRUE(built.has_content);
  ASSERT_TRUE(built.record.contains("screen_checks"));
  EXPECT_EQ(built.record["screen_checks"].size(), 1u);
  EXPECT_EQ(built.record["screen_check_timeout"], 4.5);
  EXPECT_TRUE(profiles::_validate_profile_data(built.record).first);

  EditorDocument target(3, 4);
  target.column_configs()[3].screen_patch = small_patch_text(0);  // replaced by the load
  target.set_screen_check_timeout(1.0);
  editor::ProfileRestore out;
  editor::restore_profile_record(target, built.record, out);
  EXPECT_EQ(target.snapshot(), source.snapshot());

  // A profile without the members loads with no check and the default time.
  editor::restore_profile_record(target, without, out);
  EXPECT_TRUE(target.column(2).screen_patch.empty());
  EXPECT_EQ(target.screen_check_timeout(), 10.0);
}

TEST(ScreenCheckProfiles, ValidationRefusesWithAClearMessage) {
  struct Case {
    const char* what;
    Json screen_checks;
    Json timeout;
    const char* message;  // a part of the message; "" = admissible
  };
  const std::string good = small_patch_text();
  const Case cases[] = {
      {"a good patch", Json{{"2", good}}, Json(10), ""},
      {"null map", Json(), Json(0.5), ""},
      {"not base64", Json{{"2", "%%%"}}, Json(), "2열 화면 확인 이미지를 읽을 수 없습니다: base64"},
      {"not a PNG", Json{{"3", common::base64_encode("GIF89a....")}}, Json(), "3열 화면 확인 이미지를 읽을 수 없습니다: PNG"},
      {"cut short", Json{{"2", good.substr(0, good.size() / 2 / 4 * 4)}}, Json(), "2열 화면 확인 이미지를 읽을 수 없습니다"},
      {"not a text", Json{{"2", 5}}, Json(), "2열 화면 확인 이미지는 텍스트여야 합니다."},
      {"column outside", Json{{"9", good}}, Json(), "screen_checks 열 번호"},
      {"too long", Json{{"2", std::string(common::MAX_PATCH_TEXT_BYTES + 1, 'A')}}, Json(), "너무 큽니다"},
      {"time as text", Json(), Json("10"), "화면 확인 대기시간은 숫자여야 합니다"},
      {"time too long", Json(), Json(601), "0.1초에서 600초 사이"},
      {"time zero", Json(), Json(0), "0.1초에서 600초 사이"},
  };
  for (const auto& c : cases) {
    Json record = base_record();
    if (!c.screen_checks.is_null() || std::string(c.what) == "null map") record["screen_checks"] = c.screen_checks;
    if (!c.timeout.is_null()) record["screen_check_timeout"] = c.timeout;
    expect_validation(record, c.what, c.message);
  }
}

// What a patch leaves out is kept beside it, checked, exported and taken by the run;
// profiles without it stay as they were.
TEST(ScreenCheckProfiles, TheLeftOutPixelsGoWithThePatch) {
  EditorDocument source(3, 4);
  source.views().column_coordinates[2] = "10,20";
  source.column_configs()[2].screen_patch = small_patch_text();
  source.column_configs()[2].screen_patch_mask = small_mask_text();
  const auto built = editor::build_profile_record(source, SheetTexts{});
  ASSERT_TRUE(built.record.contains("screen_check_masks"));
  EXPECT_TRUE(profiles::_validate_profile_data(built.record).first);
  EditorDocument target(3, 4);
  editor::ProfileRestore out;
  editor::restore_profile_record(target, built.record, out);
  EXPECT_EQ(target.column(2).screen_patch_mask, small_mask_text());
  source.column_configs()[2].screen_patch_mask.clear();
  EXPECT_FALSE(editor::build_profile_record(source, SheetTexts{}).record.contains("screen_check_masks"));

  struct Case {
    const char* what;
    Json masks;
    const char* message;
  };
  const Case cases[] = {
      {"a mask beside its patch", Json{{"2", small_mask_text()}}, ""},
      {"no patch for it", Json{{"3", small_mask_text()}}, "3열 화면 확인 제외 영역에 맞는 화면 확인 이미지가 없습니다"},
      {"another size", Json{{"2", small_mask_text(40)}}, "2열 화면 확인 제외 영역을 읽을 수 없습니다: 제외 영역의 크기"},
      {"not an image", Json{{"2", "AAAA"}}, "2열 화면 확인 제외 영역을 읽을 수 없습니다"},
      {"not a text", Json{{"2", 1}}, "2열 화면 확인 제외 영역은 텍스트여야 합니다."},
      {"column outside", Json{{"9", small_mask_text()}}, "screen_check_masks 열 번호"},
  };
  for (const auto& c : cases) {
    Json record = base_record();
    record["screen_checks"] = Json{{"2", small_patch_text()}};
    record["screen_check_masks"] = c.masks;
    expect_validation(record, c.what, c.message);
  }

  zendri::testing::TempFolder folder;
  Json record = base_record();
  record["screen_checks"] = Json{{"2", small_patch_text()}};
  record["screen_check_masks"] = Json{{"2", small_mask_text()}};
  Json store = Json::object();
  store["화면"] = record;
  const auto file = folder.path() / "export.json";
  profiles::export_profile_to_file(store, "화면", file);
  const Json imported = profiles::import_profiles_from_file(file);
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_EQ(imported.begin().value()["screen_check_masks"], record["screen_check_masks"]);

  profiles::ColumnConfig checked;
  checked.coordinates = "10,20";
  checked.event = "클릭";
  checked.screen_patch = small_patch_text();
  checked.screen_patch_mask = small_mask_text();
  const auto settings = automation::build_automation_settings_snapshot(
      1, [&](int) -> const profiles::ColumnConfig* { return &checked; });
  ASSERT_EQ(settings.screen_patches.count(1), 1u);
  EXPECT_EQ(settings.screen_patches.at(1)->ignored.size(), 48u * 48u);
  EXPECT_EQ(settings.screen_patches.at(1)->ignored[3], 1);
}

TEST(ScreenCheckProfiles, ExportAndImportCarryThePatches) {
  zendri::testing::TempFolder folder;
  Json record = base_record();
  record["screen_checks"] = Json{{"2", small_patch_text()}};
  record["screen_check_timeout"] = 3.0;
  Json store = Json::object();
  store["화면"] = record;
  const auto file = folder.path() / "export.json";
  profiles::export_profile_to_file(store, "화면", file);
  const Json imported = profiles::import_profiles_from_file(file);
  ASSERT_EQ(imported.size(), 1u);
  const Json& back = imported.begin().value();
  EXPECT_EQ(back["screen_checks"], record["screen_checks"]);
  EXPECT_EQ(back["screen_check_timeout"], 3.0);

  // A damaged patch in an import file is refused, naming the profile.
  record["screen_checks"]["2"] = "AAAA";
  store["화면"] = record;
  profiles::export_profile_to_file(store, "화면", file);
  try {
    profiles::import_profiles_from_file(file);
    ADD_FAILURE() << "imported a patch that does not decode";
  } catch (const profiles::ProfileError& e) {
    EXPECT_NE(std::string(e.what()).find("화면 확인 이미지"), std::string::npos) << e.what();
  }
}

TEST(ScreenCheckProfiles, RunTakesThePatchesAndLeavesOutADamagedOne) {
  profiles::ColumnConfig checked;
  checked.coordinates = "10,20";
  checked.event = "클릭";
  checked.screen_patch = small_patch_text();
  profiles::ColumnConfig damaged = checked;
  damaged.screen_patch = "AAAA";
  profiles::ColumnConfig plain = checked;
  plain.screen_patch.clear();
  const automation::ColumnLookup config_of = [&](int c) -> const profiles::ColumnConfig* {
    return c == 1 ? &checked : c == 2 ? &damaged : &plain;
  };
  const auto plan = automation::build_run_plan(3, config_of, [](int c) { return std::string(1, static_cast<char>('A' + c - 1)); });
  // The damaged check leaves its column out, as a coordinate that does not read does.
  ASSERT_EQ(plan.entries.size(), 2u);
  EXPECT_EQ(plan.entries[1].col, 3);
  EXPECT_EQ(plan.log_lines, (std::vector<std::string>{"B열 화면 확인 이미지 오류"}));
  const auto settings = automation::build_automation_settings_snapshot(3, config_of);
  ASSERT_EQ(settings.screen_patches.size(), 1u);
  EXPECT_EQ(settings.screen_patches.at(1)->width, 48);
  EXPECT_EQ(settings.screen_check_timeout, 10.0);
}
