// The X11 input backend: XTest for the pointer, buttons and keys, XQueryKeymap and
// XQueryPointer for the physical state, XInput 2 raw events for every press in
// between (x11_press_watch). Every thread gets its own connection to
// the display, and every event is synchronised with the server before the call
// returns, so the event has really been sent.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <mutex>
#include <stdexcept>

#include "app/platform/clipboard.hpp"
#include "app/platform/input_backend.hpp"
#include "app/platform/x11/x11_display.hpp"
#include "app/platform/x11/x11_press_watch.hpp"

namespace zendri::platform {

namespace {

KeySym keysym_for(uint8_t virtual_key) {
  switch (virtual_key) {
    case vk::UP: return XK_Up;
    case vk::DOWN: return XK_Down;
    case vk::LEFT: return XK_Left;
    case vk::RIGHT: return XK_Right;
    case vk::TAB: return XK_Tab;
    case vk::RETURN: return XK_Return;
    case vk::SPACE: return XK_space;
    case vk::BACK: return XK_BackSpace;
    case vk::DEL: return XK_Delete;
    case vk::ESCAPE: return XK_Escape;
    case vk::HOME: return XK_Home;
    case vk::END: return XK_End;
    case vk::PRIOR: return XK_Prior;
    case vk::NEXT: return XK_Next;
    case vk::SHIFT: return XK_Shift_L;
    case vk::CONTROL: return XK_Control_L;
    case vk::KEY_C: return XK_c;
    case vk::KEY_V: return XK_v;
    case vk::PAUSE: return XK_Pause;
    case vk::SCROLL: return XK_Scroll_Lock;
    case vk::INSERT: return XK_Insert;
    case vk::GRAVE: return XK_grave;
    default:
      if (virtual_key >= vk::F1 && virtual_key <= vk::F12) return XK_F1 + (virtual_key - vk::F1);
      return NoSymbol;
  }
}

// Xlib's default reaction to a protocol error ends the process. The errors our
// requests can cause (a key another client has grabbed already) only cost the
// feature that asked, so they are ignored.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// One display connection per thread, closed when the thread ends (which also
// ends any key grab made on it).
class ThreadDisplay {
 public:
  ~ThreadDisplay() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Display* get() {
    if (display_ == nullptr && !tried_) {
      tried_ = true;
      static std::once_flag threads_once;
      std::call_once(threads_once, [] {
        XInitThreads();
        XSetErrorHandler(ignore_x_error);
      });
      display_ = XOpenDisplay(nullptr);
    }
    return display_;
  }
  // The pause key is grabbed on this connection the first time it is asked for, so
  // that a press reaches us whichever window has the focus, even when the keyboard
  // sends the release at the same moment as the press.
  bool pause_grabbed = false;
  // A key taken through grab_key (0: none).
  KeyCode grabbed_key = 0;
  // The press counts this thread saw last, per key code and button (0: not asked yet).
  std::array<uint32_t, 256> seen_keys{};
  std::array<bool, 256> asked_keys{};
  std::array<uint32_t, 4> seen_buttons{};
  std::array<bool, 4> asked_buttons{};

 private:
  Display* display_ = nullptr;
  bool tried_ = false;
};

ThreadDisplay& thread_connection() {
  thread_local ThreadDisplay td;
  return td;
}

Display* thread_display() { return thread_connection().get(); }

// Whether the count went up since this thread saw it last; the first look only
// notes it.
bool pressed_since(PressCounts counts, uint32_t& seen, bool& asked) {
  if (!counts.available) return false;
  const bool pressed = asked && counts.count != seen;
  seen = counts.count;
  asked = true;
  return pressed;
}

// Presses of the grabbed key waiting on the connection since the last call.
bool take_key_presses(Display* d, KeyCode code) {
  bool pressed = false;
  XEvent event;
  while (XCheckMaskEvent(d, KeyPressMask | KeyReleaseMask, &event)) {
    if (event.type == KeyPress && event.xkey.keycode == code) pressed = true;
  }
  return pressed;
}

}  // namespace

Display* x11_thread_display() { return thread_display(); }

// A window property holding one window id (type WINDOW), or 0.
Window window_property(Display* d, Window w, const char* name) {
  const Atom property = XInternAtom(d, name, False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  Window out = 0;
  if (XGetWindowProperty(d, w, property, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && items == 1 && data != nullptr) {
    out = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return out;
}

// A window manager that follows the desktop conventions (EWMH) is running: its
// check window names itself. Asked every time, since one may start or end.
bool has_window_manager(Display* d) {
  const Window check = window_property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK");
  return check != 0 && window_property(d, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

namespace {

class X11Input : public InputBackend {
 public:
  WindowSystem* windows() override { return windows_.get(); }

  bool set_cursor_pos(int32_t x, int32_t y) override {
    Display* d = thread_display();
    if (d == nullptr) return false;
    // Screen -1: the screen the pointer is on, in root coordinates.
    if (XTestFakeMotionEvent(d, -1, x, y, CurrentTime) == 0) return false;
    return XSync(d, False) != 0;
  }

  std::optional<ScreenPoint> get_cursor_pos() override {
    Display* d = thread_display();
    if (d == nullptr) return std::nullopt;
    Window root_return = 0, child = 0;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(d, DefaultRootWindow(d), &root_return, &child, &root_x, &root_y, &win_x, &win_y,
                       &mask)) {
      return std::nullopt;
    }
    return ScreenPoint{root_x, root_y};
  }

  void mouse_event(uint32_t flags) override {
    Display* d = thread_display();
    if (d == nullptr) return;
    struct Map {
      uint32_t flag;
      unsigned button;
      bool press;
    };
    static const Map maps[] = {{MOUSE_LEFTDOWN, 1, true},   {MOUSE_LEFTUP, 1, false},
                               {MOUSE_RIGHTDOWN, 3, true},  {MOUSE_RIGHTUP, 3, false},
                               {MOUSE_MIDDLEDOWN, 2, true}, {MOUSE_MIDDLEUP, 2, false}};
    bool sent = false;
    for (const auto& m : maps) {
      if (flags & m.flag) {
        XTestFakeButtonEvent(d, m.button, m.press ? True : False, CurrentTime);
        sent = true;
      }
    }
    if (sent) XSync(d, False);
  }

  void keybd_event(uint8_t virtual_key, uint32_t flags) override {
    Display* d = thread_display();
    if (d == nullptr) return;
    const KeySym sym = keysym_for(virtual_key);
    if (sym == NoSymbol) return;
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) return;
    // The extended flag has no meaning on X: the keysym already tells the key.
    XTestFakeKeyEvent(d, code, (flags & KEY_UP) ? False : True, CurrentTime);
    XSync(d, False);
  }

  uint16_t get_async_key_state(uint8_t virtual_key) override {
    Display* d = thread_display();
    if (d == nullptr) throw std::runtime_error("X 디스플레이에 연결할 수 없습니다.");
    if (virtual_key == vk::LBUTTON || virtual_key == vk::RBUTTON) {
      Window root_return = 0, child = 0;
      int rx = 0, ry = 0, wx = 0, wy = 0;
      unsigned int mask = 0;
      const unsigned button = virtual_key == vk::LBUTTON ? 1 : 3;
      ThreadDisplay& connection = thread_connection();
      uint16_t state = pressed_since(x11_button_presses(button), connection.seen_buttons[button],
                                     connection.asked_buttons[button])
                           ? KEY_STATE_PRESSED_SINCE
                           : 0;
      if (!XQueryPointer(d, DefaultRootWindow(d), &root_return, &child, &rx, &ry, &wx, &wy, &mask)) return state;
      const unsigned int want = virtual_key == vk::LBUTTON ? Button1Mask : Button3Mask;
      if (mask & want) state |= KEY_STATE_DOWN;
      return state;
    }
    const KeySym sym = keysym_for(virtual_key);
    if (sym == NoSymbol) return 0;
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) return 0;
    ThreadDisplay& connection = thread_connection();
    // The raw presses where the server has XInput 2; else the presses of a key
    // this connection grabbed. (The grab's events are taken either way, so that
    // they do not pile up.)
    const PressCounts raw = x11_key_presses(code);
    bool grabbed_press = false;
    if (connection.grabbed_key == code && virtual_key != vk::PAUSE) grabbed_press = take_key_presses(d, code);
    if (virtual_key == vk::PAUSE) {
      if (!connection.pause_grabbed) {
        connection.pause_grabbed = true;
        XGrabKey(d, code, AnyModifier, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
        XSync(d, False);
      }
      grabbed_press = take_key_presses(d, code);
    }
    const bool pressed = raw.available ? pressed_since(raw, connection.seen_keys[code], connection.asked_keys[code])
                                       : grabbed_press;
    uint16_t state = pressed ? KEY_STATE_PRESSED_SINCE : 0;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    if (keys[code / 8] & (1 << (code % 8))) state |= KEY_STATE_DOWN;
    return state;
  }

  // The key is grabbed on the root window with any modifiers, so it reaches this
  // connection instead of the window with the focus.
  bool grab_key(uint8_t virtual_key, bool grab) override {
    Display* d = thread_display();
    if (d == nullptr) return false;
    const KeySym sym = keysym_for(virtual_key);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (code == 0) return false;
    ThreadDisplay& connection = thread_connection();
    if (grab) {
      XGrabKey(d, code, AnyModifier, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
      connection.grabbed_key = code;
      XSync(d, False);
      take_key_presses(d, code);  // nothing from before the grab counts
      (void)pressed_since(x11_key_presses(code), connection.seen_keys[code], connection.asked_keys[code]);
    } else {
      XUngrabKey(d, code, AnyModifier, DefaultRootWindow(d));
      if (connection.grabbed_key == code) connection.grabbed_key = 0;
      XSync(d, False);
    }
    return true;
  }

  // The window system's answers (app/platform/x11/x11_windows.cpp).
  WindowHandle focused_window() override { return windows_->focused_window(); }
  bool focus_window(WindowHandle window) override { return windows_->raise_window(window); }

 private:
  std::unique_ptr<WindowSystem> windows_ = make_x11_window_system();
};

}  // namespace

std::unique_ptr<InputBackend> make_default_backend() { return std::make_unique<X11Input>(); }

// On X11 the clipboard belongs to the GUI toolkit; the window supplies it.
std::unique_ptr<Clipboard> make_default_clipboard() { return nullptr; }

}  // namespace zendri::platform
