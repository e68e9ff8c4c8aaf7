#include "app/common/log_values.hpp"

#include <atomic>
#include <system_error>

#include "app/common/durable_file.hpp"
#include "app/common/logging_config.hpp"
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

std::string masked_parse_error(std::string_view message) {
  static constexpr std::string_view QUOTE = "last read: '";
  const std::size_t start = message.find(QUOTE);
  const std::size_t end = message.rfind('\'');
  if (start == std::string_view::npos || end < start + QUOTE.size()) return std::string(message);
  const std::size_t value = start + QUOTE.size();
  std::string out(message.substr(0, value));
  out += value_for_log(message.substr(value, end - value));
  out.append(message.substr(end));
  return out;
}

void set_log_values_in_full(bool in_full) { g_in_full.store(in_full, std::memory_order_relaxed); }

bool log_values_in_full() { return g_in_full.load(std::memory_order_relaxed); }

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Whether a record of the log file begins at text[at]: "[YYYY-MM-DD HH:MM:SS] ".
bool is_record_start(std::string_view text, std::size_t at) {
  static constexpr std::string_view SHAPE = "[0000-00-00 00:00:00] ";
  if (text.size() - at < SHAPE.size()) return false;
  for (std::size_t k = 0; k < SHAPE.size(); ++k) {
    const char ch = text[at + k];
    if (SHAPE[k] == '0' ? !is_digit(ch) : ch != SHAPE[k]) return false;
  }
  return true;
}

// "B3", "AA120": the cell a paste line names.
bool is_cell_ref(std::string_view ref) {
  std::size_t letters = 0;
  while (letters < ref.size() && ref[letters] >= 'A' && ref[letters] <= 'Z') ++letters;
  if (letters == 0 || letters == ref.size()) return false;
  for (std::size_t k = letters; k < ref.size(); ++k) {
    if (!is_digit(ref[k])) return false;
  }
  return true;
}

// Whether a quoted value is already in masked_value's form.
bool looks_masked(std::string_view value) {
  static constexpr std::string_view TAIL = "자)";
  if (value.size() < TAIL.size() + 2 || value.substr(value.size() - TAIL.size()) != TAIL) return false;
  std::size_t open = value.size() - TAIL.size();
  std::size_t digits = 0;
  while (open > 0 && is_digit(value[open - 1])) --open, ++digits;
  if (digits == 0 || open == 0 || value[open - 1] != '(') return false;
  if (open == 1) return true;  // "(0자)"
  std::string_view shown = value.substr(0, open - 1);
  if (shown.back() != ' ') return false;
  shown.remove_suffix(1);
  if (shown.empty()) return false;
  const std::size_t first = shown.front() == '*' ? 1 : utf8_sequence_length(shown, 0);
  if (first == 0) return false;
  const std::string_view stars = shown.substr(first);
  return stars.size() <= MASKED_VALUE_MAX_STARS && stars.find_first_not_of('*') == std::string_view::npos;
}

// One record (its line break included) with a paste line's value masked.
std::string mask_record(std::string_view record, std::size_t* masked) {
  static constexpr std::string_view PASTE = ": 붙여넣기 '";
  std::size_t body_end = record.size();
  if (body_end > 0 && record[body_end - 1] == '\n') --body_end;
  if (body_end > 0 && record[body_end - 1] == '\r') --body_end;
  const std::size_t level_end = record.find("] ", 22);
  if (level_end == std::string_view::npos || level_end >= body_end) return std::string(record);
  const std::size_t message = level_end + 2;
  const std::size_t paste = record.find(PASTE, message);
  if (paste == std::string_view::npos || paste >= body_end || !is_cell_ref(record.substr(message, paste - message))) {
    return std::string(record);
  }
  const std::size_t value_start = paste + PASTE.size();
  if (body_end <= value_start || record[body_end - 1] != '\'') return std::string(record);
  const std::string_view value = record.substr(value_start, body_end - 1 - value_start);
  if (looks_masked(value)) return std::string(record);
  if (masked != nullptr) ++*masked;
  std::string out(record.substr(0, value_start));
  out += masked_value(value);
  out.append(record.substr(body_end - 1));
  return out;
}

}  // namespace

std::string mask_logged_text(std::string_view text, std::size_t* masked) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    // A record runs to the next line that begins a record (a value with line
    // breaks spans several lines).
    std::size_t end = start;
    for (;;) {
      end = text.find('\n', end);
      if (end == std::string_view::npos) {
        end = text.size();
        break;
      }
      ++end;
      if (end == text.size() || is_record_start(text, end)) break;
    }
    const std::string_view record = text.substr(start, end - start);
    if (is_record_start(text, start)) {
      out += mask_record(record, masked);
    } else {
      out.append(record);
    }
    start = end;
  }
  return out;
}

std::size_t mask_logged_values(const std::filesystem::path& log_folder) {
  // The largest file a log can hold: one record longer than the rotation limit is
  // written whole; anything far beyond is not ours to rewrite.
  constexpr std::uintmax_t READ_LIMIT = 64ull * 1024 * 1024;
  std::size_t total = 0;
  for (int n = 0; n <= LOG_BACKUP_COUNT; ++n) {
    std::filesystem::path file = log_folder / path_from_utf8(LOG_FILE_NAME);
    if (n > 0) {
      file += '.';
      file += std::to_string(n);
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    try {
      const std::string text = read_file_limited(file, READ_LIMIT);
      std::size_t masked = 0;
      const std::string out = mask_logged_text(text, &masked);
      if (masked == 0) continue;
      replace_file_durably(file, out);
      total += masked;
    } catch (const std::exception&) {
      // Left as it is: a file another program holds is tried again next time.
    }
  }
  return total;
}

StartSettings apply_settings_at_start(const std::filesystem::path& settings_file,
                                      const std::filesystem::path& log_folder) {
  StartSettings start;
  std::string error;
  start.settings = load_app_settings(settings_file, &error);
  if (!error.empty()) start.log_lines.push_back(error + " (" + path_to_utf8(settings_file) + ")");
  set_log_values_in_full(start.settings.log_values_in_full);
  if (!start.settings.log_values_in_full) {
    if (const std::size_t masked = mask_logged_values(log_folder); masked > 0) {
      start.log_lines.push_back("이전 로그에 남아 있던 셀 값 " + std::to_string(masked) + "개를 가렸습니다.");
    }
  }
  return start;
}

}  // namespace zendri::common
