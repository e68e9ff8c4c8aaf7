// The Win32 input backend and clipboard: the calls of the Windows API, with the
// same flags and codes as the automation uses them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>

#include <cstdint>
#include <cstring>
#include <string>

#include "app/platform/clipboard.hpp"
#include "app/platform/input_backend.hpp"
#include "app/platform/win32/win32_windows.hpp"

namespace zendri::platform {

static_assert(MOUSE_LEFTDOWN == MOUSEEVENTF_LEFTDOWN && MOUSE_LEFTUP == MOUSEEVENTF_LEFTUP);
static_assert(MOUSE_RIGHTDOWN == MOUSEEVENTF_RIGHTDOWN && MOUSE_RIGHTUP == MOUSEEVENTF_RIGHTUP);
static_assert(MOUSE_MIDDLEDOWN == MOUSEEVENTF_MIDDLEDOWN && MOUSE_MIDDLEUP == MOUSEEVENTF_MIDDLEUP);
static_assert(KEY_EXTENDED == KEYEVENTF_EXTENDEDKEY && KEY_UP == KEYEVENTF_KEYUP);
static_assert(vk::ESCAPE == VK_ESCAPE && vk::SHIFT == VK_SHIFT && vk::CONTROL == VK_CONTROL);
static_assert(vk::UP == VK_UP && vk::DEL == VK_DELETE && vk::PRIOR == VK_PRIOR && vk::NEXT == VK_NEXT);
static_assert(vk::LBUTTON == VK_LBUTTON && vk::RBUTTON == VK_RBUTTON);
static_assert(vk::PAUSE == VK_PAUSE && vk::SCROLL == VK_SCROLL && vk::INSERT == VK_INSERT);
static_assert(vk::GRAVE == VK_OEM_3 && vk::F1 == VK_F1 && vk::F12 == VK_F12);

namespace {

class Win32Input : public InputBackend {
 public:
  bool set_cursor_pos(int32_t x, int32_t y) override { return SetCursorPos(x, y) != 0; }

  std::optional<ScreenPoint> get_cursor_pos() override {
    POINT p{};
    if (!GetCursorPos(&p)) return std::nullopt;
    return ScreenPoint{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
  }

  void mouse_event(uint32_t flags) override { ::mouse_event(flags, 0, 0, 0, 0); }

  void keybd_event(uint8_t virtual_key, uint32_t flags) override { ::keybd_event(virtual_key, 0, flags, 0); }

  // The system's low bit says the key was pressed since the last call; a thread's
  // first call for a key drops it (the press may be from long before).
  uint16_t get_async_key_state(uint8_t virtual_key) override {
    thread_local std::array<bool, 256> asked{};
    auto state = static_cast<uint16_t>(GetAsyncKeyState(virtual_key));
    if (!asked[virtual_key]) {
      asked[virtual_key] = true;
      state = static_cast<uint16_t>(state & ~KEY_STATE_PRESSED_SINCE);
    }
    return state;
  }

  // A hot key of this thread: the system keeps the key from the window with the
  // focus; GetAsyncKeyState still sees it pressed.
  bool grab_key(uint8_t virtual_key, bool grab) override {
    constexpr int HOT_KEY_ID = 0x5A01;
    if (grab) return RegisterHotKey(nullptr, HOT_KEY_ID, MOD_NOREPEAT, virtual_key) != 0;
    return UnregisterHotKey(nullptr, HOT_KEY_ID) != 0;
  }

  WindowHandle focused_window() override {
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(GetForegroundWindow()));
  }

  // The foreground process may hand the foreground on, which is the case here:
  // the focus is taken back from this program's own window.
  bool focus_window(WindowHandle window) override {
    HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    if (hwnd == nullptr || !IsWindow(hwnd) || !IsWindowVisible(hwnd)) return false;
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    return SetForegroundWindow(hwnd) != 0;
  }

  WindowSystem* windows() override { return windows_.get(); }

 private:
  std::unique_ptr<WindowSystem> windows_ = make_win32_window_system();
};

// UTF-8 to a NUL-terminated UTF-16 string.
std::wstring widen(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string last_error_text(const char* call) {
  const DWORD code = GetLastError();
  wchar_t* buf = nullptr;
  const DWORD len = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string message;
  if (len > 0 && buf != nullptr) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, buf, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
    message.resize(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, buf, static_cast<int>(len), message.data(), n, nullptr, nullptr);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
      message.pop_back();
    }
  }
  if (buf != nullptr) LocalFree(buf);
  return "(" + std::to_string(code) + ", '" + call + "', '" + message + "')";
}

class Win32Clipboard : public Clipboard {
 public:
  std::optional<std::string> set_text(std::string_view text) override {
    if (!OpenClipboard(nullptr)) return last_error_text("OpenClipboard");
    std::optional<std::string> error;
    if (!EmptyClipboard()) {
      error = last_error_text("EmptyClipboard");
    } else {
      const std::wstring wide = widen(text);
      const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
      HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
      void* dst = mem != nullptr ? GlobalLock(mem) : nullptr;
      if (dst == nullptr) {
        error = last_error_text("GlobalAlloc");
        if (mem != nullptr) GlobalFree(mem);
      } else {
        std::memcpy(dst, wide.c_str(), bytes);
        GlobalUnlock(mem);
        if (SetClipboardData(CF_UNICODETEXT, mem) == nullptr) {
          error = last_error_text("SetClipboardData");
          GlobalFree(mem);  // still ours when the clipboard did not take it
        }
      }
    }
    CloseClipboard();  // a failure of the close is of no consequence
    return error;
  }
};

}  // namespace

std::unique_ptr<InputBackend> make_default_backend() { return std::make_unique<Win32Input>(); }
std::unique_ptr<Clipboard> make_default_clipboard() { return std::make_unique<Win32Clipboard>(); }

}  // namespace zendri::platform
