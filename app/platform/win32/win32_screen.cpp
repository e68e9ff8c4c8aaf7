// The Win32 screen reader: BitBlt from the screen's device context into a 32-bit
// top-down DIB section. Coordinates are those of the virtual screen in physical
// pixels: the program declares itself per-monitor DPI aware at start-up, and every
// grab also runs with a per-monitor aware thread context where the system has one
// (Windows 10 1607 and later), so that no scaling stands between the screen and us.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

#include "app/platform/screen_pixels.hpp"

namespace zendri::platform {

namespace {

// SetThreadDpiAwarenessContext, looked up at run time (absent before Windows 10).
using SetThreadContext = void*(WINAPI*)(void*);
SetThreadContext thread_context_setter() {
  static const SetThreadContext setter = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return static_cast<SetThreadContext>(nullptr);
    return reinterpret_cast<SetThreadContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
  }();
  return setter;
}

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2.
void* const kPerMonitorAwareV2 = reinterpret_cast<void*>(static_cast<intptr_t>(-4));

class Win32Screen : public ScreenReader {
 public:
  std::optional<common::PixelImage> grab(int32_t x, int32_t y, int32_t width, int32_t height) override {
    if (width < 1 || height < 1) return std::nullopt;
    const SetThreadContext set_context = thread_context_setter();
    void* previous = set_context != nullptr ? set_context(kPerMonitorAwareV2) : nullptr;
    std::optional<common::PixelImage> out = grab_aware(x, y, width, height);
    if (set_context != nullptr && previous != nullptr) set_context(previous);
    return out;
  }

 private:
  static std::optional<common::PixelImage> grab_aware(int32_t x, int32_t y, int32_t width, int32_t height) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return std::nullopt;
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = memory != nullptr ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    std::optional<common::PixelImage> out;
    if (bitmap != nullptr && bits != nullptr) {
      HGDIOBJ old = SelectObject(memory, bitmap);
      // Black first: what lies off every monitor stays black.
      std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
      // CAPTUREBLT: layered windows (tool tips, translucent dialogs) are part of
      // what the user sees.
      if (BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY | CAPTUREBLT)) {
        GdiFlush();
        common::PixelImage image;
        image.width = width;
        image.height = height;
        image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        const auto* src = static_cast<const uint32_t*>(bits);
        for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = src[i] & 0xFFFFFFu;  // BGRA in memory
        out = std::move(image);
      }
      SelectObject(memory, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return out;
  }
};

}  // namespace

std::unique_ptr<ScreenReader> make_default_screen_reader() { return std::make_unique<Win32Screen>(); }

}  // namespace zendri::platform
