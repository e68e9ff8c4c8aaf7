// The screen check of a column: before the column's first action in a row the run
// waits until the spot around the point it is about to act at looks as it did when
// the user took the patch.
//
// The comparison is on numbers. For every pixel, its distance to the other image is
// the smallest difference to any pixel of the 3 x 3 block around the same place in
// the other image (both ways), so that edges one pixel off (antialiasing, subpixel
// text) cost nothing. A pixel differs
//   - strongly when some colour channel is more than STRONG_CHANNEL_DIFF apart,
//   - mildly when the brightness (Rec. 601 luma) is more than MILD_LUMA_DIFF apart.
// The spot matches while at most MAX_STRONG_FRACTION of the pixels differ strongly
// (a blinking caret and a focus ring are thin lines: a few per cent) and at most
// MAX_MILD_FRACTION differ mildly (a hover colour moves the brightness only a
// little; a white field turned grey, a dimming overlay or an empty window move it
// over large areas). Pixels the patch leaves out (PixelImage::ignored: they changed
// while it was taken, as a blinking caret does) count neither way.
//
// A patch is taken from several grabs of the spot over about a second
// (patch_from_grabs): the last one, leaving out every pixel that differed between
// any of them and the last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/common/pixel_image.hpp"

namespace zendri::automation {

// The side of the square a check takes around a point, in physical pixels; the
// point is its pixel (SCREEN_PATCH_SIZE / 2, SCREEN_PATCH_SIZE / 2).
inline constexpr int32_t SCREEN_PATCH_SIZE = 48;
// How often a waiting check looks again.
inline constexpr double SCREEN_CHECK_INTERVAL_SECONDS = 0.03;
// The time a check may wait before the row fails, unless the profile says otherwise.
inline constexpr double DEFAULT_SCREEN_CHECK_TIMEOUT_SECONDS = 10.0;
inline constexpr double MIN_SCREEN_CHECK_TIMEOUT_SECONDS = 0.1;
inline constexpr double MAX_SCREEN_CHECK_TIMEOUT_SECONDS = 600.0;

inline constexpr int STRONG_CHANNEL_DIFF = 80;
inline constexpr int MILD_LUMA_DIFF = 24;
inline constexpr double MAX_STRONG_FRACTION = 0.06;
inline constexpr double MAX_MILD_FRACTION = 0.15;

struct PatchRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// The square a check takes around (x, y).
PatchRect patch_rect_around(int32_t x, int32_t y);

struct PatchComparison {
  bool matches = false;
  double strong_fraction = 1.0;  // of the pixels, 0..1
  double mild_fraction = 1.0;
};

// Compares what the screen shows with the patch. Images of different sizes, or
// empty ones, never match; nor does a patch that leaves out every pixel.
PatchComparison compare_patch(const common::PixelImage& expected, const common::PixelImage& actual);

// How a patch is taken: this many grabs, this far apart (about 1.2 s in all).
inline constexpr int SCREEN_PATCH_GRABS = 7;
inline constexpr int SCREEN_PATCH_GRAB_INTERVAL_MS = 200;

// The patch of grabs of one spot taken one after another: the last grab, leaving
// out the pixels that differ (as compare_patch counts differences) between any
// grab and the last, and their neighbours. Empty for no grabs or grabs of
// different sizes.
common::PixelImage patch_from_grabs(const std::vector<common::PixelImage>& grabs);
// The share of a patch's pixels it leaves out, 0..1.
double ignored_fraction(const common::PixelImage& patch);

// The row's error when the check gave up: "화면이 준비되지 않았습니다: B열 (10초)".
std::string screen_not_ready_text(const std::string& col_label, double timeout_seconds);

}  // namespace zendri::automation
