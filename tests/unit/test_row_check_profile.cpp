// The after-row check in profiles and at launch: checked by the validator, saved
// only when it is not the default, read back, carried by export and import and
// the recovery file, kept with undo; the run's check takes the user's spot or the
// first checked column's, and a check without any spot gives no run.
#include <gtest/gtest.h>

#include <string>

#include "app/automation/row_check.hpp"
#include "app/common/pixel_image.hpp"
#include "app/editor/document.hpp"
#include "app/editor/profile_record.hpp"
#include "app/editor/recovery_file.hpp"
#include "app/editor/row_check_step.hpp"
#include "app/profiles/repository.hpp"
#include "app/profiles/validator.hpp"
#include "support/temp_folder.hpp"

using namespace zendri;
using common::RowCheckSetting;
using common::RowCheckSpot;
using editor::EditorDocument;
using profiles::Json;

namespace {

common::PixelImage small_patch(uint32_t color = 0x336699, int32_t side = 48) {
  common::PixelImage image{side, side, std::vector<uint32_t>(static_cast<size_t>(side * side), color)};
  image.pixels[5] = 0xFFFFFF;
  return image;
}

std::string mask_text(int32_t side = 48) {
  common::PixelImage image = small_patch(0, side);
  image.ignored.assign(image.pixels.size(), 0);
  image.ignored[7] = 1;
  return common::encode_mask_text(image);
}

RowCheckSetting own_spot_setting() {
  RowCheckSetting setting;
  setting.enabled = true;
  setting.seconds = 7.5;
  setting.spot = RowCheckSpot{"640,212", common::WindowBinding{"python3 form.py", "Tk", "고객 등록", 40, 12},
                              common::encode_patch_text(small_patch()), mask_text()};
  return setting;
}

}  // namespace

TEST(RowCheckProfile, ValidatorNamesWhatIsWrong) {
  const std::string patch = common::encode_patch_text(small_patch());
  const auto spot = [&](const std::string& inner) {
    return R"({"row_check": {"enabled": true, "spot": {)" + inner + "}}}";
  };
  struct Case {
    std::string record;
    const char* message;  // "" = admissible
  };
  const Case cases[] = {
      {R"({"row_check": {"enabled": true}})", ""},
      {R"({"row_check": {"enabled": false, "seconds": "2.5"}})", ""},
      {R"({"row_check": null})", ""},
      {spot(R"("coordinates": "10,20", "patch": ")" + patch + R"(", "mask": ")" + mask_text() + "\""), ""},
      {R"({"row_check": true})", "행 확인 설정은 객체 형식이어야 합니다."},
      {R"({"row_check": {"enabled": "yes"}})", "행 확인 사용 여부는 true 또는 false여야 합니다: yes"},
      {R"({"row_check": {"seconds": 0.05}})", "행 확인 시간(0.05초)은 0.1초에서 600초 사이여야 합니다."},
      {R"({"row_check": {"seconds": 601}})", "행 확인 시간(601초)은 0.1초에서 600초 사이여야 합니다."},
      {R"({"row_check": {"spot": [1]}})", "행 확인 위치는 객체 형식이어야 합니다."},
      {spot(R"("coordinates": "10", "patch": ")" + patch + "\""), "행 확인 위치의 좌표가 올바르지 않습니다: 10"},
      {spot(R"("coordinates": "10,20")"), "행 확인 위치에 이미지가 없습니다."},
      {spot(R"("coordinates": "10,20", "patch": "not a png")"), "행 확인 이미지를 읽을 수 없습니다: "},
      {spot(R"("coordinates": "10,20", "patch": ")" + patch + R"(", "mask": ")" + mask_text(40) + "\""),
       "행 확인 제외 영역을 읽을 수 없습니다: "},
      {spot(R"("coordinates": "10,20", "patch": ")" + patch + R"(", "window": {"title": "x"})"),
       "행 확인 위치 창 정보에 class 항목이 없습니다."},
  };
  for (const Case& c : cases) {
    const auto [ok, message] = profiles::_validate_profile_data(profiles::_parse_json_text(c.record));
    const std::string expected = c.message;
    EXPECT_EQ(ok, expected.empty()) << c.record << ": " << message;
    EXPECT_EQ(message.substr(0, expected.size()), expected) << c.record;
  }
}

TEST(RowCheckProfile, SavedWhenSetCarriedByExportImportAndRecoveryAndUndone) {
  EditorDocument plain(5, 3);
  plain.views().column_coordinates[1] = "1,2";
  const Json plain_record = editor::build_profile_record(plain, {}).record;
  EXPECT_FALSE(plain_record.contains("row_check"));

  // Only the time changed: still not the default, and a profile of its own.
  EditorDocument timed(5, 3);
  timed.set_row_check(RowCheckSetting{false, 3.0, std::nullopt});
  const auto timed_build = editor::build_profile_record(timed, {});
  EXPECT_TRUE(timed_build.has_content);
  EXPECT_EQ(timed_build.record["row_check"], Json::parse(R"({"enabled": false, "seconds": 3.0})"));

  EditorDocument doc(5, 3);
  editor::RowCheckStep step(doc, "행 확인", own_spot_setting());
  EXPECT_FALSE(step.changes_nothing());
  step.redo();
  const auto built = editor::build_profile_record(doc, {});
  ASSERT_TRUE(built.record.contains("row_check"));
  EXPECT_EQ(built.record["row_check"]["spot"]["window"]["class"], "Tk");

  zendri::testing::TempFolder folder;
  profiles::ProfileStore store = Json::object();
  store["양식"] = built.record;
  const auto file = folder.path() / "양식.json";
  profiles::export_profile_to_file(store, "양식", file);
  const profiles::ProfileStore imported = profiles::import_profiles_from_file(file);
  ASSERT_TRUE(imported.contains("양식"));
  EditorDocument loaded(5, 3);
  editor::ProfileRestore out;
  editor::restore_profile_record(loaded, imported["양식"], out);
  EXPECT_EQ(loaded.row_check(), own_spot_setting());
  EXPECT_EQ(editor::content_of(loaded), editor::content_of(doc));

  // The recovery file keeps it with the rest of the working state.
  editor::RecoverySnapshot snapshot;
  snapshot.document = doc.snapshot();
  const editor::RecoveredWork recovered = editor::read_recovery_text(editor::recovery_file_text(snapshot));
  EXPECT_TRUE(recovered.has_content);
  EditorDocument restored(5, 3);
  editor::restore_profile_record(restored, recovered.record, out);
  EXPECT_EQ(restored.row_check(), own_spot_setting());

  // A record without the member has no check.
  editor::restore_profile_record(loaded, plain_record, out);
  EXPECT_EQ(loaded.row_check(), RowCheckSetting{});

  step.undo();
  EXPECT_EQ(doc.row_check(), RowCheckSetting{});
  EXPECT_TRUE(doc.changes().start);
  EXPECT_TRUE(editor::RowCheckStep(doc, "같음", RowCheckSetting{}).changes_nothing());
}

TEST(RowCheckProfile, RunTakesTheOwnSpotElseTheFirstCheckedColumn) {
  using automation::PlanEntry;
  const std::vector<PlanEntry> plan = {PlanEntry{1, std::nullopt, std::nullopt, "Tab", "input", "A"},
                                       PlanEntry{2, 30, 40, "클릭", "coord", "B"},
                                       PlanEntry{3, 50, 60, "클릭", "coord", "C",
                                                 common::WindowBinding{"form", "Tk", "폼", 5, 6}}};
  std::map<int, std::shared_ptr<const common::PixelImage>> patches;
  const auto column_patch = std::make_shared<const common::PixelImage>(small_patch(0x112233));
  patches[3] = column_patch;

  // Off: no check, whatever else is set.
  RowCheckSetting off = own_spot_setting();
  off.enabled = false;
  EXPECT_EQ(automation::row_check_for_run(off, plan, patches).check, nullptr);

  // The default spot: column C, the first planned column with a screen check.
  RowCheckSetting on;
  on.enabled = true;
  const auto by_column = automation::row_check_for_run(on, plan, patches);
  ASSERT_NE(by_column.check, nullptr);
  EXPECT_EQ(by_column.check->patch, column_patch);
  EXPECT_EQ(std::make_pair(by_column.check->x, by_column.check->y), std::make_pair(50, 60));
  EXPECT_EQ(by_column.check->window, plan[2].window);
  EXPECT_EQ(by_column.check->spot_name, "C열 위치");
  EXPECT_EQ(by_column.check->seconds, 10.0);

  // The user's spot wins, with its mask and window.
  const auto own = automation::row_check_for_run(own_spot_setting(), plan, patches);
  ASSERT_NE(own.check, nullptr);
  EXPECT_EQ(std::make_pair(own.check->x, own.check->y), std::make_pair(640, 212));
  EXPECT_EQ(own.check->seconds, 7.5);
  EXPECT_EQ(own.check->spot_name, "지정한 위치");
  EXPECT_EQ(own.check->patch->ignored.size(), 48u * 48u);
  EXPECT_EQ(own.check->window->title, "고객 등록");

  // On without any spot: no run, with the reason.
  const auto none = automation::row_check_for_run(on, plan, {});
  EXPECT_EQ(none.check, nullptr);
  EXPECT_EQ(none.error, automation::ROW_CHECK_NO_SPOT_TEXT);
  RowCheckSetting broken = own_spot_setting();
  broken.spot->patch = "AAAA";
  EXPECT_EQ(automation::row_check_for_run(broken, plan, patches).error, automation::ROW_CHECK_BAD_PATCH_TEXT);
}
