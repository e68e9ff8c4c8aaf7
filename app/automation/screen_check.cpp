#include "app/automation/screen_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/common/utils.hpp"

namespace zendri::automation {

namespace {

int luma(uint32_t p) {
  const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
            b = static_cast<int>(p & 0xFF);
  return (299 * r + 587 * g + 114 * b) / 1000;
}

int channel_diff(uint32_t a, uint32_t b) {
  const int dr = std::abs(static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF));
  const int dg = std::abs(static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF));
  const int db = std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF));
  return std::max({dr, dg, db});
}

// For each pixel of `from`, the smallest channel and luma differences to the 3 x 3
// block of `to` around it; marks the pixels that differ.
void mark_differences(const common::PixelImage& from, const common::PixelImage& to, std::vector<uint8_t>& strong,
                      std::vector<uint8_t>& mild) {
  const int32_t w = from.width, h = from.height;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = from.at(x, y);
      const int lp = luma(p);
      int best_channel = 255, best_luma = 255;
      for (int32_t ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
        for (int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
          const uint32_t q = to.at(nx, ny);
          best_channel = std::min(best_channel, channel_diff(p, q));
          best_luma = std::min(best_luma, std::abs(lp - luma(q)));
        }
      }
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      if (best_channel > STRONG_CHANNEL_DIFF) strong[i] = 1;
      if (best_luma > MILD_LUMA_DIFF) mild[i] = 1;
    }
  }
}

}  // namespace

PatchRect patch_rect_around(int32_t x, int32_t y) {
  return PatchRect{x - SCREEN_PATCH_SIZE / 2, y - SCREEN_PATCH_SIZE / 2, SCREEN_PATCH_SIZE, SCREEN_PATCH_SIZE};
}

PatchComparison compare_patch(const common::PixelImage& expected, const common::PixelImage& actual) {
  PatchComparison out;
  if (expected.empty() || expected.width != actual.width || expected.height != actual.height) return out;
  const size_t n = static_cast<size_t>(expected.width) * static_cast<size_t>(expected.height);
  if (expected.pixels.size() != n || actual.pixels.size() != n) return out;
  std::vector<uint8_t> strong(n, 0), mild(n, 0);
  mark_differences(actual, expected, strong, mild);
  mark_differences(expected, actual, strong, mild);
  const bool masked = expected.ignored.size() == n;
  size_t strong_count = 0, mild_count = 0, compared = 0;
  for (size_t i = 0; i < n; ++i) {
    if (masked && expected.ignored[i] != 0) continue;
    ++compared;
    strong_count += strong[i];
    mild_count += mild[i];
  }
  if (compared == 0) return out;
  out.strong_fraction = static_cast<double>(strong_count) / static_cast<double>(compared);
  out.mild_fraction = static_cast<double>(mild_count) / static_cast<double>(compared);
  out.matches = out.strong_fraction <= MAX_STRONG_FRACTION && out.mild_fraction <= MAX_MILD_FRACTION;
  return out;
}

common::PixelImage patch_from_grabs(const std::vector<common::PixelImage>& grabs) {
  if (grabs.empty()) return {};
  common::PixelImage out = grabs.back();
  out.ignored.clear();
  const int32_t w = out.width, h = out.height;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (out.empty() || out.pixels.size() != n) return {};
  std::vector<uint8_t> changed(n, 0);
  for (size_t g = 0; g + 1 < grabs.size(); ++g) {
    const common::PixelImage& other = grabs[g];
    if (other.width != w || other.height != h || other.pixels.size() != n) return {};
    std::vector<uint8_t> strong(n, 0), mild(n, 0);
    mark_differences(other, out, strong, mild);
    mark_differences(out, other, strong, mild);
    for (size_t i = 0; i < n; ++i) changed[i] |= static_cast<uint8_t>(strong[i] | mild[i]);
  }
  if (std::find(changed.begin(), changed.end(), 1) == changed.end()) return out;
  // With their neighbours: a caret drawn one pixel off next time is still left out.
  out.ignored.assign(n, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (changed[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] == 0) continue;
      for (int32_t ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
        for (int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
          out.ignored[static_cast<size_t>(ny) * static_cast<size_t>(w) + static_cast<size_t>(nx)] = 1;
        }
      }
    }
  }
  return out;
}

double ignored_fraction(const common::PixelImage& patch) {
  if (patch.ignored.empty()) return 0.0;
  const auto left_out = std::count(patch.ignored.begin(), patch.ignored.end(), 1);
  return static_cast<double>(left_out) / static_cast<double>(patch.ignored.size());
}

std::string screen_not_ready_text(const std::string& col_label, double timeout_seconds) {
  // Whole seconds without a fraction ("10초"), others as they are ("2.5초").
  const double whole = std::floor(timeout_seconds);
  const std::string seconds = whole == timeout_seconds && whole < 1e9 ? std::to_string(static_cast<long long>(whole))
                                                                      : common::format_real(timeout_seconds);
  return "화면이 준비되지 않았습니다: " + col_label + "열 (" + seconds + "초)";
}

}  // namespace zendri::automation
