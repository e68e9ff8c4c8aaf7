// A programmable screen for tests and benchmarks: a canvas that a test paints
// (rectangles, images), read through the ScreenReader interface. Combined with the
// virtual clock's scheduled actions it plays a target that changes over time.
#pragma once

#include <algorithm>
#include <mutex>

#include "app/platform/screen_pixels.hpp"

namespace zendri::platform {

class FakeScreen : public ScreenReader {
 public:
  // A canvas of the given size filled with `background` (0xRRGGBB).
  FakeScreen(int32_t width, int32_t height, uint32_t background = 0xFFFFFF);

  std::optional<common::PixelImage> grab(int32_t x, int32_t y, int32_t width, int32_t height) override;

  // --- painting ----------------------------------------------------------------
  void fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
  // Puts an image with its top-left corner at (x, y); parts off the canvas are dropped.
  void put(int32_t x, int32_t y, const common::PixelImage& image);
  // Makes every grab fail (nothing) while set.
  void set_unreadable(bool unreadable);

  // --- inspection -----------------------------------------------------------------
  int grabs() const;

 private:
  mutable std::mutex mutex_;
  common::PixelImage canvas_;
  bool unreadable_ = false;
  int grabs_ = 0;
};

}  // namespace zendri::platform
