// The X11 window system. With a window manager that follows the desktop
// conventions (EWMH) the windows are its client list in stacking order, their
// program comes from _NET_WM_PID or, for clients that do not set it, from the
// X-Resource extension (the process of a local client), minimising is
// _NET_WM_STATE_HIDDEN / WM_STATE (an unmapped window in neither state was
// withdrawn by its program),
// and focus changes go through _NET_ACTIVE_WINDOW. Without one the top-level
// windows are the root's mapped children and the focus is set directly. Either
// way the window at a point is found by walking the root's children from the top
// of the stacking order, so windows that stay above others count as covering.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/platform/x11/x11_client.hpp"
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

// The process of the client that made the window: its _NET_WM_PID hint, else
// what the X-Resource extension knows of the client (local clients only); 0 when
// neither tells.
unsigned long pid_of(Display* d, Window w) {
  if (const auto pid = long_property(d, w, "_NET_WM_PID", XA_CARDINAL, 1); !pid.empty() && pid.front() != 0) {
    return pid.front();
  }
  int event_base = 0, error_base = 0;
  if (!XResQueryExtension(d, &event_base, &error_base)) return 0;
  return static_cast<unsigned long>(x11_client_of(d, w).pid);
}

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Programs that run a script: their windows are told apart by the script too.
bool is_interpreter(const std::string& name) {
  static const char* const prefixes[] = {"python", "pypy", "perl", "ruby", "wish", "tclsh", "node", "lua",
                                         "php", "java", "gjs", "mono", "bash", "dash", "sh"};
  for (const char* prefix : prefixes) {
    const std::size_t n = std::strlen(prefix);
    if (name.compare(0, n, prefix) != 0) continue;
    // "python3.11", "perl5.36", "sh": the prefix followed by a version at most.
    if (std::all_of(name.begin() + static_cast<std::ptrdiff_t>(n), name.end(),
                    [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
      return true;
    }
  }
  return false;
}

// The script an interpreter runs: the first argument that is not an option (the
// module after "-m"); "" for code given on the command line.
std::string script_of(unsigned long pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find('\0', at);
    args.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-m" && i + 1 < args.size()) return args[i + 1];
    if (a == "-c" || a == "-e") return {};
    if (a.empty() || a[0] == '-') continue;
    return base_name(a);
  }
  return {};
}

// The program's executable file name; for an interpreter followed by its script
// ("python3.11 form.py"), so that two scripts are two programs.
std::string program_of_pid(unsigned long pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  char path[PATH_MAX];
  std::string name;
  const ssize_t n = readlink((base + "/exe").c_str(), path, sizeof path - 1);
  if (n > 0) {
    path[n] = '\0';
    std::string text(path);
    // A replaced executable reads "name (deleted)".
    if (const auto cut = text.rfind(" (deleted)"); cut != std::string::npos && cut + 10 == text.size()) {
      text.resize(cut);
    }
    name = base_name(text);
  } else if (FILE* f = std::fopen((base + "/comm").c_str(), "r")) {
    char buf[64] = {};
    if (std::fgets(buf, sizeof buf, f) != nullptr) name = buf;
    std::fclose(f);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  }
  if (!name.empty() && is_interpreter(name)) {
    const std::string script = script_of(pid);
    if (!script.empty()) name += " " + script;
  }
  return name;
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
    if (const auto pid = pid_of(d, w); pid != 0) info.program = program_of_pid(pid);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    info.client = ScreenRect{x, y, a.width, a.height};
    info.frame = info.client;
    // The window manager's frame around it: left, right, top, bottom.
    const auto extents = long_property(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL, 32);
    if (extents.size() == 4) {
      info.frame = ScreenRect{x - static_cast<int32_t>(extents[0]), y - static_cast<int32_t>(extents[2]),
                              a.width + static_cast<int32_t>(extents[0] + extents[1]),
                              a.height + static_cast<int32_t>(extents[2] + extents[3])};
    }
    const Atom wm_state_atom = XInternAtom(d, "WM_STATE", False);
    const auto wm_state = long_property(d, w, "WM_STATE", wm_state_atom, 2);
    const bool iconic = !wm_state.empty() && wm_state.front() == IconicState;
    const auto net_state = long_property(d, w, "_NET_WM_STATE", XA_ATOM, 32);
    const Atom hidden = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
    const bool is_hidden = std::find(net_state.begin(), net_state.end(), hidden) != net_state.end();
    // Only a window minimised by the user or the system is brought back; one its
    // program unmapped (withdrawn) is not the program's to be shown by us.
    // (A client still mapped inside a frame the window manager hid, as on another
    // desktop, counts as minimised: its activation brings it back.)
    info.withdrawn = a.map_state == IsUnmapped && !iconic && !is_hidden;
    info.minimized = a.map_state != IsViewable && !info.withdrawn;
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
      const unsigned long pid = program.empty() ? 0 : pid_of(d, w);
      std::string own;
      if (pid != 0) {
        // Windows of one program share its process: read its name once.
        if (pid != last_pid) {
          last_pid = pid;
          last_program = program_of_pid(pid);
        }
        own = last_program;
      }
      // The caller tells the windows apart; here only other programs are left out.
      if (program.empty() || own.empty() || own == program || own.rfind(program + " ", 0) == 0) out.push_back(w);
    }
    return out;
  }

  bool restore_window(WindowHandle window) override {
    Display* d = x11_thread_display();
    if (d == nullptr || window == 0) return false;
    const Window w = static_cast<Window>(window);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return false;
    // Only a minimised window: mapping one its program withdrew would show what
    // the program hid.
    const auto info = window_info(window);
    if (!info || info->withdrawn) return false;
    // Mapping an iconic window asks the window manager to bring it back (ICCCM).
    if (a.map_state != IsViewable) XMapRaised(d, w);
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
