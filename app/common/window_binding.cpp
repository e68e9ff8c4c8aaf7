#include "app/common/window_binding.hpp"

namespace zendri::common {

std::string window_binding_name(const WindowBinding& binding) {
  const std::string& shown = binding.title.empty() ? binding.window_class : binding.title;
  const std::string& program = binding.program.empty() ? binding.window_class : binding.program;
  std::string name;
  name.reserve(shown.size() + program.size() + 4);
  name.append(shown.empty() ? std::string_view("?") : std::string_view(shown));
  if (!program.empty() && program != shown) {
    name.append(" (");
    name.append(program);
    name.append(")");
  }
  return name;
}

}  // namespace zendri::common
