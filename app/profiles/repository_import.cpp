// Importing profiles: export files, bare records, copies of a store file and older
// ZIP packages holding "profile.json"; every record is normalised and checked
// before it is taken.
#include <zip.h>

#include <array>
#include <memory>
#include <vector>

#include "app/common/utils.hpp"
#include "app/profiles/repository_files.hpp"

namespace zendri::profiles {

namespace fs = std::filesystem;

namespace {

using namespace repo_detail;

constexpr std::array<std::string_view, 16> kProfileKeys = {
    "max_rows",        "max_cols", "coordinates", "events",     "delays",        "repeat_modes",
    "repeat_counts",   "increment_modes", "modes", "headers",   "sheet_data",    "alignments",
    "column_widths",   "row_heights",     "start_coordinate",   "start_event"};

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

bool _looks_like_profile_data(const Json& value) {
  if (!value.is_object()) return false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    for (auto key : kProfileKeys) {
      if (it.key() == key) return true;
    }
  }
  return false;
}

ProfileStore _extract_import_profiles(const Json& document, std::string_view fallback_name) {
  ProfileStore result = Json::object();
  if (!document.is_object()) return result;
  std::vector<std::pair<std::string_view, const Json*>> candidates;
  const auto profiles = document.find("profiles");
  if (profiles != document.end() && profiles->is_object()) {
    for (auto it = profiles->begin(); it != profiles->end(); ++it) candidates.emplace_back(it.key(), &it.value());
  } else if (_looks_like_profile_data(document)) {
    candidates.emplace_back(fallback_name, &document);
  } else {
    for (auto it = document.begin(); it != document.end(); ++it) candidates.emplace_back(it.key(), &it.value());
  }
  for (const auto& [key, value] : candidates) {
    const std::string name(common::trim_whitespace(key));
    if (name.empty() || !_looks_like_profile_data(*value)) continue;
    Json record = _normalize_profile_data(*value);
    auto [ok, message] = _validate_profile_data(record);
    if (!ok) throw ProfileError("프로파일 '" + name + "' 검증 실패: " + message);
    result[name] = std::move(record);
  }
  return result;
}

std::string _make_unique_profile_name(std::string_view profile_name, const ProfileStore& existing) {
  std::string name(profile_name);
  if (!existing.contains(name)) return name;
  for (uint64_t index = 2;; ++index) {
    std::string candidate = name + " (" + std::to_string(index) + ")";
    if (!existing.contains(candidate)) return candidate;
  }
}

void _validate_import_file_size(const fs::path& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) throw ProfileError("파일을 확인할 수 없습니다: " + ec.message() + ": '" + path_text(path) + "'");
  const uintmax_t limit = ends_with_zip(path) ? MAX_ZIP_IMPORT_BYTES : MAX_JSON_IMPORT_BYTES;
  if (size > limit) throw ProfileError("가져오기 파일이 너무 큽니다.");
}

std::string _read_zip_profile_json(std::string_view archive) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (!source) {
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ZipReadError(message);
  }
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!zip) {
    zip_source_free(source);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ZipReadError(message);
  }
  zip_error_fini(&error);

  // Only the member at the archive's root, named exactly so.
  const zip_int64_t index = zip_name_locate(zip.get(), "profile.json", ZIP_FL_ENC_RAW);
  if (index < 0) throw ProfileError("ZIP 패키지에 profile.json 파일이 없습니다.");
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    throw ZipReadError(zip_strerror(zip.get()));
  }
  if (stat.size > MAX_PROFILE_JSON_BYTES) throw ProfileError("profile.json 파일이 너무 큽니다.");

  std::unique_ptr<zip_file_t, ZipFileCloser> member(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0));
  if (!member) throw ZipReadError(zip_strerror(zip.get()));
  const auto declared = static_cast<size_t>(stat.size);
  std::string text(declared, '\0');
  size_t done = 0;
  while (done < declared) {
    const zip_int64_t got = zip_fread(member.get(), text.data() + done, declared - done);
    if (got < 0) throw ZipReadError(zip_file_strerror(member.get()));
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  if (done != declared) throw ZipReadError("profile.json의 실제 크기가 선언된 크기와 다릅니다.");
  // Reading on to the end lets the reader check the checksum; one byte more than
  // declared is a broken member, and nothing beyond it is produced.
  char extra = 0;
  const zip_int64_t more = zip_fread(member.get(), &extra, 1);
  if (more < 0) throw ZipReadError(zip_file_strerror(member.get()));
  if (more > 0) throw ZipReadError("profile.json의 실제 크기가 선언된 크기와 다릅니다.");
  return text;
}

ProfileStore _import_profiles_from_bytes(std::string_view data, bool is_zip, std::string_view fallback_name) {
  if (is_zip) {
    const std::string text = _read_zip_profile_json(data);
    return _extract_import_profiles(_parse_json_text(text), fallback_name);
  }
  return _extract_import_profiles(_parse_json_text(data), fallback_name);
}

ProfileStore import_profiles_from_file(const fs::path& path) {
  _validate_import_file_size(path);
  const bool is_zip = ends_with_zip(path);
  const std::string data = read_file(path, is_zip ? MAX_ZIP_IMPORT_BYTES : MAX_JSON_IMPORT_BYTES);
  return _import_profiles_from_bytes(data, is_zip, path_text(path.stem()));
}

}  // namespace zendri::profiles
