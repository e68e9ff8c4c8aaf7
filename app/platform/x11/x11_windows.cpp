// The X11 window system. With a window manager that follows the desktop
// conventions (EWMH) the windows are its client list in stacking order, their
// program comes from _NET_WM_PID, minimising is _NET_WM_STATE_HIDDEN / WM_STATE,
// and focus changes go through _NET_ACTIVE_WINDOW. Without one the top-level
// windows are the root's mapped children and the focus is set directly. Either
// way the window at a point is found by walking the root's children from the top
// of the stacking order, so windows that stay above others count as covering.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "app/platform/x11/x11_display.hpp"

namespace zendri::platform {

namespace {

// The values of a 32-bit property (CARDINAL, WINDOW or ATOM lists).
std::vector<unsigned long> long_property(Display* d, Window w, const char* name, Atom type, long max_items = 4096) {
  std::vector<unsigned long> out;
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, max_items, False, type, &actual, &format, &items,
                         &after, &data) == Success &&
      format == 32 && data != nullptr) {
    const auto* values = reinterpret_cast<unsigned long*>(data);
    out.assign(values, values + items);
  }
  if (data != nullptr) XFree(data);
  return out;
}

std::string text_property(Display* d, Window w, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual, &format, &items, &after,
                         &data) == Success &&
      format == 8 && data != nullptr) {
    out.assign(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) XFree(data);
  return out;
}

bool has_wm_state(Display* d, Window w) {
  const Atom wm_state = XInternAtom(d, "WM_STATE", False);
  return !long_property(d, w, "WM_STATE", wm_state, 2).empty();
}

// The client window inside a top-level window: the window itself when it carries
// WM_STATE (or nobody sets it: no window manager), else the first descendant that
// carries it (a window manager's frame holds its client).
Window client_of(Display* d, Window w, int depth = 0) {
  if (has_wm_state(d, w)) return w;
  if (depth > 3) return 0;
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root_return, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int i = n; i-- > 0 && found == 0;) found = client_of(d, children[i], depth + 1);
  if (children != nullptr) XFree(children);
  return found;
}

// The child of the root window that holds `w`, or 0.
Window top_level_of(Display* d, Window w) {
  const Window root = DefaultRootWindow(d);
  while (w != 0 && w != root) {
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root_return, &parent, &children, &n)) return 0;
    if (children != nullptr) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
  return 0;
}

// The root's children, frontmost first.
std::vector<Window> root_children_top_first(Display* d) {
  std::vector<Window> out;
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n)) return out;
  out.assign(children, children + n);
  if (children != nullptr) XFree(children);
  std::reverse(out.begin(), out.end());
  return out;
}

std::string program_of_pid(unsigned long pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  char path[PATH_MAX];
  const ssize_t n = readlink((base + "/exe").c_str(), path, sizeof path - 1);
  if (n > 0) {
    path[n] = '\0';
    std::string text(path);
    // A replaced executable reads "name (deleted)".
    if (const auto cut = text.rfind(" (deleted)"); cut != std::string::npos && cut + 10 == text.size()) {
      text.resize(cut);
    }
    const auto slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
  }
  std::string comm;
  if (FILE* f = std::fopen((base + "/comm").c_str(), "r")) {
    char buf[64] = {};
    if (std::fgets(buf, sizeof buf, f) != nullptr) comm = buf;
    std::fclose(f);
  }
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
  return comm;
}

void send_active_window(Display* d, Window w) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // the request comes from a pager, which window managers honour
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

class X11Windows : public WindowSystem {
 public:
  WindowHandle window_at(ScreenPoint p) override {
    Display* d = x11_thread_display();
    if (d == nullptr) return 0;
    for (Window child : root_children_top_first(d)) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d, child, &a)) continue;
      if (a.map_state != IsViewable || a.c_class == InputOnly) continue;
      const ScreenRect outer{a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
      if (!outer.contains(p)) continue;
      // A window manager's frame holds the client; without one the child is the client.
      if (!has_window_manager(d)) return child;
      const Window client = client_of(d, child);
      return client != 0 ? client : child;
    }
    return 0;
  }

  // The frontmost root child at the point comes in one request: when it is the
  // window's own top-level window (its frame, under a window manager) the window
  // shows there. Anything else (a popup of the window, a window kept above, an
  // input-only window) gets the full answer from window_at.
  bool shows_at(ScreenPoint p, WindowHandle window) override {
    Display* d = x11_thread_display();
    if (d == nullptr || window == 0) return false;
    const Window root = DefaultRootWindow(d);
    int x = 0, y = 0;
    Window child = 0;
    if (XTranslateCoordinates(d, root, root, p.first, p.second, &x, &y, &child) && child != 0 &&
        child == top_level_of(d, static_cast<Window>(window))) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(d, child, &a) && a.map_state == IsViewable && a.c_class != InputOnly) return true;
    }
    return belongs_to(window_at(p), window);
  }

  std::optional<WindowInfo> window_info(WindowHandle window) override {
    Display* d = x11_thread_display();
    if (d == nullptr || window == 0) return std::nullopt;
    const Window w = static_cast<Window>(window);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return std::nullopt;
    WindowInfo info;
    info.handle = window;
    info.title = text_property(d, w, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
    if (info.title.empty()) info.title = text_property(d, w, "WM_NAME", AnyPropertyType);
    XClassHint hint{};
    if (XGetClassHint(d, w, &hint)) {
      if (hint.res_class != nullptr) info.window_class = hint.res_class;
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
    }
    if (const auto pid = long_property(d, w, "_NET_WM_PID", XA_CARDINAL, 1); !pid.empty()) {
      info.program = program_of_pid(pid.front());
    }
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    info.client = ScreenRect{x, y, a.width, a.height};
    const Atom wm_state_atom = XInternAtom(d, "WM_STATE", False);
    const auto wm_state = long_property(d, w, "WM_STATE", wm_state_atom, 2);
    const bool iconic = !wm_state.empty() && wm_state.front() == IconicState;
    const auto net_state = long_property(d, w, "_NET_WM_STATE", XA_ATOM, 32);
    const Atom hidden = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
    const bool is_hidden = std::find(net_state.begin(), net_state.end(), hidden) != net_state.end();
    info.minimized = iconic || is_hidden || a.map_state != IsViewable;
    Window owner = 0;
    if (XGetTransientForHint(d, w, &owner) && owner != DefaultRootWindow(d)) info.owner = owner;
    return info;
  }

  std::vector<WindowHandle> find_windows(const std::string& program, const std::string& window_class) override {
    std::vector<WindowHandle> out;
    Display* d = x11_thread_display();
    if (d == nullptr) return out;
    std::vector<Window> candidates;
    if (has_window_manager(d)) {
      auto list = long_property(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
      if (list.empty()) list = long_property(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW);
      candidates.assign(list.rbegin(), list.rend());
    } else {
      candidates = root_children_top_first(d);
    }
    unsigned long last_pid = 0;
    std::string last_program;
    for (Window w : candidates) {
      XClassHint hint{};
      if (!XGetClassHint(d, w, &hint)) continue;
      const bool same_class = hint.res_class != nullptr && window_class == hint.res_class;
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
      if (!same_class) continue;
      const auto pid = long_property(d, w, "_NET_WM_PID", XA_CARDINAL, 1);
      std::string own;
      if (!pid.empty()) {
        // Windows of one program share its process: read its name once.
        if (pid.front() != last_pid) {
          last_pid = pid.front();
          last_program = program_of_pid(last_pid);
        }
        own = last_program;
      }
      if (own == program) out.push_back(w);
    }
    return out;
  }

  bool restore_window(WindowHandle window) override {
    Display* d = x11_thread_display();
    if (d == nullptr || window == 0) return false;
    const Window w = static_cast<Window>(window);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return false;
    // Mapping an iconic window asks the window manager to bring it back (ICCCM).
    XMapRaised(d, w);
    if (has_window_manager(d)) send_active_window(d, w);
    XSync(d, False);
    return true;
  }

  bool raise_window(WindowHandle window) override {
    Display* d = x11_thread_display();
    if (d == nullptr || window == 0) return false;
    const Window w = static_cast<Window>(window);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, w, &attributes)) return false;
    if (has_window_manager(d)) {
      send_active_window(d, w);
      XSync(d, False);
      return true;
    }
    if (attributes.map_state != IsViewable) return false;
    XRaiseWindow(d, w);
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    return true;
  }

  // With a window manager its active window (a client window, as the program that
  // owns it knows it). Without one the top-level window holding the input focus;
  // when the focus follows the pointer (PointerRoot), the one under the pointer.
  WindowHandle focused_window() override {
    Display* d = x11_thread_display();
    if (d == nullptr) return 0;
    if (has_window_manager(d)) return window_property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW");
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None) return 0;
    if (focus == PointerRoot) {
      Window root_return = 0, child = 0;
      int rx = 0, ry = 0, wx = 0, wy = 0;
      unsigned int mask = 0;
      if (!XQueryPointer(d, DefaultRootWindow(d), &root_return, &child, &rx, &ry, &wx, &wy, &mask)) return 0;
      return child;  // a child of the root, or 0 over the bare desktop
    }
    return top_level_of(d, focus);
  }

  std::vector<ScreenRect> screens() override {
    Display* d = x11_thread_display();
    if (d == nullptr) return {};
    const int s = DefaultScreen(d);
    return {ScreenRect{0, 0, DisplayWidth(d, s), DisplayHeight(d, s)}};
  }
};

}  // namespace

std::unique_ptr<WindowSystem> make_x11_window_system() { return std::make_unique<X11Windows>(); }

}  // namespace zendri::platform
