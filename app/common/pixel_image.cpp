#include "app/common/pixel_image.hpp"

#include <png.h>

#include <array>

namespace zendri::common {

std::string encode_png(const PixelImage& image) {
  if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    return {};
  }
  std::vector<png_byte> rgb(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t p = image.pixels[i];
    rgb[i * 3] = static_cast<png_byte>(p >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(p >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(p);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr) || size == 0) {
    png_image_free(&png);
    return {};
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return {};
  }
  out.resize(size);
  return out;
}

std::optional<PixelImage> decode_png(std::string_view bytes, std::string* error, int32_t max_side) {
  const auto refuse = [error](std::string text) -> std::optional<PixelImage> {
    if (error != nullptr) *error = std::move(text);
    return std::nullopt;
  };
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    return refuse("PNG 이미지가 아닙니다");
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    png_image_free(&png);
    return refuse("손상된 PNG 이미지입니다");
  }
  if (png.width < 1 || png.height < 1 || png.width > static_cast<png_uint_32>(max_side) ||
      png.height > static_cast<png_uint_32>(max_side)) {
    const std::string size = std::to_string(png.width) + "×" + std::to_string(png.height);
    png_image_free(&png);
    return refuse("이미지 크기(" + size + ")는 한 변이 1에서 " + std::to_string(max_side) + "픽셀 사이여야 합니다");
  }
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&png, &black, rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return refuse("손상된 PNG 이미지입니다");
  }
  PixelImage image;
  image.width = static_cast<int32_t>(png.width);
  image.height = static_cast<int32_t>(png.height);
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = (static_cast<uint32_t>(rgb[i * 3]) << 16) | (static_cast<uint32_t>(rgb[i * 3 + 1]) << 8) |
                      static_cast<uint32_t>(rgb[i * 3 + 2]);
  }
  return image;
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (rest == 2) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  static const std::array<int8_t, 256> values = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
  }();
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t buffer = 0;
  int bits = 0;
  int padding = 0;
  size_t symbols = 0;
  for (const char ch : text) {
    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') continue;
    if (ch == '=') {
      ++padding;
      ++symbols;
      continue;
    }
    const int8_t v = values[static_cast<uint8_t>(ch)];
    if (v < 0 || padding > 0) return std::nullopt;  // a foreign character, or data after the padding
    buffer = (buffer << 6) | static_cast<uint32_t>(v);
    bits += 6;
    ++symbols;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  if (symbols % 4 != 0 || padding > 2) return std::nullopt;
  return out;
}

std::string encode_patch_text(const PixelImage& image) { return base64_encode(encode_png(image)); }

std::string encode_mask_text(const PixelImage& image) {
  if (image.ignored.empty() || image.ignored.size() != image.pixels.size()) return {};
  PixelImage mask;
  mask.width = image.width;
  mask.height = image.height;
  mask.pixels.reserve(image.ignored.size());
  for (uint8_t left_out : image.ignored) mask.pixels.push_back(left_out != 0 ? 0xFFFFFFu : 0u);
  return encode_patch_text(mask);
}

bool apply_mask_text(PixelImage& image, std::string_view text, std::string* error) {
  const auto mask = decode_patch_text(text, error);
  if (!mask) return false;
  if (mask->width != image.width || mask->height != image.height) {
    if (error != nullptr) *error = "제외 영역의 크기가 이미지와 다릅니다";
    return false;
  }
  image.ignored.assign(mask->pixels.size(), 0);
  for (size_t i = 0; i < mask->pixels.size(); ++i) {
    // White (or any light grey a converter may leave): left out.
    const uint32_t p = mask->pixels[i];
    const int brightness = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
    image.ignored[i] = brightness >= 3 * 128 ? 1 : 0;
  }
  return true;
}

std::optional<PixelImage> decode_patch_text(std::string_view text, std::string* error) {
  if (text.size() > MAX_PATCH_TEXT_BYTES) {
    if (error != nullptr) *error = "이미지 텍스트가 너무 깁니다";
    return std::nullopt;
  }
  const auto bytes = base64_decode(text);
  if (!bytes) {
    if (error != nullptr) *error = "base64 텍스트가 올바르지 않습니다";
    return std::nullopt;
  }
  return decode_png(*bytes, error);
}

}  // namespace zendri::common
