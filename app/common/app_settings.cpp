#include "app/common/app_settings.hpp"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/common/durable_file.hpp"
#include "app/common/paths.hpp"

namespace zendri::common {

namespace {

constexpr std::uintmax_t SETTINGS_FILE_LIMIT = 64 * 1024;

template <typename T>
void read_member(const nlohmann::json& doc, const char* name, T& value, T low, T high) {
  auto it = doc.find(name);
  if (it == doc.end()) return;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) value = it->get<bool>();
  } else {
    if (!it->is_number_integer()) return;
    const auto number = it->get<std::int64_t>();
    if (number >= static_cast<std::int64_t>(low) && number <= static_cast<std::int64_t>(high)) {
      value = static_cast<T>(number);
    }
  }
}

}  // namespace

AppSettings load_app_settings(const std::filesystem::path& file, std::string* error) {
  AppSettings settings;
  if (error) error->clear();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return settings;
  std::string text;
  try {
    text = read_file_limited(file, SETTINGS_FILE_LIMIT);
  } catch (const std::exception&) {
    if (error) *error = "설정 파일을 읽지 못했습니다. 기본 설정을 씁니다.";
    return settings;
  }
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = "설정 파일이 손상되어 기본 설정을 씁니다.";
    return settings;
  }
  read_member<std::uint8_t>(doc, "capture_key", settings.capture_key, 0, 255);
  read_member<std::uint8_t>(doc, "pause_key", settings.pause_key, 0, 255);
  read_member<bool>(doc, "log_values_in_full", settings.log_values_in_full, false, true);
  read_member<int>(doc, "records_keep_days", settings.records_keep_days, RECORDS_KEEP_DAYS_MIN,
                   RECORDS_KEEP_DAYS_MAX);
  read_member<int>(doc, "records_budget_mb", settings.records_budget_mb, RECORDS_BUDGET_MB_MIN,
                   RECORDS_BUDGET_MB_MAX);
  return settings;
}

void save_app_settings(const std::filesystem::path& file, const AppSettings& settings) {
  nlohmann::json doc = {
      {"capture_key", settings.capture_key},
      {"pause_key", settings.pause_key},
      {"log_values_in_full", settings.log_values_in_full},
      {"records_keep_days",
       std::clamp(settings.records_keep_days, RECORDS_KEEP_DAYS_MIN, RECORDS_KEEP_DAYS_MAX)},
      {"records_budget_mb",
       std::clamp(settings.records_budget_mb, RECORDS_BUDGET_MB_MIN, RECORDS_BUDGET_MB_MAX)},
  };
  replace_file_durably(file, doc.dump(2) + "\n");
}

std::filesystem::path app_settings_path() {
  return app_data_dir() / path_from_utf8(APP_SETTINGS_FILE_NAME);
}

}  // namespace zendri::common
