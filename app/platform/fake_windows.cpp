#include "app/platform/fake_windows.hpp"

#include <algorithm>
#include <cstdio>

#include "app/platform/fake_input.hpp"

namespace zendri::platform {

FakeWindows::FakeWindows(FakeInput* log) : log_(log) {}

FakeWindows::Entry* FakeWindows::find_locked(WindowHandle window) {
  for (auto& e : windows_) {
    if (e.info.handle == window) return &e;
  }
  return nullptr;
}

void FakeWindows::to_top_locked(WindowHandle window) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Entry& e) { return e.info.handle == window; });
  if (it == windows_.end()) return;
  Entry entry = *it;
  windows_.erase(it);
  // Above the others of its layer, below every window of a higher layer.
  auto pos = std::find_if(windows_.begin(), windows_.end(), [&](const Entry& e) { return e.above == entry.above || !e.above; });
  windows_.insert(pos, entry);
}

void FakeWindows::log(const char* what, WindowHandle window) {
  if (log_ == nullptr) return;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s 0x%llX", what, static_cast<unsigned long long>(window));
  log_->record(buf);
}

WindowHandle FakeWindows::open(WindowInfo info, bool above_others) {
  std::lock_guard lock(mutex_);
  if (info.handle == 0) info.handle = next_++;
  if (info.frame.width <= 0 || info.frame.height <= 0) info.frame = info.client;  // no frame given: none
  const WindowHandle handle = info.handle;
  windows_.insert(windows_.begin(), Entry{std::move(info), above_others});
  to_top_locked(handle);
  return handle;
}

void FakeWindows::close(WindowHandle window) {
  std::lock_guard lock(mutex_);
  std::erase_if(windows_, [&](const Entry& e) { return e.info.handle == window; });
  if (focused_ == window) focused_ = 0;
}

void FakeWindows::move(WindowHandle window, int32_t x, int32_t y) {
  std::lock_guard lock(mutex_);
  if (Entry* e = find_locked(window)) {
    e->info.frame.x += x - e->info.client.x;
    e->info.frame.y += y - e->info.client.y;
    e->info.client.x = x;
    e->info.client.y = y;
  }
}

void FakeWindows::set_minimized(WindowHandle window, bool minimized) {
  std::lock_guard lock(mutex_);
  if (Entry* e = find_locked(window)) e->info.minimized = minimized;
  if (minimized && focused_ == window) focused_ = 0;
}

void FakeWindows::set_withdrawn(WindowHandle window, bool withdrawn) {
  std::lock_guard lock(mutex_);
  if (Entry* e = find_locked(window)) e->info.withdrawn = withdrawn;
  if (withdrawn && focused_ == window) focused_ = 0;
}

void FakeWindows::set_title(WindowHandle window, std::string title) {
  std::lock_guard lock(mutex_);
  if (Entry* e = find_locked(window)) e->info.title = std::move(title);
}

void FakeWindows::bring_to_top(WindowHandle window) {
  std::lock_guard lock(mutex_);
  to_top_locked(window);
}

void FakeWindows::set_screens(std::vector<ScreenRect> screens) {
  std::lock_guard lock(mutex_);
  screens_ = std::move(screens);
}

void FakeWindows::set_raise_ignored(bool ignored) {
  std::lock_guard lock(mutex_);
  raise_ignored_ = ignored;
}

std::vector<WindowHandle> FakeWindows::stacking() const {
  std::lock_guard lock(mutex_);
  std::vector<WindowHandle> out;
  for (const auto& e : windows_) out.push_back(e.info.handle);
  return out;
}

WindowHandle FakeWindows::window_at(ScreenPoint p) {
  std::lock_guard lock(mutex_);
  for (const auto& e : windows_) {
    if (!e.info.minimized && !e.info.withdrawn && e.info.client.contains(p)) return e.info.handle;
  }
  return 0;
}

std::optional<WindowInfo> FakeWindows::window_info(WindowHandle window) {
  std::lock_guard lock(mutex_);
  if (Entry* e = find_locked(window)) return e->info;
  return std::nullopt;
}

std::vector<WindowHandle> FakeWindows::find_windows(const std::string& program, const std::string& window_class) {
  std::lock_guard lock(mutex_);
  std::vector<WindowHandle> out;
  for (const auto& e : windows_) {
    const bool program_fits = program.empty() || e.info.program.empty() || e.info.program == program ||
                              e.info.program.rfind(program + " ", 0) == 0;
    if (program_fits && e.info.window_class == window_class) out.push_back(e.info.handle);
  }
  return out;
}

bool FakeWindows::restore_window(WindowHandle window) {
  log("restore", window);
  std::lock_guard lock(mutex_);
  Entry* e = find_locked(window);
  if (e == nullptr) return false;
  if (!raise_ignored_) e->info.minimized = false;
  return true;
}

bool FakeWindows::raise_window(WindowHandle window) {
  log("raise", window);
  std::lock_guard lock(mutex_);
  Entry* e = find_locked(window);
  if (e == nullptr) return false;
  if (raise_ignored_) return true;
  e->info.minimized = false;
  to_top_locked(window);
  focused_ = window;
  return true;
}

WindowHandle FakeWindows::focused_window() {
  std::lock_guard lock(mutex_);
  return focused_;
}

std::vector<ScreenRect> FakeWindows::screens() {
  std::lock_guard lock(mutex_);
  return screens_;
}

}  // namespace zendri::platform
