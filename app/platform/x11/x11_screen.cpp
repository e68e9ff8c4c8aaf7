// The X11 screen reader: XGetImage on the root window, which holds what every
// screen of the display shows, in the server's own (physical) pixels. Each thread
// has its own display connection.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "app/platform/screen_pixels.hpp"
#include "app/platform/x11/x11_display.hpp"

namespace zendri::platform {

namespace {

// The bits of a colour channel under `mask`, scaled to 0..255.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0) ++shift;
  const unsigned long max = mask >> shift;
  const unsigned long value = (pixel & mask) >> shift;
  return static_cast<uint32_t>(max == 255 ? value : value * 255 / max);
}

class X11Screen : public ScreenReader {
 public:
  std::optional<common::PixelImage> grab(int32_t x, int32_t y, int32_t width, int32_t height) override {
    if (width < 1 || height < 1) return std::nullopt;
    Display* d = x11_thread_display();
    if (d == nullptr) return std::nullopt;
    const Window root = DefaultRootWindow(d);
    const int screen_w = DisplayWidth(d, DefaultScreen(d));
    const int screen_h = DisplayHeight(d, DefaultScreen(d));
    common::PixelImage out;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // The part on the screen; XGetImage refuses a rectangle reaching past the root.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, screen_w);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, screen_h);
    if (left >= right || top >= bottom) return out;
    XImage* image = XGetImage(d, root, static_cast<int>(left), static_cast<int>(top),
                              static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top), AllPlanes,
                              ZPixmap);
    if (image == nullptr) return std::nullopt;
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int64_t row = top; row < bottom; ++row) {
      uint32_t* dst = out.pixels.data() + static_cast<size_t>(row - y) * static_cast<size_t>(width) + (left - x);
      const int iy = static_cast<int>(row - top);
      if (direct) {
        const auto* src = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(iy) * image->bytes_per_line);
        for (int64_t col = 0; col < right - left; ++col) dst[col] = src[col] & 0xFFFFFFu;
      } else {
        for (int ix = 0; ix < static_cast<int>(right - left); ++ix) {
          const unsigned long p = XGetPixel(image, ix, iy);
          dst[ix] = (channel(p, image->red_mask) << 16) | (channel(p, image->green_mask) << 8) |
                    channel(p, image->blue_mask);
        }
      }
    }
    XDestroyImage(image);
    return out;
  }
};

}  // namespace

std::unique_ptr<ScreenReader> make_default_screen_reader() { return std::make_unique<X11Screen>(); }

}  // namespace zendri::platform
