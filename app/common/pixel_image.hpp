// Small screen images: a block of pixels as the screen shows it, its PNG form and
// the base64 text of that form that profiles keep. Encoding and decoding go through
// libpng; nothing here knows where the pixels came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendri::common {

// Row-major pixels, each 0x00RRGGBB. An image with no pixels is empty.
struct PixelImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  // Per pixel, 1 for one a comparison leaves out (it changed while the image was
  // taken); empty when none is left out.
  std::vector<uint8_t> ignored = {};  // (an initialiser: aggregates may leave it out)

  bool empty() const { return width <= 0 || height <= 0; }
  uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
  bool operator==(const PixelImage&) const = default;
};

// The largest image a profile may keep, per side, and the longest base64 text.
inline constexpr int32_t MAX_PATCH_SIDE = 256;
inline constexpr size_t MAX_PATCH_TEXT_BYTES = 256 * 1024;

// The PNG bytes (8-bit RGB, no interlace) of a non-empty image; empty for an empty one.
std::string encode_png(const PixelImage& image);

// The image of PNG bytes. Any colour type and bit depth libpng reads is taken
// (alpha is dropped over black). Nothing, with `error` set to a short Korean text,
// for bytes that are not a PNG image, a damaged one, or one larger than
// `max_side` pixels on a side.
std::optional<PixelImage> decode_png(std::string_view bytes, std::string* error = nullptr,
                                     int32_t max_side = MAX_PATCH_SIDE);

// Standard base64 with padding; decoding ignores ASCII white space and refuses
// any other character outside the alphabet.
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

// The two together: what a profile stores for a patch, and back.
std::string encode_patch_text(const PixelImage& image);
std::optional<PixelImage> decode_patch_text(std::string_view text, std::string* error = nullptr);

// The pixels an image leaves out, as a profile stores them: a black and white
// image of the same size (white: left out), as base64 PNG text; "" when none is.
std::string encode_mask_text(const PixelImage& image);
// Sets the pixels `image` leaves out from such a text. False (the image unchanged,
// `error` set) for a text that is no such image or one of another size.
bool apply_mask_text(PixelImage& image, std::string_view text, std::string* error = nullptr);

}  // namespace zendri::common
