// Whether a window manager runs on the display: it names a window of its own on
// the root window (_NET_SUPPORTING_WM_CHECK), and that window names itself. The
// root's property alone can outlive a window manager that was killed.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zendri::testing {

inline Window wm_check_property(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW, &type,
                         &format, &n, &after, &data) == Success &&
      data != nullptr && n == 1 && format == 32) {
    named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return named;
}

inline bool window_manager_running(Display* d) {
  const Window check = wm_check_property(d, DefaultRootWindow(d));
  if (check == 0) return false;
  // The named window may be gone: its error is expected, not fatal.
  XSync(d, False);
  const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Window self = wm_check_property(d, check);
  XSync(d, False);
  XSetErrorHandler(previous);
  return self == check;
}

}  // namespace zendri::testing
