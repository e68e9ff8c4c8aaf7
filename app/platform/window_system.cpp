#include "app/platform/window_system.hpp"

namespace zendri::platform {

bool WindowSystem::belongs_to(WindowHandle at, WindowHandle window) {
  if (at == 0 || window == 0) return false;
  // Owner chains are short; the bound keeps a cycle from looping.
  for (int depth = 0; depth < 8 && at != 0; ++depth) {
    if (at == window) return true;
    const auto info = window_info(at);
    if (!info) return false;
    at = info->owner;
  }
  return false;
}

}  // namespace zendri::platform
