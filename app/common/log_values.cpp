#include "app/common/log_values.hpp"

#include <atomic>

#include <spdlog/logger.h>

#include "app/common/paths.hpp"
#include "app/common/utils.hpp"

namespace zendri::common {

namespace {

std::atomic<bool> g_in_full{false};

// The code point of the valid sequence of `length` bytes at text[i].
char32_t code_point(std::string_view text, std::size_t i, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

// Letters and pictographs a masked value may begin with. Everything else (digits
// of every script, circled and superscript numbers, punctuation, spaces, controls)
// is shown as "*": a list of what may be shown leaves no digit form out by mistake.
bool may_show(char32_t cp) {
  const auto in = [cp](char32_t low, char32_t high) { return cp >= low && cp <= high; };
  return in(U'A', U'Z') || in(U'a', U'z') ||
         (in(0x00C0, 0x024F) && cp != 0x00D7 && cp != 0x00F7) ||  // Latin letters, not × ÷
         in(0x0370, 0x03FF) || in(0x0400, 0x052F) ||              // Greek, Cyrillic
         in(0x1100, 0x11FF) || in(0x3131, 0x318E) ||              // Hangul jamo
         in(0xAC00, 0xD7A3) ||                                    // Hangul syllables
         in(0x3041, 0x30FF) ||                                    // kana
         in(0x3400, 0x4DBF) || in(0x4E00, 0x9FFF) ||              // CJK ideographs
         in(0x1F300, 0x1F5FF) || in(0x1F600, 0x1F64F) || in(0x1F680, 0x1F6FF) || in(0x1F900, 0x1FAFF);
}

}  // namespace

std::string masked_value(std::string_view text) {
  std::size_t count = 0;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_sequence_length(text, i);
    if (count == 0) {
      if (length > 0 && may_show(code_point(text, i, length))) {
        out.append(text.substr(i, length));
      } else {
        out += '*';
      }
    } else if (count <= MASKED_VALUE_MAX_STARS) {
      out += '*';
    }
    i += length == 0 ? 1 : length;
    ++count;
  }
  if (!out.empty()) out += ' ';
  out += '(';
  out += std::to_string(count);
  out += "자)";
  return out;
}

std::string value_for_log(std::string_view text) {
  if (!g_in_full.load(std::memory_order_relaxed)) return masked_value(text);
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

void set_log_values_in_full(bool in_full) { g_in_full.store(in_full, std::memory_order_relaxed); }

bool log_values_in_full() { return g_in_full.load(std::memory_order_relaxed); }

AppSettings apply_settings_at_start(const std::filesystem::path& file, spdlog::logger* log) {
  std::string error;
  AppSettings settings = load_app_settings(file, &error);
  if (!error.empty() && log != nullptr) {
    try {
      log->info("{} ({})", error, path_to_utf8(file));
    } catch (...) {
      // The log is best effort; the defaults stand either way.
    }
  }
  set_log_values_in_full(settings.log_values_in_full);
  return settings;
}

}  // namespace zendri::common
