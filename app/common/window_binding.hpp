// A position bound to a window: the top-level window under the point when it was
// captured (its program, class and title) and the point's offset from that
// window's client area. A run finds the window again and acts at its current
// client origin plus the offset, wherever the window has moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zendri::common {

struct WindowBinding {
  std::string program;       // executable file name, e.g. "notepad.exe"; "" when unknown
  std::string window_class;  // window class (X11: WM_CLASS class part)
  std::string title;         // the title at capture time; chooses among windows of one program
  int32_t offset_x = 0;      // from the client area's top-left corner, in pixels
  int32_t offset_y = 0;

  bool operator==(const WindowBinding&) const = default;
};

// How long a run waits by default for a bound window that is missing or covered.
inline constexpr double DEFAULT_WINDOW_WAIT_SECONDS = 5.0;
inline constexpr double MAX_WINDOW_WAIT_SECONDS = 600.0;
// Limits of a stored binding.
inline constexpr std::size_t MAX_WINDOW_TEXT_BYTES = 1024;
inline constexpr int32_t MAX_WINDOW_OFFSET = 100000;

// How messages and tooltips name the window: "제목 (program)" or the class when the
// title is empty.
std::string window_binding_name(const WindowBinding& binding);

}  // namespace zendri::common
