// The engine's screen check in virtual time, against a programmable screen: the
// column waits until its spot looks as it did, fails its row when the time runs
// out, and stops or pauses at once while it waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/automation/screen_check.hpp"
#include "app/platform/fake_screen.hpp"
#include "support/automation_harness.hpp"

using namespace zendri;
using automation::AutomationSettings;
using automation::PlanEntry;
using automation::RowData;
using test_support::drain_messages;
using Lines = std::vector<std::string>;

namespace {

common::PixelImage form_patch() {
  std::ifstream in(std::string(ZENDRI_SOURCE_DIR) + "/tests/unit/data/screen/field_ready.png", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto image = common::decode_png(bytes.str());
  if (!image) ADD_FAILURE() << "field_ready.png does not decode";
  return image.value_or(common::PixelImage{});
}

constexpr int32_t kX = 100, kY = 60;  // where column A clicks
constexpr uint32_t kBusy = 0x5A6F8C;

// A run whose column A clicks at (kX, kY) once its spot shows the form's field.
struct ScreenRun : test_support::VirtualRun {
  platform::FakeScreen screen{400, 300, 0xD9D9D9};
  common::PixelImage ready = form_patch();
  AutomationSettings settings;

  ScreenRun() {
    engine.report_row_outcomes = true;
    engine.set_screen_reader(&screen);
    settings.delays[1] = 0.0;
    settings.delays[2] = 0.0;
    show_busy();
  }
  void show_ready() { screen.put(kX - 24, kY - 24, ready); }
  void show_busy() { screen.fill(kX - 40, kY - 40, 80, 80, kBusy); }
  void ready_at(double t) { clock.schedule(t, [this] { show_ready(); }); }
  void busy_at(double t) { clock.schedule(t, [this] { show_busy(); }); }

  std::vector<PlanEntry> plan(bool checked = true, bool second_column = false) {
    std::vector<PlanEntry> out{PlanEntry{1, kX, kY, "클릭", "coord", "A"}};
    if (checked) settings.screen_patches[1] = std::make_shared<const common::PixelImage>(ready);
    if (second_column) out.push_back(PlanEntry{2, kX, kY, "Tab", "coord", "B"});
    return out;
  }
  Lines run(const std::vector<PlanEntry>& entries, int rows = 1) {
    RowData data;
    for (int r = 0; r < rows; ++r) data.push_back({r + 2, {"x", "y"}});
    engine.run_automation(data, entries, false, settings, "", "");
    return drain_messages(queue);
  }
  // Times (ms) at which the clicks began (the pointer moved to the point).
  std::vector<long> clicks() const {
    std::vector<long> out;
    for (const auto& c : input.calls()) {
      if (c.text.rfind("move ", 0) == 0) out.push_back(static_cast<long>(c.time * 1000.0 + 0.5));
    }
    return out;
  }
};

Lines rows_of(const Lines& all) {
  Lines out;
  for (const auto& m : all) {
    if (m.rfind("row_state: ", 0) == 0) out.push_back(m);
  }
  return out;
}

}  // namespace

TEST(EngineScreenCheck, ActsOnceTheSpotIsReadyAndNoEarlier) {
  ScreenRun r;
  r.ready_at(4.2);  // the lead-in ends at 3.0
  const Lines all = r.run(r.plan());
  ASSERT_EQ(r.clicks().size(), 1u);
  EXPECT_GE(r.clicks()[0], 4200);
  EXPECT_LE(r.clicks()[0], 4200 + 40);  // within one look of the form's return
  EXPECT_EQ(rows_of(all), (Lines{"row_state: 2 running", "row_state: 2 done"}));
}

TEST(EngineScreenCheck, ReadyFromTheStartCostsOneLookAndNoTime) {
  ScreenRun r;
  r.show_ready();
  r.settings.repeat_mode[1] = true;
  r.settings.repeat_count[1] = 3;
  r.run(r.plan(), 2);
  // One look per row before the column's first action, none before its repetitions.
  EXPECT_EQ(r.screen.grabs(), 2);
  ASSERT_EQ(r.clicks().size(), 6u);
  EXPECT_EQ(r.clicks()[0], 3000);
}

TEST(EngineScreenCheck, ColumnsWithoutACheckNeverLook) {
  ScreenRun r;  // the screen stays busy: a check would wait
  r.run(r.plan(false), 2);
  EXPECT_EQ(r.screen.grabs(), 0);
  ASSERT_EQ(r.clicks().size(), 2u);
  EXPECT_EQ(r.clicks()[0], 3000);
}

TEST(EngineScreenCheck, TimeoutFailsTheRowNamingTheColumnAndGoesOn) {
  ScreenRun r;
  r.ready_at(20.0);  // too late for row 2 (3 + 10 s), in time for row 3
  const Lines all = r.run(r.plan(), 2);
  const Lines rows = rows_of(all);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], "row_state: 2 failed 화면이 준비되지 않았습니다: A열 (10초)");
  EXPECT_EQ(rows[3], "row_state: 3 done");
  ASSERT_EQ(r.clicks().size(), 1u);  // only row 3 clicked
  EXPECT_GE(r.clicks()[0], 20000);
  // The row failed when its time ran out, not before.
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const std::string& m) {
    return m == "status: 오류 발생 (행 1): 화면이 준비되지 않았습니다: A열 (10초)";
  }));
}

TEST(EngineScreenCheck, ProfileTimeAndUnreadableScreen) {
  ScreenRun r;
  r.settings.screen_check_timeout = 2.5;
  r.screen.set_unreadable(true);
  const Lines rows = rows_of(r.run(r.plan()));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], "row_state: 2 failed 화면이 준비되지 않았습니다: A열 (2.5초) - 화면을 읽을 수 없습니다");
  EXPECT_TRUE(r.clicks().empty());
  EXPECT_LT(r.clock.now(), 3.0 + 2.5 + 1.0);
}

TEST(EngineScreenCheck, StopDuringTheWaitEndsAtOnce) {
  ScreenRun r;
  r.stop_at(5.0);
  const Lines all = r.run(r.plan(), 3);
  EXPECT_TRUE(r.clicks().empty());
  EXPECT_LE(r.clock.now(), 5.0 + 0.011);  // the next stop sample
  const Lines rows = rows_of(all);
  EXPECT_EQ(rows, (Lines{"row_state: 2 running", "row_state: 2 not_reached"}));
  EXPECT_TRUE(r.input.keys_down().empty());
}

TEST(EngineScreenCheck, PauseDuringTheWaitPausesAtOnceAndStartsTheTimeAgain) {
  ScreenRun r;
  r.settings.screen_check_timeout = 2.0;  // waiting from 3.0: would end at 5.0
  r.pause_at(4.5, true);
  r.pause_at(6.0, false);  // then a new 3 s lead-in: looking again from 9.0
  r.ready_at(10.5);        // within the full 2 s counted from there
  const Lines all = r.run(r.plan());
  ASSERT_EQ(r.clicks().size(), 1u);
  EXPECT_GE(r.clicks()[0], 10500);
  EXPECT_LE(r.clicks()[0], 10540);
  EXPECT_EQ(rows_of(all).back(), "row_state: 2 done");
  // The pause took effect while waiting, not after the time ran out.
  const auto paused = std::find(all.begin(), all.end(), "paused: true");
  EXPECT_NE(paused, all.end());
}

TEST(EngineScreenCheck, SecondColumnChecksAtItsOwnTurn) {
  // A's spot is ready; B shares it, and the form goes busy after A's click until
  // 6.0: B waits, A does not.
  ScreenRun r;
  r.show_ready();
  auto plan = r.plan(true, true);
  r.settings.screen_patches[2] = r.settings.screen_patches[1];
  r.input.set_key_sink([](uint8_t, bool) {});
  r.clock.schedule(3.0005, [&r] { r.show_busy(); });
  r.ready_at(6.0);
  r.run(plan);
  ASSERT_EQ(r.clicks().size(), 1u);
  EXPECT_EQ(r.clicks()[0], 3000);
  long tab_at = -1;
  for (const auto& c : r.input.calls()) {
    if (c.text.rfind("key 0x09 down", 0) == 0) tab_at = static_cast<long>(c.time * 1000.0 + 0.5);
  }
  EXPECT_GE(tab_at, 6000);
  EXPECT_LE(tab_at, 6040);
}
