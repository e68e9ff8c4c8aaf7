// The profile store file, export files and imports.
//
// All profiles of a user live in one JSON object that maps profile name to profile
// record, in the store file. Records are generic JSON objects: members this program
// does not use are carried through reading and writing unchanged. A single profile
// can be exported, and profiles can be imported from an export file, a bare record,
// a copy of a store file or an older ZIP package holding "profile.json".
//
// Every operation reads or writes whole files and keeps nothing between calls.
// Failures meant for the user are ProfileError with the Korean message; invalid JSON
// is JsonParseError, text that is not UTF-8 is Utf8DecodeError, a broken ZIP archive
// is ZipReadError, and file-system failures are std::filesystem::filesystem_error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/profiles/validator.hpp"

namespace zendri::profiles {

// Name -> record, in file order (an ordered JSON object).
using ProfileStore = Json;

class JsonParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Utf8DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZipReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr uintmax_t MAX_JSON_IMPORT_BYTES = 10485760;   // 10 MiB, a JSON import file
inline constexpr uintmax_t MAX_ZIP_IMPORT_BYTES = 52428800;    // 50 MiB, a ZIP import file
inline constexpr uintmax_t MAX_PROFILE_JSON_BYTES = 5242880;   // 5 MiB, profile.json inside a ZIP
// Nesting deeper than this is refused as invalid JSON (records nest four levels).
inline constexpr size_t MAX_JSON_NESTING = 512;

inline constexpr std::string_view STORE_FILE_NAME = "event_profiles.json";
inline constexpr std::string_view EXPORT_FORMAT = "zendri_profile_export";
inline constexpr int EXPORT_VERSION = 2;

// Reading, writing and editing the store.
ProfileStore load_profiles(const std::filesystem::path& store_path);
// A store file that exists but could not be read as a JSON object is moved aside
// (next to it, "event_profiles.json.unreadable-{time}") before it is replaced; its
// new path is put into `kept_aside` when one is given.
bool save_profiles(const std::filesystem::path& store_path, const ProfileStore& profiles,
                   std::filesystem::path* kept_aside = nullptr);
bool delete_profile(const std::filesystem::path& store_path, std::string_view profile_name);

// Export and import.
void export_profile_to_file(const ProfileStore& profiles, std::string_view profile_name,
                            const std::filesystem::path& destination);
ProfileStore import_profiles_from_file(const std::filesystem::path& path);

// Helpers of the commands.
Json _normalize_profile_data(const Json& record);
std::string _sanitize_profile_filename(std::string_view profile_name);
bool _looks_like_profile_data(const Json& value);
ProfileStore _extract_import_profiles(const Json& document, std::string_view fallback_name);
std::string _make_unique_profile_name(std::string_view profile_name, const ProfileStore& existing);
void _validate_import_file_size(const std::filesystem::path& path);

// The pieces under the operations above, open to tests and fuzzing.
void _normalize_profile_data_in_place(Json& record);
// Strict UTF-8 check, then JSON parse; a leading byte-order mark is invalid JSON.
Json _parse_json_text(std::string_view text);
// The JSON text as written to the store and export files.
std::string _dump_json_text(const Json& value);
// Imports from file contents: a ZIP archive's "profile.json" when `is_zip`.
ProfileStore _import_profiles_from_bytes(std::string_view data, bool is_zip, std::string_view fallback_name);
// The text of the root member "profile.json" of a ZIP archive held in memory.
std::string _read_zip_profile_json(std::string_view archive);

}  // namespace zendri::profiles
