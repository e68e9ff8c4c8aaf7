#include "app/platform/fake_screen.hpp"

namespace zendri::platform {

FakeScreen::FakeScreen(int32_t width, int32_t height, uint32_t background) {
  canvas_.width = width;
  canvas_.height = height;
  canvas_.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), background & 0xFFFFFFu);
}

std::optional<common::PixelImage> FakeScreen::grab(int32_t x, int32_t y, int32_t width, int32_t height) {
  std::lock_guard lock(mutex_);
  ++grabs_;
  if (unreadable_ || width < 1 || height < 1) return std::nullopt;
  common::PixelImage out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (int32_t row = 0; row < height; ++row) {
    const int64_t sy = int64_t{y} + row;
    if (sy < 0 || sy >= canvas_.height) continue;
    for (int32_t col = 0; col < width; ++col) {
      const int64_t sx = int64_t{x} + col;
      if (sx < 0 || sx >= canvas_.width) continue;
      out.pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] =
          canvas_.at(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
    }
  }
  return out;
}

void FakeScreen::fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
  common::PixelImage block;
  block.width = width;
  block.height = height;
  block.pixels.assign(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)),
                      color & 0xFFFFFFu);
  put(x, y, block);
}

void FakeScreen::put(int32_t x, int32_t y, const common::PixelImage& image) {
  std::lock_guard lock(mutex_);
  for (int32_t row = 0; row < image.height; ++row) {
    const int64_t ty = int64_t{y} + row;
    if (ty < 0 || ty >= canvas_.height) continue;
    for (int32_t col = 0; col < image.width; ++col) {
      const int64_t tx = int64_t{x} + col;
      if (tx < 0 || tx >= canvas_.width) continue;
      canvas_.pixels[static_cast<size_t>(ty) * static_cast<size_t>(canvas_.width) + static_cast<size_t>(tx)] =
          image.at(col, row);
    }
  }
}

void FakeScreen::set_unreadable(bool unreadable) {
  std::lock_guard lock(mutex_);
  unreadable_ = unreadable;
}

int FakeScreen::grabs() const {
  std::lock_guard lock(mutex_);
  return grabs_;
}

}  // namespace zendri::platform
