// Coordinate text on arbitrary input: whatever parses comes back the same through
// both written forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/common/utils.hpp"

using namespace zendri::common;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto pair = parse_coordinate_pair(text);
  if (!pair) return 0;
  if (parse_coordinate_pair(format_coordinate_stored(pair->first, pair->second)) != pair) std::abort();
  if (parse_coordinate_pair(format_coordinate_display(pair->first, pair->second)) != pair) std::abort();
  return 0;
}
