// A programmable desktop for tests and benchmarks: windows with a stacking order
// (windows kept above the others first), client rectangles, minimised states and
// owners. Raising and restoring change it as a window manager would and are
// logged into the FakeInput's record ("raise 0x2A", "restore 0x2A").
#pragma once

#include <mutex>
#include <vector>

#include "app/platform/window_system.hpp"

namespace zendri::platform {

class FakeInput;

class FakeWindows : public WindowSystem {
 public:
  explicit FakeWindows(FakeInput* log = nullptr);

  // --- control -------------------------------------------------------------
  // Opens a window on top of its layer; `info.handle` 0 takes the next free one.
  WindowHandle open(WindowInfo info, bool above_others = false);
  void close(WindowHandle window);
  void move(WindowHandle window, int32_t x, int32_t y);
  void set_minimized(WindowHandle window, bool minimized);
  // Its program hides the window (true) or shows it again (false).
  void set_withdrawn(WindowHandle window, bool withdrawn);
  void set_title(WindowHandle window, std::string title);
  // Puts the window on top of its layer without a log line (the user clicked it).
  void bring_to_top(WindowHandle window);
  void set_screens(std::vector<ScreenRect> screens);
  // Raise requests are accepted but change nothing (a foreground lock).
  void set_raise_ignored(bool ignored);

  // --- inspection ----------------------------------------------------------
  // Front first.
  std::vector<WindowHandle> stacking() const;

  // --- WindowSystem ----------------------------------------------------------
  WindowHandle window_at(ScreenPoint p) override;
  std::optional<WindowInfo> window_info(WindowHandle window) override;
  std::vector<WindowHandle> find_windows(const std::string& program, const std::string& window_class) override;
  bool restore_window(WindowHandle window) override;
  bool raise_window(WindowHandle window) override;
  WindowHandle focused_window() override;
  std::vector<ScreenRect> screens() override;

 private:
  struct Entry {
    WindowInfo info;
    bool above = false;
  };
  Entry* find_locked(WindowHandle window);
  void to_top_locked(WindowHandle window);
  void log(const char* what, WindowHandle window);

  mutable std::mutex mutex_;
  FakeInput* log_;
  std::vector<Entry> windows_;  // front first
  std::vector<ScreenRect> screens_{ScreenRect{0, 0, 1920, 1080}};
  WindowHandle focused_ = 0;
  WindowHandle next_ = 0x1000;
  bool raise_ignored_ = false;
};

}  // namespace zendri::platform
