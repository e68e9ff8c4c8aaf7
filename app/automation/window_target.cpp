#include "app/automation/window_target.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/common/utils.hpp"

namespace zendri::automation {

namespace {

enum class Program { Same, Unknown, Different };

// A program that runs scripts, named without its script ("pythonw.exe",
// "python3.11"): every script it runs has that name, so the name does not tell
// one program from another.
bool bare_interpreter(const std::string& program) {
  if (program.find(' ') != std::string::npos) return false;  // "python3.11 form.py" names its script
  std::string name;
  for (char c : program) name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  static const char* const prefixes[] = {"pythonw", "python", "pypy", "perl", "ruby", "wish", "tclsh", "node",
                                         "lua", "php", "javaw", "java", "gjs", "mono", "bash", "dash", "sh",
                                         "wscript", "cscript", "powershell", "pwsh", "autohotkey"};
  for (const char* prefix : prefixes) {
    const std::size_t n = std::strlen(prefix);
    if (name.compare(0, n, prefix) != 0) continue;
    const auto rest = name.begin() + static_cast<std::ptrdiff_t>(n);
    if (std::all_of(rest, name.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'w'; })) {
      return true;
    }
  }
  return false;
}

// Whether the window's program is the bound one. A side that could not tell its
// program, a binding that names only the interpreter of a script ("python3"
// against "python3 form.py"), or an interpreter without its script on both sides
// ("pythonw.exe": Windows does not tell the script) leaves the program unknown.
Program same_program(const std::string& bound, const std::string& actual) {
  if (bound.empty() || actual.empty()) return Program::Unknown;
  if (bound == actual) return bare_interpreter(bound) ? Program::Unknown : Program::Same;
  if (actual.size() > bound.size() && actual.compare(0, bound.size(), bound) == 0 && actual[bound.size()] == ' ') {
    return Program::Unknown;
  }
  return Program::Different;
}

// The window may be the bound one: shown or minimised (not hidden by its program),
// of the bound class and program; where the program cannot be told, with the bound
// title as well. `exact`: the title must match in any case.
bool may_be(const std::optional<platform::WindowInfo>& info, const common::WindowBinding& binding, bool exact) {
  if (!info || info->withdrawn || info->window_class != binding.window_class) return false;
  const Program program = same_program(binding.program, info->program);
  if (program == Program::Different) return false;
  return info->title == binding.title || (!exact && program == Program::Same);
}

}  // namespace

platform::WindowHandle find_bound_window(platform::WindowSystem& windows, const common::WindowBinding& binding,
                                         platform::WindowHandle preferred) {
  // The window found last time, while it still is what the binding names.
  if (preferred != 0 && may_be(windows.window_info(preferred), binding, true)) return preferred;
  // The frontmost with the bound title, else the frontmost of the same program.
  platform::WindowHandle renamed = 0;
  for (platform::WindowHandle w : windows.find_windows(binding.program, binding.window_class)) {
    const auto info = windows.window_info(w);
    if (may_be(info, binding, true)) return w;
    if (renamed == 0 && may_be(info, binding, false)) renamed = w;
  }
  return renamed;
}

WindowTarget locate_window_target(platform::WindowSystem& windows, const common::WindowBinding& binding,
                                  platform::WindowHandle preferred, bool bring_forward) {
  WindowTarget target;
  std::optional<platform::WindowInfo> info;
  // The window found last time, while it still is what the binding names (its
  // facts read once for both questions).
  if (preferred != 0) {
    info = windows.window_info(preferred);
    if (may_be(info, binding, true)) target.window = preferred;
  }
  if (target.window == 0) {
    target.window = find_bound_window(windows, binding);  // the last one no longer matches
    if (target.window == 0) return target;
    info = windows.window_info(target.window);
  }
  if (!info || info->withdrawn) return target;  // Missing: a window its program hid is left alone
  if (bring_forward) {
    if (info->minimized) {
      windows.restore_window(target.window);
      windows.raise_window(target.window);
      info = windows.window_info(target.window);
      if (!info || info->withdrawn) return target;
    } else if (windows.focused_window() != target.window) {
      windows.raise_window(target.window);
      info = windows.window_info(target.window);
      if (!info) return target;
    }
  }
  if (info->minimized || info->withdrawn) return target;  // Missing until it shows again
  target.point = {info->client.x + binding.offset_x, info->client.y + binding.offset_y};
  const auto screens = windows.screens();
  if (!screens.empty() &&
      std::none_of(screens.begin(), screens.end(), [&](const platform::ScreenRect& s) { return s.contains(target.point); })) {
    target.state = WindowTarget::State::OffScreen;
    return target;
  }
  target.state =
      windows.shows_at(target.point, target.window) ? WindowTarget::State::Ready : WindowTarget::State::Covered;
  return target;
}

std::string window_error_text(WindowTarget::State state, const common::WindowBinding& binding,
                              const std::string& where) {
  const std::string name = common::window_binding_name(binding) + " (" + where + ")";
  switch (state) {
    case WindowTarget::State::Covered: return "대상 창이 가려져 있습니다: " + name;
    case WindowTarget::State::OffScreen: return "대상 위치가 화면 밖에 있습니다: " + name;
    case WindowTarget::State::Missing:
    case WindowTarget::State::Ready: break;
  }
  return "대상 창을 찾을 수 없습니다: " + name;
}

void focus_window_at(platform::InputBackend& backend, platform::ScreenPoint p) {
  platform::WindowSystem* windows = backend.windows();
  if (windows == nullptr) return;
  const platform::WindowHandle at = windows->window_at(p);
  if (at != 0 && backend.focused_window() != at) backend.focus_window(at);
}

std::optional<common::WindowBinding> binding_at(platform::WindowSystem& windows, platform::ScreenPoint p) {
  platform::WindowHandle w = windows.window_at(p);
  auto info = windows.window_info(w);
  if (!info || info->window_class.empty()) return std::nullopt;  // nothing to find it by again
  // A popup (menu, dialog) binds to itself: it has its own program and class.
  common::WindowBinding binding;
  binding.program = info->program;
  binding.window_class = info->window_class;
  binding.title = common::utf8_prefix(info->title, MAX_BOUND_TITLE_CHARS);
  binding.offset_x = p.first - info->client.x;
  binding.offset_y = p.second - info->client.y;
  return binding;
}

}  // namespace zendri::automation
