// Import of a JSON document: extraction of the profiles plus validation of every
// record, on arbitrary text. Whatever is accepted must be admissible and must
// survive writing and reading back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/profiles/repository.hpp"

using namespace zendri::profiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ProfileStore imported;
  try {
    imported = _import_profiles_from_bytes(text, false, "fallback");
  } catch (const ProfileError&) {
    return 0;
  } catch (const JsonParseError&) {
    return 0;
  } catch (const Utf8DecodeError&) {
    return 0;
  }
  for (const auto& [name, record] : imported.items()) {
    if (name.empty() || !_validate_profile_data(record).first) std::abort();
  }
  const std::string written = _dump_json_text(imported);
  if (_parse_json_text(written) != imported) std::abort();
  // Validation of the raw document itself must never throw either.
  try {
    (void)_validate_profile_data(_parse_json_text(text));
  } catch (const JsonParseError&) {
  }
  return 0;
}
