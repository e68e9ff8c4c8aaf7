// Import of a ZIP package on arbitrary bytes: the archive reader, the profile.json
// limits and everything an import does with the member's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/profiles/repository.hpp"

using namespace zendri::profiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const ProfileStore imported = _import_profiles_from_bytes(bytes, true, "pkg");
    for (const auto& [name, record] : imported.items()) {
      if (!_validate_profile_data(record).first) std::abort();
    }
  } catch (const ProfileError&) {
  } catch (const ZipReadError&) {
  } catch (const JsonParseError&) {
  } catch (const Utf8DecodeError&) {
  }
  return 0;
}
