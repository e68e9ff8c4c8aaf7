// What the automation needs from the platform's input system: the pointer, the
// mouse buttons, the keyboard, and the physical state of a few keys. The codes are
// the Windows ones (virtual-key codes, mouse_event and keybd_event flags) on every
// platform, so the input sequences read the same everywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace zendri::platform {

// mouse_event flags. (Named apart from the <windows.h> macros on purpose.)
inline constexpr uint32_t MOUSE_LEFTDOWN = 0x0002;
inline constexpr uint32_t MOUSE_LEFTUP = 0x0004;
inline constexpr uint32_t MOUSE_RIGHTDOWN = 0x0008;
inline constexpr uint32_t MOUSE_RIGHTUP = 0x0010;
inline constexpr uint32_t MOUSE_MIDDLEDOWN = 0x0020;
inline constexpr uint32_t MOUSE_MIDDLEUP = 0x0040;

// keybd_event flags.
inline constexpr uint32_t KEY_EXTENDED = 0x0001;
inline constexpr uint32_t KEY_UP = 0x0002;

// Virtual-key codes used by the automation.
namespace vk {
inline constexpr uint8_t LBUTTON = 0x01;
inline constexpr uint8_t RBUTTON = 0x02;
inline constexpr uint8_t BACK = 0x08;
inline constexpr uint8_t TAB = 0x09;
inline constexpr uint8_t RETURN = 0x0D;
inline constexpr uint8_t SHIFT = 0x10;
inline constexpr uint8_t CONTROL = 0x11;
inline constexpr uint8_t PAUSE = 0x13;
inline constexpr uint8_t ESCAPE = 0x1B;
inline constexpr uint8_t SPACE = 0x20;
inline constexpr uint8_t PRIOR = 0x21;
inline constexpr uint8_t NEXT = 0x22;
inline constexpr uint8_t END = 0x23;
inline constexpr uint8_t HOME = 0x24;
inline constexpr uint8_t LEFT = 0x25;
inline constexpr uint8_t UP = 0x26;
inline constexpr uint8_t RIGHT = 0x27;
inline constexpr uint8_t DOWN = 0x28;
inline constexpr uint8_t INSERT = 0x2D;
inline constexpr uint8_t DEL = 0x2E;
inline constexpr uint8_t KEY_C = 0x43;
inline constexpr uint8_t KEY_V = 0x56;
inline constexpr uint8_t F1 = 0x70;  // F1 to F12: F1 + 0 ... F1 + 11
inline constexpr uint8_t F12 = 0x7B;
inline constexpr uint8_t SCROLL = 0x91;  // Scroll Lock
inline constexpr uint8_t GRAVE = 0xC0;   // VK_OEM_3: the key left of 1 (` ~) on US and Korean layouts
}  // namespace vk

// The high-order bit of get_async_key_state: the key is down right now.
inline constexpr uint16_t KEY_STATE_DOWN = 0x8000;
// The low-order bit: the key or button was pressed since this thread's previous
// call for it (a tap between two calls, however short); a thread's first call for
// a key never has it. Set where the platform can tell (X11: XInput 2 raw events;
// Win32: the system's own bit), for vk::PAUSE at least, whose press and release a
// keyboard sends at the same moment.
inline constexpr uint16_t KEY_STATE_PRESSED_SINCE = 0x0001;

using ScreenPoint = std::pair<int32_t, int32_t>;
// A top-level window of the desktop: the X11 window id of the client window, the
// HWND on Windows. 0 is no window.
using WindowHandle = uint64_t;

class WindowSystem;

// One implementation per platform. Every call may come from any thread (the
// worker performs a run while the main thread may release held input); an
// implementation keeps whatever per-thread state it needs. Input calls return
// only once the event has been handed to the system.
class InputBackend {
 public:
  virtual ~InputBackend() = default;

  // Moves the pointer to (x, y) on the virtual screen. False when the platform
  // call failed; positions are not checked against the screen size.
  virtual bool set_cursor_pos(int32_t x, int32_t y) = 0;
  // The pointer position, or nothing when the platform cannot tell.
  virtual std::optional<ScreenPoint> get_cursor_pos() = 0;
  // mouse_event with the given button flags, no movement, no wheel data: the
  // buttons act where the pointer is.
  virtual void mouse_event(uint32_t flags) = 0;
  // keybd_event for a virtual key, scan code 0, with KEY_EXTENDED / KEY_UP flags.
  // A key the platform cannot produce is ignored.
  virtual void keybd_event(uint8_t virtual_key, uint32_t flags) = 0;
  // GetAsyncKeyState: KEY_STATE_DOWN is set while the key or button is physically
  // down, system-wide; KEY_STATE_PRESSED_SINCE as above. Supported for
  // vk::ESCAPE, vk::LBUTTON, vk::RBUTTON and every key the settings offer as the
  // capture or pause key (automation/app_keys.hpp) at least. May throw
  // std::runtime_error when the platform cannot be asked.
  virtual uint16_t get_async_key_state(uint8_t virtual_key) = 0;

  // The top-level window that has the keyboard focus now, or 0 when none has it
  // or the platform cannot tell. Never throws.
  virtual WindowHandle focused_window() = 0;
  // Gives the keyboard focus to a top-level window (bringing it to the front).
  // False when the request could not be made; the change may take effect a
  // moment later (ask focused_window). Never throws.
  virtual bool focus_window(WindowHandle window) = 0;

  // Takes a key for this program alone (grab true) or gives it back (false): while
  // taken no other program receives it, and get_async_key_state reports its
  // presses (KEY_STATE_PRESSED_SINCE) from the thread that took it. False when the
  // key could not be taken. Call from one thread.
  virtual bool grab_key(uint8_t virtual_key, bool grab) {
    (void)virtual_key;
    (void)grab;
    return false;
  }

  // The platform's windows (app/platform/window_system.hpp), owned by the backend;
  // nullptr where they are not known (positions then stay plain screen positions).
  virtual WindowSystem* windows() { return nullptr; }
};

// The real backend of the platform this program was built for (X11 or Win32),
// or nullptr in a build without one.
std::unique_ptr<InputBackend> make_default_backend();

}  // namespace zendri::platform
