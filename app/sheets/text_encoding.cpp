#include "app/sheets/text_encoding.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

#include "app/common/utils.hpp"

namespace zendri::sheets {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// UTF-16 code units in the given byte order to UTF-8; unpaired surrogates and an
// odd byte count are errors.
std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) -> uint32_t {
    return big_endian ? (uint32_t{p[2 * i]} << 8) | p[2 * i + 1] : (uint32_t{p[2 * i + 1]} << 8) | p[2 * i];
  };
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units) return std::nullopt;
      const uint32_t low = unit(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    }
    append_utf8(out, u);
  }
  return out;
}

// Text written in UTF-16 without a mark: most characters of office data are
// ASCII, so one byte of nearly every pair is NUL, always on the same side.
std::optional<TextEncoding> unmarked_utf16(std::string_view bytes) {
  const size_t pairs = std::min<size_t>(bytes.size() / 2, 4096);
  if (pairs < 2 || bytes.size() % 2 != 0) return std::nullopt;
  size_t high_zero = 0;  // big-endian ASCII
  size_t low_zero = 0;   // little-endian ASCII
  for (size_t i = 0; i < pairs; ++i) {
    const bool first = bytes[2 * i] == '\0';
    const bool second = bytes[2 * i + 1] == '\0';
    if (first && !second) ++high_zero;
    if (second && !first) ++low_zero;
  }
  if (low_zero * 10 >= pairs * 6 && high_zero == 0) return TextEncoding::utf16_le;
  if (high_zero * 10 >= pairs * 6 && low_zero == 0) return TextEncoding::utf16_be;
  return std::nullopt;
}

}  // namespace

const std::vector<TextEncoding>& all_text_encodings() {
  static const std::vector<TextEncoding> all = {TextEncoding::utf8, TextEncoding::utf8_bom, TextEncoding::cp949,
                                                TextEncoding::utf16_le, TextEncoding::utf16_be};
  return all;
}

std::string_view encoding_name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::utf8: return "UTF-8";
    case TextEncoding::utf8_bom: return "UTF-8 (BOM)";
    case TextEncoding::utf16_le: return "UTF-16 LE";
    case TextEncoding::utf16_be: return "UTF-16 BE";
    case TextEncoding::cp949: return "CP949 (EUC-KR)";
  }
  return "UTF-8";
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time.
    if (i + 8 <= n) {
      uint64_t block;
      std::memcpy(&block, p + i, 8);
      if ((block & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const size_t len = common::utf8_sequence_length(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

bool looks_binary(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return false;
  if (unmarked_utf16(bytes)) return false;
  const size_t n = std::min<size_t>(bytes.size(), 65536);
  size_t controls = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0) return true;
    // Tab, line feed, form feed, carriage return and escape occur in text files.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B) ++controls;
  }
  return n > 0 && controls * 100 > n;  // more than 1 % control bytes
}

std::optional<TextEncoding> detect_encoding(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) return TextEncoding::utf8_bom;
  if (bytes.starts_with("\xFF\xFE")) return TextEncoding::utf16_le;
  if (bytes.starts_with("\xFE\xFF")) return TextEncoding::utf16_be;
  if (auto utf16 = unmarked_utf16(bytes)) return utf16;
  if (looks_binary(bytes)) return std::nullopt;
  if (is_valid_utf8(bytes)) return TextEncoding::utf8;
  if (cp949_to_utf8(bytes)) return TextEncoding::cp949;
  return std::nullopt;
}

std::optional<std::string> decode_text(std::string_view bytes, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::utf8:
    case TextEncoding::utf8_bom: {
      if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
      if (!is_valid_utf8(bytes)) return std::nullopt;
      return std::string(bytes);
    }
    case TextEncoding::utf16_le:
      if (bytes.starts_with("\xFF\xFE")) bytes.remove_prefix(2);
      return utf16_to_utf8(bytes, false);
    case TextEncoding::utf16_be:
      if (bytes.starts_with("\xFE\xFF")) bytes.remove_prefix(2);
      return utf16_to_utf8(bytes, true);
    case TextEncoding::cp949:
      return cp949_to_utf8(bytes);
  }
  return std::nullopt;
}

#if defined(_WIN32)

namespace {

std::optional<std::string> convert_code_page(std::string_view bytes, UINT from, UINT to) {
  if (bytes.empty()) return std::string();
  if (bytes.size() > 0x7FFFFFFF) return std::nullopt;
  const int in_len = static_cast<int>(bytes.size());
  const int wide_len = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, bytes.data(), in_len, nullptr, 0);
  if (wide_len <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(wide_len), L'\0');
  if (MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, bytes.data(), in_len, wide.data(), wide_len) != wide_len) {
    return std::nullopt;
  }
  // Code page 949 has no error flag on the way out: unmappable characters are
  // caught by the default-character flag instead.
  BOOL defaulted = FALSE;
  const DWORD flags = to == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
  BOOL* used_default = to == CP_UTF8 ? nullptr : &defaulted;
  const int out_len = WideCharToMultiByte(to, flags, wide.data(), wide_len, nullptr, 0, nullptr, used_default);
  if (out_len <= 0 || defaulted) return std::nullopt;
  std::string out(static_cast<size_t>(out_len), '\0');
  if (WideCharToMultiByte(to, flags, wide.data(), wide_len, out.data(), out_len, nullptr, used_default) != out_len ||
      defaulted) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::string> cp949_to_utf8(std::string_view bytes) { return convert_code_page(bytes, 949, CP_UTF8); }
std::optional<std::string> utf8_to_cp949(std::string_view text) { return convert_code_page(text, CP_UTF8, 949); }

#else

namespace {

std::optional<std::string> iconv_convert(std::string_view bytes, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  out.resize(bytes.size() + bytes.size() / 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  size_t done = 0;
  bool ok = true;
  while (in_left > 0) {
    char* dst = out.data() + done;
    size_t out_left = out.size() - done;
    const size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
    done = out.size() - out_left;
    if (r != static_cast<size_t>(-1)) {
      // iconv counts characters it could not map exactly; strictness wants none.
      if (r > 0) ok = false;
      break;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    ok = false;  // EILSEQ or EINVAL: an invalid or cut-off sequence
    break;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(done);
  return out;
}

}  // namespace

std::optional<std::string> cp949_to_utf8(std::string_view bytes) { return iconv_convert(bytes, "UTF-8", "CP949"); }
std::optional<std::string> utf8_to_cp949(std::string_view text) { return iconv_convert(text, "CP949", "UTF-8"); }

#endif

}  // namespace zendri::sheets
