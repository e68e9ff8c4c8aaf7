// The pieces the profile store, its import and its export share: file reading,
// path texts, and the JSON text reader and writer (repository_json.cpp); files
// are written through common/durable_file. Not for use outside app/profiles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/profiles/repository.hpp"

namespace zendri::profiles::repo_detail {

std::filesystem::path path_from_text(const std::string& text);
std::string path_text(const std::filesystem::path& p);
bool ends_with_zip(const std::filesystem::path& p);
[[noreturn]] void throw_errno(const std::string& what, const std::filesystem::path& p, int err);

// The whole file; more than `limit` bytes raises the import size message.
std::string read_file(const std::filesystem::path& p, uintmax_t limit = UINTMAX_MAX);

// JSON text (repository_json.cpp). `padded`: the text has the reader's padding
// after it (has_padding).
Json parse_document(std::string_view text, bool padded);
bool has_padding(const std::string& text);
// Whether the text is a JSON object; throws on text that is not UTF-8 or not JSON.
bool reads_as_json_object(const std::string& text);

}  // namespace zendri::profiles::repo_detail
