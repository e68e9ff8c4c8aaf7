// The Win32 window system: WindowFromPoint and GetAncestor(GA_ROOT) for the
// window at a point, EnumWindows (top of the z-order first) for a program's
// windows, the process image name for the program, ClientToScreen for the client
// area, and SetForegroundWindow within the system's foreground rules: when this
// program is not in the foreground it joins the foreground thread's input state
// for the call, as the documentation allows.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/win32/win32_windows.hpp"

namespace zendri::platform {

namespace {

HWND to_hwnd(WindowHandle w) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(w)); }
WindowHandle to_handle(HWND h) { return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(h)); }

std::string narrow(const wchar_t* text, int length) {
  if (length <= 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

std::string class_of(HWND h) {
  wchar_t buf[256];
  const int n = GetClassNameW(h, buf, 256);
  return narrow(buf, n);
}

std::string title_of(HWND h) {
  wchar_t buf[512];
  const int n = GetWindowTextW(h, buf, 512);
  return narrow(buf, n);
}

std::string program_of(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == 0) return {};
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return {};
  wchar_t path[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  std::string out;
  if (QueryFullProcessImageNameW(process, 0, path, &size)) {
    std::wstring full(path, size);
    const auto slash = full.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? full : full.substr(slash + 1);
    out = narrow(name.c_str(), static_cast<int>(name.size()));
  }
  CloseHandle(process);
  return out;
}

// The frame as the system draws it: the desktop window manager's bounds (without
// the invisible resize borders of Windows 10 and later), else the window
// rectangle. DwmGetWindowAttribute is looked up at run time.
using DwmGetAttribute = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
constexpr DWORD EXTENDED_FRAME_BOUNDS = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS

DwmGetAttribute dwm_get_attribute() {
  static const DwmGetAttribute get = [] {
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    if (dwm == nullptr) return static_cast<DwmGetAttribute>(nullptr);
    return reinterpret_cast<DwmGetAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")));
  }();
  return get;
}

std::optional<ScreenRect> frame_of(HWND h) {
  RECT r{};
  bool known = false;
  if (const DwmGetAttribute get = dwm_get_attribute()) {
    known = SUCCEEDED(get(h, EXTENDED_FRAME_BOUNDS, &r, sizeof r)) && r.right > r.left && r.bottom > r.top;
  }
  if (!known) known = GetWindowRect(h, &r) != 0 && r.right > r.left && r.bottom > r.top;
  if (!known) return std::nullopt;
  return ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

struct EnumState {
  const std::string* program;
  const std::string* window_class;
  std::vector<WindowHandle>* out;
};

// Windows of the class whose program is the one asked for or cannot be told (a
// process this one may not open); the caller tells them apart.
BOOL CALLBACK collect_window(HWND h, LPARAM param) {
  auto* state = reinterpret_cast<EnumState*>(param);
  if (!IsWindowVisible(h)) return TRUE;  // hidden by its program
  if (class_of(h) != *state->window_class) return TRUE;
  if (!state->program->empty()) {
    const std::string own = program_of(h);
    if (!own.empty() && own != *state->program) return TRUE;
  }
  state->out->push_back(to_handle(h));
  return TRUE;
}

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
  auto* out = reinterpret_cast<std::vector<ScreenRect>*>(param);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    out->push_back(ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
  }
  return TRUE;
}

class Win32Windows : public WindowSystem {
 public:
  WindowHandle window_at(ScreenPoint p) override {
    HWND h = WindowFromPoint(POINT{p.first, p.second});
    if (h == nullptr) return 0;
    HWND root = GetAncestor(h, GA_ROOT);
    return to_handle(root != nullptr ? root : h);
  }

  std::optional<WindowInfo> window_info(WindowHandle window) override {
    HWND h = to_hwnd(window);
    if (h == nullptr || !IsWindow(h)) return std::nullopt;
    WindowInfo info;
    info.handle = window;
    info.program = program_of(h);
    info.window_class = class_of(h);
    info.title = title_of(h);
    RECT client{};
    GetClientRect(h, &client);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    info.client = ScreenRect{origin.x, origin.y, client.right - client.left, client.bottom - client.top};
    info.frame = frame_of(h).value_or(info.client);
    // A window its program hid (even a minimised one) is not brought back.
    info.withdrawn = IsWindowVisible(h) == 0;
    info.minimized = !info.withdrawn && IsIconic(h) != 0;
    info.owner = to_handle(GetWindow(h, GW_OWNER));
    return info;
  }

  std::vector<WindowHandle> find_windows(const std::string& program, const std::string& window_class) override {
    std::vector<WindowHandle> out;
    EnumState state{&program, &window_class, &out};
    EnumWindows(collect_window, reinterpret_cast<LPARAM>(&state));
    return out;
  }

  bool restore_window(WindowHandle window) override {
    HWND h = to_hwnd(window);
    if (h == nullptr || !IsWindow(h) || !IsWindowVisible(h)) return false;
    if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
    return true;
  }

  bool raise_window(WindowHandle window) override {
    HWND h = to_hwnd(window);
    if (h == nullptr || !IsWindow(h) || !IsWindowVisible(h)) return false;
    if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
    // Wine activates the window without putting it above the others: on top first.
    BringWindowToTop(h);
    if (SetForegroundWindow(h)) return true;
    // Not allowed from here: share the input state of the foreground window's
    // thread for the call, which lifts the lock for this request.
    HWND foreground = GetForegroundWindow();
    const DWORD own = GetCurrentThreadId();
    const DWORD other = foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const bool attached = other != 0 && other != own && AttachThreadInput(own, other, TRUE);
    BringWindowToTop(h);
    const bool done = SetForegroundWindow(h) != 0;
    if (attached) AttachThreadInput(own, other, FALSE);
    return done;
  }

  WindowHandle focused_window() override { return to_handle(GetForegroundWindow()); }

  std::vector<ScreenRect> screens() override {
    std::vector<ScreenRect> out;
    EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&out));
    return out;
  }
};

}  // namespace

std::unique_ptr<WindowSystem> make_win32_window_system() { return std::make_unique<Win32Windows>(); }

}  // namespace zendri::platform
