#include "app/automation/window_target.hpp"

#include <algorithm>

#include "app/common/utils.hpp"

namespace zendri::automation {

namespace {

// The window is still the one the binding names.
bool named_by(const std::optional<platform::WindowInfo>& info, const common::WindowBinding& binding) {
  return info && info->program == binding.program && info->window_class == binding.window_class &&
         info->title == binding.title;
}

}  // namespace

platform::WindowHandle find_bound_window(platform::WindowSystem& windows, const common::WindowBinding& binding,
                                         platform::WindowHandle preferred) {
  // The window found last time, while it still is what the binding names.
  if (preferred != 0 && named_by(windows.window_info(preferred), binding)) return preferred;
  const auto candidates = windows.find_windows(binding.program, binding.window_class);
  if (candidates.empty()) return 0;
  if (candidates.size() == 1) return candidates.front();
  // Several: the one named as at capture time, else the frontmost.
  for (platform::WindowHandle w : candidates) {
    const auto info = windows.window_info(w);
    if (info && info->title == binding.title) return w;
  }
  return candidates.front();
}

WindowTarget locate_window_target(platform::WindowSystem& windows, const common::WindowBinding& binding,
                                  platform::WindowHandle preferred, bool bring_forward) {
  WindowTarget target;
  std::optional<platform::WindowInfo> info;
  // The window found last time, while it still is what the binding names (its
  // facts read once for both questions).
  if (preferred != 0) {
    info = windows.window_info(preferred);
    if (named_by(info, binding)) target.window = preferred;
  }
  if (target.window == 0) {
    target.window = find_bound_window(windows, binding);  // the last one no longer matches
    if (target.window == 0) return target;
    info = windows.window_info(target.window);
  }
  if (!info) return target;
  if (bring_forward) {
    if (info->minimized) {
      windows.restore_window(target.window);
      windows.raise_window(target.window);
      info = windows.window_info(target.window);
      if (!info) return target;
    } else if (windows.focused_window() != target.window) {
      windows.raise_window(target.window);
      info = windows.window_info(target.window);
      if (!info) return target;
    }
  }
  if (info->minimized) return target;  // Missing until it shows again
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
