// The profile store: one JSON object of every profile in event_profiles.json,
// written through a temporary file, fsync and one rename; a store that cannot be
// read is kept aside before it is replaced. Import and export live in
// repository_import.cpp and repository_export.cpp, the JSON text in
// repository_json.cpp.
#include "app/profiles/repository.hpp"

#include <simdjson.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

#include "app/common/constants.hpp"
#include "app/common/durable_file.hpp"
#include "app/common/local_time.hpp"
#include "app/common/log_values.hpp"
#include "app/common/logging_config.hpp"
#include "app/common/utils.hpp"
#include "app/profiles/repository_files.hpp"

namespace zendri::profiles {

namespace fs = std::filesystem;

namespace repo_detail {

fs::path path_from_text(const std::string& text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string path_text(const fs::path& p) {
  const auto u8 = p.u8string();
  return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

bool ends_with_zip(const fs::path& p) {
  const std::string s = path_text(p);
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tail == ".zip";
}

[[noreturn]] void throw_errno(const std::string& what, const fs::path& p, int err) {
  throw fs::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

// ---------------------------------------------------------------------------
// Files

// The whole file; more than `limit` bytes raises the import size message.
std::string read_file(const fs::path& p, uintmax_t limit) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw_errno("파일을 열 수 없습니다", p, errno ? errno : EIO);
  std::string data;
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  // Room for the padding the JSON reader wants after the text.
  if (!ec && size <= limit) data.reserve(static_cast<size_t>(size) + simdjson::SIMDJSON_PADDING);
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    // The size was checked before; a file that grew since is refused the same way.
    if (data.size() + got > limit) throw ProfileError("가져오기 파일이 너무 큽니다.");
    data.append(buf, got);
  }
  if (in.bad()) throw_errno("파일을 읽을 수 없습니다", p, EIO);
  return data;
}

}  // namespace repo_detail

namespace {

using namespace repo_detail;
// Console lines go through the safe console output, which never fails.
using common::_safe_print;

constexpr std::string_view kLegacyImageEvent = "이미지 클릭";

// True when a store file exists that load_profiles would read as no profiles
// although it may hold something: unreadable, not UTF-8, not JSON, or not an object.
bool store_needs_keeping(const fs::path& store) {
  std::error_code ec;
  const auto status = fs::status(store, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  try {
    return !reads_as_json_object(read_file(store));
  } catch (const std::exception&) {
    return true;
  }
}

// Moves an unreadable store aside under a name that is not taken; returns its path.
fs::path keep_aside(const fs::path& store) {
  const std::string base = path_text(store.filename()) + ".unreadable-" +
                           common::local_time_text(std::chrono::system_clock::now(), common::LOCAL_NAME_STAMP);
  fs::path aside = store.parent_path() / path_from_text(base);
  for (int i = 2; fs::exists(aside); ++i) aside = store.parent_path() / path_from_text(base + "-" + std::to_string(i));
  common::rename_file(store, aside);
  return aside;
}

// After a failed save: the message, and an unreadable store put back when it was
// moved aside and nothing took its place (best effort).
void failed_save(const char* what, const fs::path& store_path, const fs::path& aside) {
  _safe_print(std::string("프로파일 저장 실패: ") + what);
  std::error_code ignored;
  if (!aside.empty() && !fs::exists(store_path, ignored)) fs::rename(aside, store_path, ignored);
}

}  // namespace

void _normalize_profile_data_in_place(Json& record) {
  if (!record.is_object()) return;
  for (const char* key : {"images", "image_regions", "image_max_retries"}) record.erase(key);

  auto events = record.find("events");
  if (events == record.end()) {
    record["events"] = Json::object();
  } else if (events->is_object()) {
    for (auto& [key, value] : events->items()) {
      std::string name = common::normalize_event_value(value);
      if (name == kLegacyImageEvent || (!name.empty() && !common::is_catalogue_event(name))) name.clear();
      value = std::move(name);
    }
  }

  auto modes = record.find("modes");
  if (modes == record.end()) {
    record["modes"] = Json::object();
  } else if (modes->is_object()) {
    for (auto& [key, value] : modes->items()) {
      if (value.is_string() && value.get_ref<const std::string&>() == "image") value = "coord";
    }
  }

  auto start_event = record.find("start_event");
  if (start_event != record.end()) {
    std::string name = common::normalize_event_value(*start_event);
    if (name == kLegacyImageEvent) name.clear();
    *start_event = std::move(name);
  }
}

Json _normalize_profile_data(const Json& record) {
  Json copy = record;
  _normalize_profile_data_in_place(copy);
  return copy;
}

ProfileStore load_profiles(const fs::path& store_path) {
  std::error_code ec;
  if (!fs::exists(store_path, ec)) return Json::object();
  std::string text;
  Json document;
  try {
    text = read_file(store_path);
    document = parse_document(text, has_padding(text));
  } catch (const Utf8DecodeError&) {
    throw;  // the caller decides; this is not a file that merely failed to parse
  } catch (const std::exception& e) {
    _safe_print(std::string("프로파일 파일 로드 실패: ") + common::masked_parse_error(e.what()));
    return Json::object();
  }
  if (!document.is_object()) return Json::object();
  for (auto& [name, record] : document.items()) {
    if (record.is_object()) _normalize_profile_data_in_place(record);
  }
  return document;
}

bool save_profiles(const fs::path& store_path, const ProfileStore& profiles, fs::path* kept_aside) {
  const fs::path folder = store_path.parent_path();
  fs::path aside;
  try {
    if (!folder.empty()) fs::create_directories(folder);
    // Nothing the user had is destroyed: a store this program could not read is
    // kept beside the new one.
    const auto keep_unreadable = [&] {
      if (!store_needs_keeping(store_path)) return;
      aside = keep_aside(store_path);
      _safe_print("읽을 수 없는 프로파일 파일을 보관했습니다: " + path_text(aside));
    };
    common::replace_file_durably(store_path, _dump_json_text(profiles), keep_unreadable, 0666);
    if (kept_aside != nullptr) *kept_aside = aside;
    return true;
  } catch (const common::DurableFileError& e) {
    // Told as the store always has: the action, the reason, the full path.
    const fs::filesystem_error error = e;
    failed_save(error.what(), store_path, aside);
    throw error;
  } catch (const std::exception& e) {
    failed_save(e.what(), store_path, aside);
    throw;
  }
}

bool delete_profile(const fs::path& store_path, std::string_view profile_name) {
  ProfileStore profiles = load_profiles(store_path);
  const std::string name(profile_name);
  if (!profiles.contains(name)) return false;
  profiles.erase(name);
  save_profiles(store_path, profiles);
  return true;
}

}  // namespace zendri::profiles
