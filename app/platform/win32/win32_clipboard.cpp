// The run's clipboard on Windows: a message-only window of our own, on its own
// thread, owns the clipboard and offers the text by delayed rendering, so that
// the system asks us for it (WM_RENDERFORMAT) when a program reads it; the program
// then holds the clipboard open, which tells whose read it is. The text is marked
// for clipboard history and monitors to leave it out.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "app/platform/clipboard.hpp"
#include "app/platform/clipboard_bracket.hpp"

namespace zendri::platform {

namespace {

constexpr UINT MSG_SET = WM_APP + 1;      // wParam: 1 = the run's text (marked), 0 = a plain text
constexpr UINT MSG_EMPTY = WM_APP + 2;    // empty the clipboard when it is ours
constexpr UINT MSG_KEEP = WM_APP + 3;     // note what the clipboard holds
constexpr UINT MSG_REOFFER = WM_APP + 4;  // offer the text again when it was rendered already
constexpr UINT MSG_QUIT = WM_APP + 5;
constexpr DWORD COMMAND_BOUND_MS = 1000;
constexpr const wchar_t* WINDOW_CLASS = L"ZendriRunClipboard";

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

HGLOBAL global_of(const void* data, size_t bytes) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (mem == nullptr) return nullptr;
  void* dst = GlobalLock(mem);
  if (dst == nullptr) {
    GlobalFree(mem);
    return nullptr;
  }
  std::memcpy(dst, data, bytes);
  GlobalUnlock(mem);
  return mem;
}

DWORD process_of(HWND window) {
  if (window == nullptr) return 0;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

class Win32RunClipboard final : public Clipboard {
 public:
  Win32RunClipboard() {
    exclude_format_ = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
    history_format_ = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory");
    thread_ = std::thread([this] { loop(); });
    std::unique_lock lock(mutex_);
    started_.wait(lock, [this] { return ready_; });
  }

  ~Win32RunClipboard() override {
    if (window_ != nullptr) PostMessageW(window_, MSG_QUIT, 0, 0);
    if (thread_.joinable()) thread_.join();
  }

  bool usable() const { return window_ != nullptr; }

  std::optional<std::string> set_text(std::string_view text) override {
    if (!usable()) return std::string("클립보드 창을 만들 수 없습니다.");
    bool keep = false;
    {
      std::lock_guard lock(mutex_);
      keep = bracket_.take_keep();
      pending_ = widen(text);
    }
    if (keep) command(MSG_KEEP, 0);
    const LRESULT error = command(MSG_SET, 1);
    if (error != 0) return error_text(static_cast<DWORD>(error));
    std::lock_guard lock(mutex_);
    bracket_.set();
    return std::nullopt;
  }

  bool tells_reads() const override { return usable(); }

  void expect_reader(WindowHandle window) override {
    {
      std::lock_guard lock(mutex_);
      expected_pid_ = process_of(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)));
      reads_ = {};
    }
    // A read before this one (a monitor that ignores the marks) rendered the text
    // already, and the system would not ask again: offer it anew.
    command(MSG_REOFFER, 0);
  }

  ClipboardReads reads() const override {
    std::lock_guard lock(mutex_);
    return reads_;
  }

  // Only the run's marked text is offered by delayed rendering, so only its reads
  // come to us; a text given back is rendered at once.
  bool owns_text() const override {
    bool marked = false;
    {
      std::lock_guard lock(mutex_);
      marked = marked_;
    }
    return marked && usable() && GetClipboardOwner() == window_;
  }

  void begin_run() override {
    std::lock_guard lock(mutex_);
    bracket_.begin();
  }

  void end_run() override {
    std::optional<std::wstring> previous;
    {
      std::lock_guard lock(mutex_);
      if (!bracket_.end(previous) || !usable()) return;
      if (previous) pending_ = *previous;
    }
    command(previous ? MSG_SET : MSG_EMPTY, 0);
  }

 private:
  static std::string error_text(DWORD code) {
    return "클립보드를 열 수 없습니다 (" + std::to_string(code) + ", 'OpenClipboard')";
  }

  LRESULT command(UINT message, WPARAM w) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window_, message, w, 0, SMTO_NORMAL, COMMAND_BOUND_MS, &result) == 0) {
      return static_cast<LRESULT>(ERROR_TIMEOUT);
    }
    return static_cast<LRESULT>(result);
  }

  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<Win32RunClipboard*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr) {
      LRESULT result = 0;
      if (self->handle(message, w, &result)) return result;
    }
    return DefWindowProcW(hwnd, message, w, l);
  }

  void loop() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = WINDOW_CLASS;
    RegisterClassW(&wc);  // fails harmlessly when a second clipboard registered it already
    HWND hwnd = CreateWindowExW(0, WINDOW_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (hwnd != nullptr) SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    {
      std::lock_guard lock(mutex_);
      window_ = hwnd;
      ready_ = true;
    }
    started_.notify_all();
    if (hwnd == nullptr) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == MSG_QUIT) break;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Programs may still paste what we offered: render it before the window goes.
    if (owned_ && OpenClipboard(hwnd)) {
      if (GetClipboardOwner() == hwnd) render(true);
      CloseClipboard();
    }
    DestroyWindow(hwnd);
  }

  bool open() {
    for (int i = 0; i < 10; ++i) {
      if (OpenClipboard(window_)) return true;
      Sleep(5);
    }
    return false;
  }

  // Puts the text itself on the clipboard (opened by us, or by the reader during
  // WM_RENDERFORMAT).
  void render(bool counts) {
    std::wstring text;
    {
      std::lock_guard lock(mutex_);
      text = offered_;
    }
    HGLOBAL mem = global_of(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    if (mem != nullptr && SetClipboardData(CF_UNICODETEXT, mem) == nullptr) GlobalFree(mem);
    rendered_ = true;
    if (!counts) return;
    const DWORD reader = process_of(GetOpenClipboardWindow());
    std::lock_guard lock(mutex_);
    if (expected_pid_ == 0 || reader == 0 || reader == expected_pid_) {
      ++reads_.by_target;
    } else {
      ++reads_.by_others;
    }
  }

  // Takes the clipboard and offers the text to be rendered when asked for.
  LRESULT offer(bool marked) {
    if (!open()) return static_cast<LRESULT>(GetLastError() != 0 ? GetLastError() : ERROR_ACCESS_DENIED);
    LRESULT result = 0;
    if (!EmptyClipboard()) {
      result = static_cast<LRESULT>(GetLastError());
    } else {
      {
        std::lock_guard lock(mutex_);
        offered_ = pending_;
        marked_ = marked;
      }
      owned_ = true;
      rendered_ = false;
      if (marked) {
        SetClipboardData(CF_UNICODETEXT, nullptr);  // rendered on request
        const DWORD zero = 0;
        if (HGLOBAL exclude = global_of(&zero, sizeof zero)) {
          if (SetClipboardData(exclude_format_, exclude) == nullptr) GlobalFree(exclude);
        }
        if (HGLOBAL history = global_of(&zero, sizeof zero)) {
          if (SetClipboardData(history_format_, history) == nullptr) GlobalFree(history);
        }
      } else {
        render(false);  // a text given back: there when we are gone
      }
    }
    CloseClipboard();
    return result;
  }

  void keep_previous() {
    std::optional<std::wstring> previous;
    if (open()) {
      const bool ours = GetClipboardOwner() == window_;
      if (ours && !marked_) {
        std::lock_guard lock(mutex_);
        previous = offered_;
      } else if (!ours && IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
          if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            previous = std::wstring(text);
            GlobalUnlock(data);
          }
        }
      }
      CloseClipboard();
    }
    std::lock_guard lock(mutex_);
    bracket_.keep(std::move(previous));
  }

  bool handle(UINT message, WPARAM w, LRESULT* result) {
    switch (message) {
      case MSG_SET:
        *result = offer(w == 1);
        return true;
      case MSG_EMPTY:
        if (open()) {
          if (GetClipboardOwner() == window_) EmptyClipboard();
          CloseClipboard();
        }
        owned_ = false;
        *result = 0;
        return true;
      case MSG_KEEP:
        keep_previous();
        *result = 0;
        return true;
      case MSG_REOFFER:
        if (owned_ && marked_ && rendered_ && GetClipboardOwner() == window_) {
          {
            std::lock_guard lock(mutex_);
            pending_ = offered_;
          }
          offer(true);
        }
        *result = 0;
        return true;
      case WM_RENDERFORMAT:
        if (w == CF_UNICODETEXT) render(true);
        *result = 0;
        return true;
      case WM_RENDERALLFORMATS:
        if (OpenClipboard(window_)) {
          if (GetClipboardOwner() == window_) render(false);
          CloseClipboard();
        }
        *result = 0;
        return true;
      case WM_DESTROYCLIPBOARD:
        owned_ = false;
        *result = 0;
        return true;
      default:
        return false;
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable started_;
  bool ready_ = false;
  HWND window_ = nullptr;
  std::thread thread_;
  UINT exclude_format_ = 0;
  UINT history_format_ = 0;

  // Under mutex_.
  std::wstring pending_;  // the next text to offer
  std::wstring offered_;  // the text on the clipboard
  DWORD expected_pid_ = 0;
  ClipboardReads reads_;
  ClipboardBracket<std::wstring> bracket_;

  // The window's thread only.
  bool owned_ = false;
  bool marked_ = false;  // written under mutex_ too: owns_text reads it from the worker
  bool rendered_ = false;
};

}  // namespace

std::unique_ptr<Clipboard> make_run_clipboard() {
  auto clipboard = std::make_unique<Win32RunClipboard>();
  if (!clipboard->usable()) return nullptr;
  return clipboard;
}

}  // namespace zendri::platform
