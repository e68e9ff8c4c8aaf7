// What the automation needs to know about the desktop's windows: the top-level
// window at a point, who it is (program, class, title), where its client area is,
// whether it is minimised, and bringing it back to the front. One implementation
// per platform (X11 through the window manager's standard hints, or the bare
// window tree without one; Win32), and a programmable one in the recording fake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/input_backend.hpp"

namespace zendri::platform {

struct ScreenRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool contains(ScreenPoint p) const {
    return p.first >= x && p.second >= y && p.first - x < width && p.second - y < height;
  }
  bool operator==(const ScreenRect&) const = default;
};

struct WindowInfo {
  WindowHandle handle = 0;
  std::string program;       // executable file name ("" when the platform cannot tell)
  std::string window_class;
  std::string title;
  ScreenRect client;         // client area in screen pixels
  bool minimized = false;    // the user or the system minimised it: restoring brings it back
  bool withdrawn = false;    // its program hid it (neither shown nor minimised): not to be shown again
  WindowHandle owner = 0;    // the window this one is a popup or dialog of, 0 for none
  // The whole window as it lies on the screen, its borders and title bar included
  // (Win32: the frame the system draws; X11: the window manager's frame extents);
  // the client area where the platform cannot tell.
  ScreenRect frame{};
};

// Every call may come from any thread; an implementation keeps its own per-thread
// state. No call throws.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // The top-level window that is visible at `p` (the frontmost), 0 for none.
  virtual WindowHandle window_at(ScreenPoint p) = 0;
  // Facts about a top-level window; nothing when it no longer exists.
  virtual std::optional<WindowInfo> window_info(WindowHandle window) = 0;
  // The top-level windows of a class whose program is `program` or cannot be told,
  // frontmost first, minimised and withdrawn ones possibly included (window_info
  // tells them). An empty `program` matches any program. The caller decides which
  // of them is the window it looks for.
  virtual std::vector<WindowHandle> find_windows(const std::string& program, const std::string& window_class) = 0;
  // Restores a minimised window (never shows a withdrawn one). False when the
  // request could not be made.
  virtual bool restore_window(WindowHandle window) = 0;
  // Brings the window to the front with the keyboard focus (the platform's
  // foreground rules allowing). The change may take effect a moment later.
  virtual bool raise_window(WindowHandle window) = 0;
  // The top-level window with the keyboard focus, 0 for none.
  virtual WindowHandle focused_window() = 0;
  // The screens' rectangles in virtual-screen pixels.
  virtual std::vector<ScreenRect> screens() = 0;

  // True when `at` is `window` itself or one of its popups (owned, at any depth).
  bool belongs_to(WindowHandle at, WindowHandle window);
  // True when the window visible at `p` is `window` or one of its popups. The
  // same answer as belongs_to(window_at(p), window); a platform may know it with
  // fewer questions to the window system.
  virtual bool shows_at(ScreenPoint p, WindowHandle window) { return belongs_to(window_at(p), window); }
};

}  // namespace zendri::platform
