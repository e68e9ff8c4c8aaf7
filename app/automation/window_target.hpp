// Finding a bound position on the screen: the window of the binding (same class and
// program, and the same title where the program cannot be told; among several the
// one with the same title, else the frontmost; never one its program hid),
// restored and brought to the front, and the point at its current client origin
// plus the offset, checked to show that window (or one of its popups) and to lie
// on a screen. One attempt; the engine repeats it while it waits for the window.
#pragma once

#include <string>

#include "app/common/window_binding.hpp"
#include "app/automation/input_controller.hpp"
#include "app/platform/window_system.hpp"

namespace zendri::automation {

// The row fails with this error when a bound window stays missing or covered.
class WindowError : public InputError {
 public:
  using InputError::InputError;
};

struct WindowTarget {
  enum class State {
    Ready,      // act at `point`
    Missing,    // no such window, it stays minimised, or its program hid it
    Covered,    // another window shows at the point
    OffScreen,  // the point is outside every screen
  };
  State state = State::Missing;
  platform::ScreenPoint point{0, 0};
  platform::WindowHandle window = 0;  // the window found (also when not Ready)
};

// The bound window as it is now, without changing anything.
platform::WindowHandle find_bound_window(platform::WindowSystem& windows, const common::WindowBinding& binding,
                                         platform::WindowHandle preferred = 0);

// One attempt. `preferred` is the window found last time for the same binding: it
// is kept while it still matches, so that two equal windows do not alternate.
// With `bring_forward` a minimised window is restored and a window without the
// keyboard focus is raised.
WindowTarget locate_window_target(platform::WindowSystem& windows, const common::WindowBinding& binding,
                                  platform::WindowHandle preferred = 0, bool bring_forward = true);

// The message of a failed attempt, naming the window and what was to act there
// ("B열", "첫 시작 좌표").
std::string window_error_text(WindowTarget::State state, const common::WindowBinding& binding,
                              const std::string& where);

// Gives the keyboard focus to the top-level window at `p` unless it has it (what a
// click there is about to do), so that a screen check before the click sees the
// window as it looks with the focus. Nothing where windows are not known.
void focus_window_at(platform::InputBackend& backend, platform::ScreenPoint p);

// A captured title is kept up to this many characters (within the stored limit).
inline constexpr std::size_t MAX_BOUND_TITLE_CHARS = 250;

// The bound point of a capture: the top-level window under `p` and the offset from
// its client area; nothing when no window is there.
std::optional<common::WindowBinding> binding_at(platform::WindowSystem& windows, platform::ScreenPoint p);

}  // namespace zendri::automation
