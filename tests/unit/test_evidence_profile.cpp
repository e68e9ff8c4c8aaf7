// The evidence pictures' choice in profiles: checked, saved only when chosen,
// read back, carried through export and import, kept with undo; older records
// have no choice and follow the after-row check.
#include <gtest/gtest.h>

#include <string>

#include "app/editor/document.hpp"
#include "app/editor/evidence_step.hpp"
#include "app/editor/profile_record.hpp"
#include "app/profiles/repository.hpp"
#include "app/profiles/validator.hpp"
#include "support/temp_folder.hpp"

using namespace zendri;
using common::EvidenceMode;
using editor::EditorDocument;
using profiles::Json;

TEST(EvidenceProfile, ValidatorTakesTheThreeChoices) {
  struct Case {
    const char* record;
    const char* message;
  };
  const Case cases[] = {
      {R"({"evidence_pictures": "off"})", ""},
      {R"({"evidence_pictures": "failed_rows"})", ""},
      {R"({"evidence_pictures": "every_row"})", ""},
      {R"({"evidence_pictures": null})", ""},
      {R"({"evidence_pictures": "always"})", "기록 사진(always)은 \"off\", \"failed_rows\" 또는 \"every_row\"이어야 합니다."},
      {R"({"evidence_pictures": true})", "기록 사진(true)은 \"off\", \"failed_rows\" 또는 \"every_row\"이어야 합니다."},
  };
  for (const Case& c : cases) {
    const auto [ok, message] = profiles::_validate_profile_data(profiles::_parse_json_text(c.record));
    EXPECT_EQ(ok, std::string(c.message).empty()) << c.record;
    EXPECT_EQ(message, c.message) << c.record;
  }
}

TEST(EvidenceProfile, SavedWhenChosenReadBackExportedAndUndone) {
  EditorDocument plain(5, 3);
  plain.views().column_coordinates[1] = "1,2";
  const Json plain_record = editor::build_profile_record(plain, {}).record;
  EXPECT_FALSE(plain_record.contains("evidence_pictures"));

  EditorDocument doc(5, 3);
  editor::EvidenceModeStep step(doc, "기록 사진", EvidenceMode::every_row);
  step.redo();
  const auto built = editor::build_profile_record(doc, {});
  EXPECT_TRUE(built.has_content);
  EXPECT_EQ(built.record["evidence_pictures"], "every_row");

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
  EXPECT_EQ(loaded.evidence_mode(), EvidenceMode::every_row);
  EXPECT_EQ(editor::content_of(loaded), editor::content_of(doc));

  // "끔" chosen is kept as a choice, not dropped as a default.
  editor::EvidenceModeStep off(loaded, "기록 사진", EvidenceMode::off);
  off.redo();
  EXPECT_EQ(editor::build_profile_record(loaded, {}).record["evidence_pictures"], "off");

  // A record without the member has no choice.
  editor::restore_profile_record(loaded, plain_record, out);
  EXPECT_EQ(loaded.evidence_mode(), std::nullopt);

  step.undo();
  EXPECT_EQ(doc.evidence_mode(), std::nullopt);
  EXPECT_TRUE(doc.changes().start);
  // The same choice again is no step.
  EXPECT_TRUE(editor::EvidenceModeStep(doc, "기록 사진", std::nullopt).changes_nothing());
}

TEST(EvidenceProfile, NoChoiceFollowsTheAfterRowCheck) {
  EXPECT_EQ(common::effective_evidence_mode(std::nullopt, false), EvidenceMode::off);
  EXPECT_EQ(common::effective_evidence_mode(std::nullopt, true), EvidenceMode::failed_rows);
  EXPECT_EQ(common::effective_evidence_mode(EvidenceMode::off, true), EvidenceMode::off);
  EXPECT_EQ(common::effective_evidence_mode(EvidenceMode::every_row, false), EvidenceMode::every_row);
}
