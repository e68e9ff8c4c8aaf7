// The run's pace in profiles: checked, saved only when not the default, read
// back, carried through export and import, kept with undo; older records run at
// the standard pace.
#include <gtest/gtest.h>

#include <string>

#include "app/editor/document.hpp"
#include "app/editor/profile_record.hpp"
#include "app/editor/run_pace_step.hpp"
#include "app/profiles/repository.hpp"
#include "app/profiles/validator.hpp"
#include "support/temp_folder.hpp"

using namespace zendri;
using common::RunPace;
using common::RunPaceSetting;
using editor::EditorDocument;
using profiles::Json;

TEST(RunPaceProfile, ValidatorLimits) {
  struct Case {
    const char* record;
    const char* message;
  };
  const Case cases[] = {
      {R"({"pace": "빠르게", "paste_read_seconds": 0.5})", ""},
      {R"({"pace": "표준", "paste_read_seconds": "60"})", ""},
      {R"({"pace": null, "paste_read_seconds": null})", ""},
      {R"({"pace": "fast"})", "속도(fast)는 \"표준\" 또는 \"빠르게\"이어야 합니다."},
      {R"({"pace": 2})", "속도(2)는 \"표준\" 또는 \"빠르게\"이어야 합니다."},
      {R"({"paste_read_seconds": 0.05})", "붙여넣기 확인 시간(0.05초)은 0.1초에서 60초 사이여야 합니다."},
      {R"({"paste_read_seconds": 61})", "붙여넣기 확인 시간(61초)은 0.1초에서 60초 사이여야 합니다."},
  };
  for (const Case& c : cases) {
    const auto [ok, message] = profiles::_validate_profile_data(profiles::_parse_json_text(c.record));
    EXPECT_EQ(ok, std::string(c.message).empty()) << c.record;
    EXPECT_EQ(message, c.message) << c.record;
  }
}

TEST(RunPaceProfile, SavedWhenChosenReadBackExportedAndUndone) {
  EditorDocument plain(5, 3);
  plain.views().column_coordinates[1] = "1,2";
  const Json plain_record = editor::build_profile_record(plain, {}).record;
  EXPECT_FALSE(plain_record.contains("pace"));
  EXPECT_FALSE(plain_record.contains("paste_read_seconds"));

  EditorDocument doc(5, 3);
  editor::RunPaceStep step(doc, "속도", RunPaceSetting{RunPace::fast, 3.5});
  step.redo();
  const auto built = editor::build_profile_record(doc, {});
  EXPECT_TRUE(built.has_content);
  EXPECT_EQ(built.record["pace"], "빠르게");
  EXPECT_EQ(built.record["paste_read_seconds"], 3.5);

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
  EXPECT_EQ(loaded.run_pace(), (RunPaceSetting{RunPace::fast, 3.5}));
  EXPECT_EQ(editor::content_of(loaded), editor::content_of(doc));

  // A record without the members runs as before.
  editor::restore_profile_record(loaded, plain_record, out);
  EXPECT_EQ(loaded.run_pace(), RunPaceSetting{});

  step.undo();
  EXPECT_EQ(doc.run_pace(), RunPaceSetting{});
  EXPECT_TRUE(doc.changes().start);
}
