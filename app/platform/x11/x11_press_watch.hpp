// Every press of a key or mouse button on the display, however short: one thread
// of its own reads the XInput 2 raw events of the root window (no grab, so every
// program still gets its input) and counts the presses per key code and button.
// A reader compares the counts with those it saw last to know whether a key was
// pressed since; the physical state (XQueryKeymap) cannot tell a tap between two
// samples.
#pragma once

#include <cstdint>

namespace zendri::platform {

// Presses counted since the watch started: key codes 8-255, buttons 1-3. The
// watch starts at the first call (from any thread); nothing when the server has
// no XInput 2, and the callers then sample the state as before.
struct PressCounts {
  bool available = false;
  uint32_t count = 0;
};
PressCounts x11_key_presses(unsigned keycode);
PressCounts x11_button_presses(unsigned button);

}  // namespace zendri::platform
