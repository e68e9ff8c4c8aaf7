#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/common/app_settings.hpp"
#include "app/common/durable_file.hpp"

namespace fs = std::filesystem;
using zendri::common::AppSettings;
using zendri::common::load_app_settings;
using zendri::common::save_app_settings;

namespace {

class AppSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zendri-app-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& text) { std::ofstream(file()) << text; }
  fs::path file() const { return dir_ / "settings.json"; }
  fs::path dir_;
};

TEST_F(AppSettingsFile, MissingFileGivesDefaultsWithoutMessage) {
  std::string error = "stale";
  EXPECT_EQ(load_app_settings(file(), &error), AppSettings{});
  EXPECT_TRUE(error.empty());
}

TEST_F(AppSettingsFile, SavedSettingsComeBack) {
  AppSettings chosen;
  chosen.capture_key = 0x7A;
  chosen.pause_key = 0x79;
  chosen.log_values_in_full = true;
  chosen.records_keep_days = 7;
  chosen.records_budget_mb = 64;
  save_app_settings(file(), chosen);
  std::string error;
  EXPECT_EQ(load_app_settings(file(), &error), chosen);
  EXPECT_TRUE(error.empty());
}

TEST_F(AppSettingsFile, BadMembersTakeTheirDefaultsAndTheRestIsKept) {
  write(R"({"capture_key": 300, "pause_key": "F9", "log_values_in_full": 1,
            "records_keep_days": 0, "records_budget_mb": 100, "unknown": [1]})");
  const auto settings = load_app_settings(file());
  AppSettings expected;
  expected.records_budget_mb = 100;
  EXPECT_EQ(settings, expected);
}

TEST_F(AppSettingsFile, DamagedFileGivesDefaultsAndAMessage) {
  const std::string texts[] = {"{\"capture_key\": 1", "[1, 2]", std::string(70 * 1024, ' ')};
  for (const auto& text : texts) {
    write(text);
    std::string error;
    EXPECT_EQ(load_app_settings(file(), &error), AppSettings{}) << text.substr(0, 20);
    EXPECT_FALSE(error.empty()) << text.substr(0, 20);
  }
}

TEST_F(AppSettingsFile, FailedSaveLeavesTheOldFileWhole) {
  AppSettings first;
  first.records_keep_days = 9;
  save_app_settings(file(), first);
  // A folder where the temporary file must go makes the write fail.
  fs::create_directories(fs::path(file().string() + ".tmp") / "x");
  AppSettings second;
  second.records_keep_days = 11;
  EXPECT_THROW(save_app_settings(file(), second), zendri::common::DurableFileError);
  EXPECT_EQ(load_app_settings(file()).records_keep_days, 9);
}

}  // namespace
