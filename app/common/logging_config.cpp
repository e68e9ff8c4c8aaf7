#include "app/common/logging_config.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <system_error>
#include <utility>

#include "app/common/local_time.hpp"
#include "app/common/paths.hpp"
#include "app/common/utils.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zendri::common {

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr std::string_view LINE_BREAK = "\r\n";
#else
constexpr std::string_view LINE_BREAK = "\n";
#endif

// The log is for its user only (values may be logged in full): owner read and
// write, also for a file an older version created with wider rights.
std::FILE* open_for_append(const fs::path& file) {
#if defined(_WIN32)
  return _wfopen(file.c_str(), L"ab");
#else
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  (void)::fchmod(fd, 0600);
  std::FILE* stream = ::fdopen(fd, "ab");
  if (stream == nullptr) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return stream;
#endif
}

bool is_utf8_name(std::string_view encoding) {
  std::string folded;
  for (char ch : encoding) {
    if (ch != '-' && ch != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return folded == "utf8" || folded == "cp65001";
}

// Whether the stream is attached to something we can write to or read from.
bool stream_usable(std::FILE* stream) {
  if (stream == nullptr) return false;
#if defined(_WIN32)
  int fd = _fileno(stream);
  if (fd < 0) return false;
  intptr_t handle = _get_osfhandle(fd);
  return handle != -1 && handle != -2 && handle != 0;
#else
  int fd = fileno(stream);
  return fd >= 0 && fcntl(fd, F_GETFD) != -1;
#endif
}

#if defined(_WIN32)
std::wstring utf8_to_wide(std::string_view text) {
  if (text.empty()) return {};
  int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), needed);
  return wide;
}

// The console handle behind a stream, or null when the stream is not a console.
HANDLE console_handle(std::FILE* stream) {
  int fd = _fileno(stream);
  if (fd < 0) return nullptr;
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}
#endif

struct LoggerEntry {
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<RotatingLogSink> sink;
};

std::mutex& registry_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, LoggerEntry, std::less<>>& registry() {
  static std::map<std::string, LoggerEntry, std::less<>> loggers;
  return loggers;
}

void report_missing_log_file_once(const RotatingLogSink& sink, const std::string& error) {
  static std::once_flag once;
  std::call_once(once, [&] {
    _safe_print("로그 파일을 열 수 없어 로그 파일 없이 실행합니다 (" + path_to_utf8(sink.file()) + "): " + error);
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// RotatingLogSink

RotatingLogSink::RotatingLogSink(fs::path file, std::size_t limit, int backups)
    : file_(std::move(file)), limit_(limit), backups_(backups) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_locked();
}

RotatingLogSink::~RotatingLogSink() {
  if (stream_ != nullptr) std::fclose(stream_);
}

bool RotatingLogSink::open_locked() {
  if (stream_ != nullptr) return true;
  if (closed_) return false;
  stream_ = open_for_append(file_);
  if (stream_ == nullptr) {
    open_error_ = std::error_code(errno, std::generic_category()).message();
    return false;
  }
  open_error_.clear();
  std::error_code ec;
  auto size = fs::file_size(file_, ec);
  size_ = ec ? 0 : static_cast<std::size_t>(size);
  return true;
}

bool RotatingLogSink::ensure_open() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_locked();
}

void RotatingLogSink::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
}

bool RotatingLogSink::is_open() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stream_ != nullptr;
}

std::string RotatingLogSink::open_error() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_error_;
}

std::string RotatingLogSink::format_line(const spdlog::details::log_msg& msg) {
  const std::string stamp = local_time_text(msg.time, LOCAL_DATE_TIME);

  auto level = spdlog::level::to_string_view(msg.level);
  std::string line;
  line.reserve(msg.payload.size() + 40);
  line += '[';
  line += stamp;
  line += "] [";
  for (char ch : level) line += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  line += "] ";
  line.append(msg.payload.data(), msg.payload.size());
  line += LINE_BREAK;
  return line;
}

void RotatingLogSink::rotate_locked() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  auto numbered = [this](int n) {
    fs::path name = file_;
    // Appended piece by piece: GCC 12 at -O3 takes "." + a temporary string
    // for an overlapping copy (a false -Wrestrict alarm).
    name += '.';
    name += std::to_string(n);
    return name;
  };
  std::error_code ec;
  for (int i = backups_ - 1; i >= 1; --i) {
    fs::path source = numbered(i);
    if (!fs::exists(source, ec)) continue;
    fs::path target = numbered(i + 1);
    fs::remove(target, ec);
    fs::rename(source, target, ec);
  }
  if (backups_ > 0) {
    fs::path first = numbered(1);
    fs::remove(first, ec);
    fs::rename(file_, first, ec);
  } else {
    fs::remove(file_, ec);
  }
  // When a rename failed (the file is held by another program) the old file is
  // simply appended to again; records are never dropped for a failed rotation.
  open_locked();
}

void RotatingLogSink::sink_it_(const spdlog::details::log_msg& msg) {
  if (closed_) return;
  if (stream_ == nullptr && !open_locked()) return;
  const std::string line = format_line(msg);
  if (size_ > 0 && size_ + line.size() >= limit_) {
    rotate_locked();
    if (stream_ == nullptr) return;
  }
  size_t written = std::fwrite(line.data(), 1, line.size(), stream_);
  std::fflush(stream_);
  size_ += written;
}

void RotatingLogSink::flush_() {
  if (stream_ != nullptr) std::fflush(stream_);
}

// ---------------------------------------------------------------------------
// Logger registry

std::shared_ptr<spdlog::logger> get_logger(std::string_view name, const fs::path& data_dir) {
  std::lock_guard<std::mutex> lock(registry_mutex());
  const fs::path folder = data_dir / path_from_utf8(LOG_FOLDER_NAME);
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string folder_error = ec ? ec.message() : std::string();

  auto& loggers = registry();
  auto found = loggers.find(name);
  if (found != loggers.end()) {
    found->second.sink->ensure_open();
    found->second.logger->set_level(spdlog::level::info);
    return found->second.logger;
  }

  auto sink = std::make_shared<RotatingLogSink>(folder / path_from_utf8(LOG_FILE_NAME));
  if (!sink->is_open()) {
    report_missing_log_file_once(*sink, folder_error.empty() ? sink->open_error() : folder_error);
  }
  auto logger = std::make_shared<spdlog::logger>(std::string(name), sink);
  logger->set_level(spdlog::level::info);
  loggers.emplace(std::string(name), LoggerEntry{logger, sink});
  return logger;
}

std::shared_ptr<spdlog::logger> get_logger(std::string_view name) {
  return get_logger(name, app_data_dir());
}

void close_logger(std::string_view name) {
  LoggerEntry entry;
  {
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto found = registry().find(name);
    if (found == registry().end()) return;
    entry = std::move(found->second);
    registry().erase(found);
  }
  entry.sink->close();
}

void init_logging() {
#if !defined(_WIN32)
  // A console that went away (closed pipe) must not end the program on the next write.
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
#endif
  (void)console_encoding();
  (void)get_logger();
}

// ---------------------------------------------------------------------------
// Safe console output and input

std::string console_encoding() {
#if defined(_WIN32)
  return "cp" + std::to_string(GetACP());
#else
  static const std::string encoding = [] {
    const char* value = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* v = std::getenv(variable);
      if (v != nullptr && *v != '\0') {
        value = v;
        break;
      }
    }
    std::string locale_name = value == nullptr ? "" : value;
    // The C locale counts as UTF-8, as on every current desktop.
    if (locale_name.empty() || locale_name == "C" || locale_name == "POSIX") return std::string("UTF-8");
    if (locale_t loc = newlocale(LC_CTYPE_MASK, locale_name.c_str(), static_cast<locale_t>(nullptr))) {
      std::string codeset = nl_langinfo_l(CODESET, loc);
      freelocale(loc);
      if (!codeset.empty()) return codeset;
    }
    auto dot = locale_name.find('.');
    if (dot == std::string::npos) return std::string("UTF-8");
    auto at = locale_name.find('@', dot);
    return locale_name.substr(dot + 1, at == std::string::npos ? std::string::npos : at - dot - 1);
  }();
  return encoding;
#endif
}

std::string encode_for_console(std::string_view utf8, std::string_view encoding) {
  std::string out;
  out.reserve(utf8.size());
  if (is_utf8_name(encoding)) {
    for (size_t i = 0; i < utf8.size();) {
      size_t length = utf8_sequence_length(utf8, i);
      if (length == 0) {
        out += '?';
        ++i;
      } else {
        out.append(utf8.substr(i, length));
        i += length;
      }
    }
    return out;
  }
#if defined(_WIN32)
  UINT code_page = CP_ACP;
  if (encoding.size() > 2 && (encoding[0] == 'c' || encoding[0] == 'C')) {
    code_page = static_cast<UINT>(std::strtoul(std::string(encoding.substr(2)).c_str(), nullptr, 10));
  }
  for (size_t i = 0; i < utf8.size();) {
    size_t length = utf8_sequence_length(utf8, i);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    std::string_view one = utf8.substr(i, length);
    std::wstring wide = utf8_to_wide(one);
    i += length;
    char buffer[16];
    BOOL lossy = FALSE;
    int got = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                  buffer, sizeof buffer, "?", &lossy);
    if (got <= 0) {
      // No such code page (or none that takes these flags): ASCII stays as it is,
      // as without a converter elsewhere.
      out += length == 1 ? one : std::string_view("?");
    } else if (lossy) {
      out += '?';
    } else {
      out.append(buffer, static_cast<size_t>(got));
    }
  }
  return out;
#else
  iconv_t converter = iconv_open(std::string(encoding).c_str(), "UTF-8");
  const bool have_converter = converter != reinterpret_cast<iconv_t>(-1);
  for (size_t i = 0; i < utf8.size();) {
    size_t length = utf8_sequence_length(utf8, i);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    std::string one(utf8.substr(i, length));
    i += length;
    if (!have_converter) {
      out += length == 1 ? one : std::string("?");
      continue;
    }
    char buffer[16];
    char* in_ptr = one.data();
    size_t in_left = one.size();
    char* out_ptr = buffer;
    size_t out_left = sizeof buffer;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1) || in_left != 0) {
      out += '?';
    } else {
      // Close any shift state so each character stands alone.
      iconv(converter, nullptr, nullptr, &out_ptr, &out_left);
      out.append(buffer, static_cast<size_t>(out_ptr - buffer));
    }
  }
  if (have_converter) iconv_close(converter);
  return out;
#endif
}

void _safe_print(std::initializer_list<std::string_view> values, const PrintOptions& options) {
  try {
    std::FILE* stream = options.file != nullptr ? options.file : stdout;
    if (!stream_usable(stream)) return;
    std::string text;
    bool first = true;
    for (std::string_view value : values) {
      if (!first) text += options.sep;
      text += value;
      first = false;
    }
    text += options.end;
#if defined(_WIN32)
    if (HANDLE console = console_handle(stream)) {
      std::fflush(stream);
      std::wstring wide = utf8_to_wide(encode_for_console(text, "UTF-8"));
      DWORD written = 0;
      WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
#endif
    std::string encoded = encode_for_console(text, console_encoding());
    std::fwrite(encoded.data(), 1, encoded.size(), stream);
    if (options.flush) std::fflush(stream);
  } catch (...) {
    // Console output never fails the caller.
  }
}

void _safe_print(std::string_view text, const PrintOptions& options) { _safe_print({text}, options); }

std::string _safe_input(std::string_view prompt, std::FILE* in, std::FILE* out) {
  PrintOptions prompt_options;
  prompt_options.end = "";
  prompt_options.file = out;
  prompt_options.flush = true;
  try {
    if (!stream_usable(in)) {
      _safe_print(prompt, prompt_options);
      return {};
    }
    if (!prompt.empty()) _safe_print(prompt, prompt_options);
    std::string line;
    bool got_any = false;
    for (;;) {
      int ch = std::fgetc(in);
      if (ch == EOF) break;
      got_any = true;
      if (ch == '\n') break;
      line += static_cast<char>(ch);
    }
    if (!got_any || std::ferror(in)) {
      std::clearerr(in);
      _safe_print(prompt, prompt_options);
      return {};
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  } catch (...) {
    return {};
  }
}

std::string _safe_input(std::string_view prompt) { return _safe_input(prompt, stdin, stdout); }

}  // namespace zendri::common
