// Reading what the screen shows: a rectangle of pixels of the whole desktop, in
// physical pixels (the same numbers the pointer positions use), whatever the
// display scale.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/common/pixel_image.hpp"

namespace zendri::platform {

// One implementation per platform, and a programmable fake for tests. Any thread
// may call (an implementation keeps whatever per-thread state it needs).
class ScreenReader {
 public:
  virtual ~ScreenReader() = default;

  // The pixels of the rectangle whose top-left corner is (x, y) on the virtual
  // screen, `width` x `height` large (both 1 or more). Parts of the rectangle
  // that lie off every screen read as black. Nothing when the platform cannot be
  // asked (no display, the call failed).
  virtual std::optional<common::PixelImage> grab(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
};

// The real reader of the platform this program was built for, or nullptr in a
// build without one.
std::unique_ptr<ScreenReader> make_default_screen_reader();

}  // namespace zendri::platform
