// Window bindings in profiles: checked with limits, saved only when present,
// read back into the document, carried through export and import; older records
// load as plain positions.
#include <gtest/gtest.h>

#include <string>

#include "app/editor/document.hpp"
#include "app/editor/document_steps.hpp"
#include "app/editor/profile_record.hpp"
#include "app/profiles/repository.hpp"
#include "app/profiles/validator.hpp"
#include "support/temp_folder.hpp"

using namespace zendri;
using editor::EditorDocument;
using profiles::Json;

namespace {

common::WindowBinding notepad(int dx = 12, int dy = 34) {
  return common::WindowBinding{"notepad.exe", "Notepad", "제목 없음 - 메모장", dx, dy};
}

void bind_example(EditorDocument& doc) {
  auto& v = doc.views();
  v.column_coordinates[2] = "112,134";
  v.column_events[2] = "클릭";
  doc.column_configs()[2].window = notepad();
  doc.set_start_coordinate("5,6");
  doc.set_start_window(notepad(5, 6));
  doc.set_window_wait_seconds(8.5);
}

TEST(WindowBindingsProfile, ValidatorLimits) {
  struct Case {
    const char* record;
    const char* message;
  };
  const std::string long_title(1025, 'a');
  const std::string too_long = R"({"start_window": {"class": "A", "title": ")" + long_title + R"(", "offset_x": 0, "offset_y": 0}})";
  const Case cases[] = {
      {R"({"window_bindings": {"2": {"program": "a.exe", "class": "A", "title": "t", "offset_x": -5, "offset_y": 7}}})", ""},
      {R"({"window_bindings": {"2": null}, "start_window": null, "window_wait_seconds": "2.5"})", ""},
      {R"({"window_bindings": []})", "window_bindings 항목은 객체 형식이어야 합니다."},
      {R"({"max_cols": 3, "window_bindings": {"4": null}})", "window_bindings 열 번호(4)는 1에서 3 사이여야 합니다."},
      {R"({"window_bindings": {"1": "Notepad"}})", "1열 창 정보는 객체 형식이어야 합니다."},
      {R"({"window_bindings": {"1": {"offset_x": 0, "offset_y": 0}}})", "1열 창 정보에 class 항목이 없습니다."},
      {R"({"window_bindings": {"1": {"class": "", "offset_x": 0, "offset_y": 0}}})", "1열 창 정보의 class 항목이 비어 있습니다."},
      {R"({"window_bindings": {"1": {"class": 5, "offset_x": 0, "offset_y": 0}}})", "1열 창 정보의 class 항목은 텍스트여야 합니다."},
      {R"({"start_window": {"class": "A", "offset_x": 0}})", "첫 시작 좌표 창 정보에 offset_y 항목이 없습니다."},
      {R"({"start_window": {"class": "A", "offset_x": 0, "offset_y": 100001}})",
       "첫 시작 좌표 창 offset_y(100001)는 -100000에서 100000 사이여야 합니다."},
      {R"({"window_wait_seconds": 601})", "대상 창 대기시간(601초)은 0초에서 600초 사이여야 합니다."},
      {R"({"window_wait_seconds": -1})", "대상 창 대기시간(-1초)은 0초에서 600초 사이여야 합니다."},
      {too_long.c_str(), "첫 시작 좌표 창 정보의 title 항목이 너무 깁니다 (최대 1024바이트)."},
  };
  for (const Case& c : cases) {
    const auto [ok, message] = profiles::_validate_profile_data(profiles::_parse_json_text(c.record));
    EXPECT_EQ(ok, std::string(c.message).empty()) << c.record;
    EXPECT_EQ(message, c.message) << c.record;
  }
}

TEST(WindowBindingsProfile, SavedOnlyWhenPresentAndReadBack) {
  EditorDocument plain(5, 3);
  plain.views().column_coordinates[1] = "1,2";
  const Json plain_record = editor::build_profile_record(plain, {}).record;
  for (const char* key : {"window_bindings", "start_window", "window_wait_seconds"}) {
    EXPECT_FALSE(plain_record.contains(key)) << key;
  }

  EditorDocument doc(5, 3);
  bind_example(doc);
  const Json record = editor::build_profile_record(doc, {}).record;
  EXPECT_EQ(record["window_bindings"].dump(),
            R"({"2":{"program":"notepad.exe","class":"Notepad","title":"제목 없음 - 메모장","offset_x":12,"offset_y":34}})");
  EXPECT_TRUE(profiles::_validate_profile_data(record).first);

  EditorDocument loaded(5, 3);
  loaded.column_configs()[3].window = notepad();  // replaced by the load
  editor::ProfileRestore out;
  editor::restore_profile_record(loaded, record, out);
  EXPECT_EQ(editor::content_of(loaded), editor::content_of(doc));

  // A record of before the bindings: every position plain, the default wait.
  editor::restore_profile_record(loaded, plain_record, out);
  EXPECT_FALSE(loaded.column_configs()[2].window.has_value());
  EXPECT_FALSE(loaded.start_window().has_value());
  EXPECT_EQ(loaded.window_wait_seconds(), common::DEFAULT_WINDOW_WAIT_SECONDS);
}

TEST(WindowBindingsProfile, ExportAndImportCarryThem) {
  zendri::testing::TempFolder folder;
  EditorDocument doc(5, 3);
  bind_example(doc);
  profiles::ProfileStore store = Json::object();
  store["양식"] = editor::build_profile_record(doc, {}).record;
  const auto file = folder.path() / "양식.json";
  profiles::export_profile_to_file(store, "양식", file);
  const profiles::ProfileStore imported = profiles::import_profiles_from_file(file);
  ASSERT_TRUE(imported.contains("양식"));
  EditorDocument loaded(5, 3);
  editor::ProfileRestore out;
  editor::restore_profile_record(loaded, imported["양식"], out);
  EXPECT_EQ(editor::content_of(loaded), editor::content_of(doc));
}

TEST(WindowBindingsProfile, StartStepsKeepOrDropTheWindow) {
  EditorDocument doc(5, 3);
  bind_example(doc);
  // A changed event keeps the window; a typed coordinate drops it; undo brings it back.
  editor::StartActionStep event_step(doc, "시작 이벤트", "5,6", "더블클릭");
  event_step.redo();
  EXPECT_EQ(doc.start_window(), notepad(5, 6));
  editor::StartActionStep typed(doc, "시작 좌표", "7,8", "더블클릭");
  typed.redo();
  EXPECT_FALSE(doc.start_window().has_value());
  typed.undo();
  EXPECT_EQ(doc.start_window(), notepad(5, 6));
  editor::StartActionStep unbind(doc, "시작 좌표 창 해제", "5,6", "더블클릭", std::nullopt);
  EXPECT_TRUE(unbind.changes_anything());
  unbind.redo();
  EXPECT_FALSE(doc.start_window().has_value());
  EXPECT_EQ(doc.start_coordinate(), "5,6");
}

}  // namespace
