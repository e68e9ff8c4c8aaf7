#include "app/profiles/repository.hpp"

#include <simdjson.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/common/constants.hpp"
#include "app/common/logging_config.hpp"
#include "app/common/utils.hpp"

namespace zendri::profiles {

namespace fs = std::filesystem;

namespace {

// Console lines go through the safe console output, which never fails.
using common::_safe_print;

constexpr std::string_view kLegacyImageEvent = "이미지 클릭";

constexpr std::array<std::string_view, 16> kProfileKeys = {
    "max_rows",        "max_cols", "coordinates", "events",     "delays",        "repeat_modes",
    "repeat_counts",   "increment_modes", "modes", "headers",   "sheet_data",    "alignments",
    "column_widths",   "row_heights",     "start_coordinate",   "start_event"};

fs::path path_from_text(const std::string& text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string path_text(const fs::path& p) {
  const auto u8 = p.u8string();
  return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

bool ends_with_zip(const fs::path& p) {
  const std::string s = path_text(p);
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tail == ".zip";
}

std::string local_time_text(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  char buf[64];
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

[[noreturn]] void throw_errno(const std::string& what, const fs::path& p, int err) {
  throw fs::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

// ---------------------------------------------------------------------------
// Text checks before parsing

// Length of the valid UTF-8 sequence at p[i], or 0 (overlong forms, surrogates and
// code points above U+10FFFF are invalid, as in strict decoders).
size_t utf8_sequence(const unsigned char* p, size_t n, size_t i) {
  const unsigned char c = p[i];
  auto cont = [&](size_t k, unsigned char lo, unsigned char hi) {
    return i + k < n && p[i + k] >= lo && p[i + k] <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
  if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
  if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
  if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  return 0;
}

[[noreturn]] void throw_bad_utf8(const unsigned char* p, size_t i) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "UTF-8 텍스트가 아닙니다: 위치 %zu의 바이트 0x%02x를 읽을 수 없습니다.", i,
                static_cast<unsigned>(p[i]));
  throw Utf8DecodeError(buf);
}

// Strict UTF-8 over the whole text (Utf8DecodeError), then a leading byte-order
// mark, which the JSON reader would otherwise skip (JsonParseError).
void check_json_text(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // The vectorised check first; the byte loop below only runs to find the place
  // of the fault for the message.
  size_t i = simdjson::validate_utf8(text.data(), n) ? n : 0;
  while (i < n) {
    // ASCII runs eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const size_t len = utf8_sequence(p, n, i);
    if (len == 0) throw_bad_utf8(p, i);
    i += len;
  }
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    throw JsonParseError("JSON 텍스트 앞에 바이트 순서 표시(BOM)가 있습니다: line 1 column 1 (char 0)");
  }
}

[[noreturn]] void throw_too_deep() { throw JsonParseError("JSON 중첩이 너무 깊습니다."); }

// Duplicate keys of one object resolved the way JSON readers usually do: the first
// position, the last value. `order` is scratch space.
void remove_duplicate_keys(Json::object_t::Container& members, std::vector<size_t>& order) {
  const size_t n = members.size();
  if (n < 2) return;
  // Keys that rise in (length, text) order, as column and row numbers written in
  // order do, cannot repeat: no sort needed.
  bool rising = true;
  for (size_t i = 1; i < n && rising; ++i) {
    const std::string& a = members[i - 1].first;
    const std::string& b = members[i].first;
    rising = a.size() < b.size() || (a.size() == b.size() && a < b);
  }
  if (rising) return;
  order.resize(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int c = members[a].first.compare(members[b].first);
    return c < 0 || (c == 0 && a < b);
  });
  bool duplicates = false;
  for (size_t i = 1; i < n && !duplicates; ++i) duplicates = members[order[i]].first == members[order[i - 1]].first;
  if (!duplicates) return;
  // For every key: kept at its first index, with the value of its last one.
  std::vector<size_t> source(n, n);
  for (size_t i = 0; i < n;) {
    size_t j = i;
    while (j + 1 < n && members[order[j + 1]].first == members[order[i]].first) ++j;
    source[order[i]] = order[j];
    i = j + 1;
  }
  Json::object_t::Container kept;
  kept.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (source[i] != n) kept.emplace_back(members[i].first, std::move(members[source[i]].second));
  }
  members.swap(kept);
}

// Builds the ordered document straight from the reader's events. Members are
// appended without the per-key search of the ordered map (which makes large objects
// quadratic); duplicates are resolved when an object closes, the way JSON readers
// usually do: the first position, the last value.
class DocumentBuilder {
 public:
  using string_t = Json::string_t;
  using Members = Json::object_t::Container;

  explicit DocumentBuilder(Json& root) : root_(root) {}

  bool null() { return place(Json(nullptr)); }
  bool boolean(bool v) { return place(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return place(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return place(Json(v)); }
  bool number_float(Json::number_float_t v, const string_t& text) {
    // An integer beyond 64 bits reaches here as a real number, rounded: it is
    // kept exactly as written instead.
    if (common::is_json_integer_text(text)) return place(common::make_big_integer(text));
    // 1e400 and the like: no value that could be written back as JSON.
    if (!std::isfinite(v)) throw JsonParseError("JSON 숫자가 너무 큽니다: " + text);
    return place(Json(v));
  }
  bool string(string_t& v) { return place(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return false; }  // not produced by JSON text

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool end_object() {
    remove_duplicate_keys(stack_.back()->get_ref<Json::object_t&>(), order_);
    stack_.pop_back();
    return true;
  }
  bool key(string_t& k) {
    Members& members = stack_.back()->get_ref<Json::object_t&>();
    members.emplace_back(std::move(k), nullptr);
    pending_ = &members.back().second;
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string& token, const Exception& ex) {
    // A number beyond the range of a double (an integer of more than 308 digits
    // included): refused in words, as nothing could carry it through.
    if (ex.id == 406) throw JsonParseError("JSON 숫자가 너무 큽니다: " + shortened_number(token));
    throw JsonParseError(ex.what());
  }

 private:
  static std::string shortened_number(const std::string& token) {
    constexpr size_t kShown = 32;
    if (token.size() <= kShown) return token;
    return token.substr(0, kShown) + "… (" + std::to_string(token.size()) + "자)";
  }

  Json* store(Json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json* top = stack_.back();
    if (top->is_array()) {
      auto& items = top->get_ref<Json::array_t&>();
      items.emplace_back(std::move(v));
      return &items.back();
    }
    *pending_ = std::move(v);
    return pending_;
  }
  bool place(Json&& v) {
    store(std::move(v));
    return true;
  }
  bool open(Json::value_t kind) {
    if (stack_.size() >= MAX_JSON_NESTING) throw_too_deep();
    stack_.push_back(store(Json(kind)));
    return true;
  }

  Json& root_;
  std::vector<Json*> stack_;
  Json* pending_ = nullptr;
  std::vector<size_t> order_;
};

// The fast reader: simdjson parses the text into its own tape (vectorised, chosen
// for the processor at run time), which is then turned into the ordered document.
// It takes only what both readers agree on: whenever simdjson refuses the text
// (invalid JSON, an integer beyond 64 bits, nesting beyond its own limit) the
// event reader below decides, with its own results and messages.
class TapeReader {
 public:
  // simdjson's parser keeps its buffers between reads: allocating them afresh for
  // every read costs more than the parse itself (every page is new). Texts up to
  // this size share one parser; larger ones get their own, freed afterwards.
  static constexpr size_t REUSED_PARSER_BYTES = size_t{32} << 20;

  explicit TapeReader(size_t text_size) {
    if (text_size <= REUSED_PARSER_BYTES) {
      static std::mutex shared_mutex;
      static simdjson::dom::parser shared_parser;
      lock_ = std::unique_lock<std::mutex>(shared_mutex);
      parser_ = &shared_parser;
    } else {
      own_ = std::make_unique<simdjson::dom::parser>();
      parser_ = own_.get();
    }
  }

  // False when simdjson refuses the text; `out` is then unchanged. `padded`: the
  // text's buffer holds SIMDJSON_PADDING readable bytes after its end, so that it
  // need not be copied.
  bool read(std::string_view text, bool padded, Json& out) {
    simdjson::dom::element root;
    if (parser_->parse(text.data(), text.size(), !padded).get(root) != simdjson::SUCCESS) return false;
    out = convert(root, 0);
    return true;
  }

  // False when simdjson refuses the text; otherwise whether the top level is an
  // object nesting no deeper than the reader allows.
  std::optional<bool> is_object_text(std::string_view text, bool padded) {
    simdjson::dom::element root;
    if (parser_->parse(text.data(), text.size(), !padded).get(root) != simdjson::SUCCESS) return std::nullopt;
    return root.type() == simdjson::dom::element_type::OBJECT && depth_within_limit(root, 0);
  }

 private:
  // The value of an element whose type is known.
  template <typename T>
  static T scalar(simdjson::dom::element e) {
    T value{};
    if (e.get(value) != simdjson::SUCCESS) return T{};
    return value;
  }

  Json convert(simdjson::dom::element e, size_t depth) {
    using simdjson::dom::element_type;
    switch (e.type()) {
      case element_type::OBJECT: {
        if (depth >= MAX_JSON_NESTING) throw_too_deep();
        Json object(Json::value_t::object);
        auto& members = object.get_ref<Json::object_t&>();
        simdjson::dom::object fields;
        if (e.get(fields) != simdjson::SUCCESS) return object;
        members.reserve(fields.size());
        for (const auto field : fields) members.emplace_back(std::string(field.key), convert(field.value, depth + 1));
        remove_duplicate_keys(members, order_);
        return object;
      }
      case element_type::ARRAY: {
        if (depth >= MAX_JSON_NESTING) throw_too_deep();
        Json array(Json::value_t::array);
        auto& items = array.get_ref<Json::array_t&>();
        simdjson::dom::array values;
        if (e.get(values) != simdjson::SUCCESS) return array;
        items.reserve(values.size());
        for (const auto value : values) items.push_back(convert(value, depth + 1));
        return array;
      }
      case element_type::STRING:
        return Json(std::string(scalar<std::string_view>(e)));
      case element_type::INT64: {
        // As the event reader: integers without a sign are unsigned. (The integer
        // -0 comes out as the unsigned 0; it is written as 0 either way.)
        const auto v = scalar<int64_t>(e);
        return v >= 0 ? Json(static_cast<uint64_t>(v)) : Json(v);
      }
      case element_type::UINT64:
        return Json(scalar<uint64_t>(e));
      case element_type::DOUBLE:
        return Json(scalar<double>(e));
      case element_type::BOOL:
        return Json(scalar<bool>(e));
      case element_type::NULL_VALUE:
        return Json(nullptr);
    }
    return Json(nullptr);
  }

  bool depth_within_limit(simdjson::dom::element e, size_t depth) {
    using simdjson::dom::element_type;
    if (e.type() == element_type::OBJECT) {
      simdjson::dom::object fields;
      if (depth >= MAX_JSON_NESTING || e.get(fields) != simdjson::SUCCESS) return false;
      for (const auto field : fields) {
        if (!depth_within_limit(field.value, depth + 1)) return false;
      }
    } else if (e.type() == element_type::ARRAY) {
      simdjson::dom::array values;
      if (depth >= MAX_JSON_NESTING || e.get(values) != simdjson::SUCCESS) return false;
      for (const auto value : values) {
        if (!depth_within_limit(value, depth + 1)) return false;
      }
    }
    return true;
  }

  std::unique_lock<std::mutex> lock_;
  std::unique_ptr<simdjson::dom::parser> own_;
  simdjson::dom::parser* parser_ = nullptr;
  std::vector<size_t> order_;
};

// Whether a text read by read_file can be handed to simdjson without a copy.
bool has_padding(const std::string& text) { return text.capacity() >= text.size() + simdjson::SIMDJSON_PADDING; }

// Checks JSON text without building anything: true when it parses, nests no deeper
// than the reader allows and its top level is an object.
class ObjectTextChecker {
 public:
  using string_t = Json::string_t;
  bool null() { return first_value(false); }
  bool boolean(bool) { return first_value(false); }
  bool number_integer(Json::number_integer_t) { return first_value(false); }
  bool number_unsigned(Json::number_unsigned_t) { return first_value(false); }
  bool number_float(Json::number_float_t v, const string_t&) { return std::isfinite(v) && first_value(false); }
  bool string(string_t&) { return first_value(false); }
  bool binary(Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return first_value(true) && ++depth_ <= MAX_JSON_NESTING; }
  bool start_array(std::size_t) { return first_value(false) && ++depth_ <= MAX_JSON_NESTING; }
  bool end_object() { return --depth_, true; }
  bool end_array() { return --depth_, true; }
  bool key(string_t&) { return true; }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  bool first_value(bool is_object) {
    if (seen_) return true;
    seen_ = true;
    return is_object;
  }
  size_t depth_ = 0;
  bool seen_ = false;
};

// ---------------------------------------------------------------------------
// Writing JSON text

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void value(const Json& v, size_t level) {
    switch (v.type()) {
      case Json::value_t::object: {
        if (v.empty()) {
          out_ += "{}";
          return;
        }
        out_ += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
          if (!first) out_ += ',';
          first = false;
          newline(level + 1);
          string(it.key());
          out_ += ": ";
          value(it.value(), level + 1);
        }
        newline(level);
        out_ += '}';
        return;
      }
      case Json::value_t::array: {
        if (v.empty()) {
          out_ += "[]";
          return;
        }
        out_ += '[';
        bool first = true;
        for (const auto& e : v) {
          if (!first) out_ += ',';
          first = false;
          newline(level + 1);
          value(e, level + 1);
        }
        newline(level);
        out_ += ']';
        return;
      }
      case Json::value_t::string:
        string(v.get_ref<const std::string&>());
        return;
      case Json::value_t::boolean:
        out_ += v.get<bool>() ? "true" : "false";
        return;
      case Json::value_t::number_integer:
        integer(v.get<int64_t>());
        return;
      case Json::value_t::number_unsigned:
        integer(v.get<uint64_t>());
        return;
      case Json::value_t::number_float: {
        const double d = v.get<double>();
        if (!std::isfinite(d)) throw std::invalid_argument("JSON으로 쓸 수 없는 숫자입니다: " + common::format_real(d));
        out_ += common::format_real(d);
        return;
      }
      case Json::value_t::binary: {
        // Only the reader's big integers, written back as they were read.
        const auto big = common::big_integer_text(v);
        if (!big || !common::is_json_integer_text(*big)) throw std::invalid_argument("JSON으로 쓸 수 없는 값입니다.");
        out_ += *big;
        return;
      }
      default:  // null (and the library's internal kind "discarded", which records never hold)
        out_ += "null";
        return;
    }
  }

 private:
  template <typename T>
  void integer(T n) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    out_.append(buf, res.ptr);
  }

  void newline(size_t level) {
    out_ += '\n';
    out_.append(level * 2, ' ');
  }

  // Escapes the quote, the backslash and control characters; everything else,
  // Korean included, is written as itself. Text that is not UTF-8 is refused so
  // that no file is written that could not be read back.
  void string(std::string_view s) {
    out_ += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t start = 0;
    for (size_t i = 0; i < n;) {
      const unsigned char c = p[i];
      if (c >= 0x80) {
        const size_t len = utf8_sequence(p, n, i);
        if (len == 0) throw Utf8DecodeError("저장할 텍스트가 올바른 UTF-8이 아닙니다.");
        i += len;
        continue;
      }
      if (c >= 0x20 && c != '"' && c != '\\') {
        ++i;
        continue;
      }
      out_.append(s.data() + start, i - start);
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        default: {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out_ += buf;
        }
      }
      start = ++i;
    }
    out_.append(s.data() + start, n - start);
    out_ += '"';
  }

  std::string& out_;
};

// ---------------------------------------------------------------------------
// Files

// The whole file; more than `limit` bytes raises the import size message.
std::string read_file(const fs::path& p, uintmax_t limit = UINTMAX_MAX) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw_errno("파일을 열 수 없습니다", p, errno ? errno : EIO);
  std::string data;
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  // Room for the padding the JSON reader wants after the text.
  if (!ec && size <= limit) data.reserve(static_cast<size_t>(size) + simdjson::SIMDJSON_PADDING);
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    // The size was checked before; a file that grew since is refused the same way.
    if (data.size() + got > limit) throw ProfileError("가져오기 파일이 너무 큽니다.");
    data.append(buf, got);
  }
  if (in.bad()) throw_errno("파일을 읽을 수 없습니다", p, EIO);
  return data;
}

#ifdef _WIN32
void write_file(const fs::path& p, std::string_view data, bool durable) {
  FILE* f = _wfopen(p.c_str(), L"wb");
  if (!f) throw_errno("파일을 쓸 수 없습니다", p, errno);
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size() && std::fflush(f) == 0 &&
                  (!durable || _commit(_fileno(f)) == 0);
  const int err = errno;
  if (std::fclose(f) != 0 || !ok) throw_errno("파일을 쓸 수 없습니다", p, ok ? errno : err);
}

void replace_file(const fs::path& from, const fs::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw fs::filesystem_error("파일을 바꿀 수 없습니다", from, to,
                               std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  }
}

void sync_folder(const fs::path&) {}  // MOVEFILE_WRITE_THROUGH has flushed the move
#else
void write_file(const fs::path& p, std::string_view data, bool durable) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw_errno("파일을 쓸 수 없습니다", p, errno);
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      throw_errno("파일을 쓸 수 없습니다", p, err);
    }
    done += static_cast<size_t>(w);
  }
  if (durable && ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    throw_errno("파일을 디스크에 기록할 수 없습니다", p, err);
  }
  if (::close(fd) != 0) throw_errno("파일을 쓸 수 없습니다", p, errno);
}

void replace_file(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    throw fs::filesystem_error("파일을 바꿀 수 없습니다", from, to, std::error_code(errno, std::generic_category()));
  }
}

// Makes a rename in the folder durable.
void sync_folder(const fs::path& folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw_errno("폴더를 열 수 없습니다", dir, errno);
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; the rename itself has happened.
  if (rc != 0 && err != EINVAL && err != ENOTSUP) throw_errno("폴더를 디스크에 기록할 수 없습니다", dir, err);
}
#endif

// True when a store file exists that load_profiles would read as no profiles
// although it may hold something: unreadable, not UTF-8, not JSON, or not an object.
bool store_needs_keeping(const fs::path& store) {
  std::error_code ec;
  const auto status = fs::status(store, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  std::string text;
  try {
    text = read_file(store);
    check_json_text(text);
    if (const auto is_object = TapeReader(text.size()).is_object_text(text, has_padding(text))) return !*is_object;
    ObjectTextChecker checker;
    return !Json::sax_parse(text.begin(), text.end(), &checker, nlohmann::detail::input_format_t::json, true, false);
  } catch (const std::exception&) {
    return true;
  }
}

// Moves an unreadable store aside under a name that is not taken; returns its path.
fs::path keep_aside(const fs::path& store) {
  const std::string base = path_text(store.filename()) + ".unreadable-" + local_time_text("%Y%m%d-%H%M%S");
  fs::path aside = store.parent_path() / path_from_text(base);
  for (int i = 2; fs::exists(aside); ++i) aside = store.parent_path() / path_from_text(base + "-" + std::to_string(i));
  replace_file(store, aside);
  return aside;
}

// ---------------------------------------------------------------------------
// ZIP

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

// ---------------------------------------------------------------------------

namespace {

Json parse_document(std::string_view text, bool padded) {
  check_json_text(text);
  Json document;
  if (TapeReader(text.size()).read(text, padded, document)) return document;
  DocumentBuilder builder(document);
  try {
    Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true, false);
  } catch (const Json::exception& e) {
    throw JsonParseError(e.what());
  }
  return document;
}

}  // namespace

Json _parse_json_text(std::string_view text) { return parse_document(text, false); }

std::string _dump_json_text(const Json& value) {
  std::string out;
  Writer(out).value(value, 0);
  return out;
}

void _normalize_profile_data_in_place(Json& record) {
  if (!record.is_object()) return;
  for (const char* key : {"images", "image_regions", "image_max_retries"}) record.erase(key);

  auto events = record.find("events");
  if (events == record.end()) {
    record["events"] = Json::object();
  } else if (events->is_object()) {
    for (auto& [key, value] : events->items()) {
      std::string name = common::normalize_event_value(value);
      if (name == kLegacyImageEvent || (!name.empty() && !common::is_catalogue_event(name))) name.clear();
      value = std::move(name);
    }
  }

  auto modes = record.find("modes");
  if (modes == record.end()) {
    record["modes"] = Json::object();
  } else if (modes->is_object()) {
    for (auto& [key, value] : modes->items()) {
      if (value.is_string() && value.get_ref<const std::string&>() == "image") value = "coord";
    }
  }

  auto start_event = record.find("start_event");
  if (start_event != record.end()) {
    std::string name = common::normalize_event_value(*start_event);
    if (name == kLegacyImageEvent) name.clear();
    *start_event = std::move(name);
  }
}

Json _normalize_profile_data(const Json& record) {
  Json copy = record;
  _normalize_profile_data_in_place(copy);
  return copy;
}

ProfileStore load_profiles(const fs::path& store_path) {
  std::error_code ec;
  if (!fs::exists(store_path, ec)) return Json::object();
  std::string text;
  Json document;
  try {
    text = read_file(store_path);
    document = parse_document(text, has_padding(text));
  } catch (const Utf8DecodeError&) {
    throw;  // the caller decides; this is not a file that merely failed to parse
  } catch (const std::exception& e) {
    _safe_print(std::string("프로파일 파일 로드 실패: ") + e.what());
    return Json::object();
  }
  if (!document.is_object()) return Json::object();
  for (auto& [name, record] : document.items()) {
    if (record.is_object()) _normalize_profile_data_in_place(record);
  }
  return document;
}

bool save_profiles(const fs::path& store_path, const ProfileStore& profiles, fs::path* kept_aside) {
  const fs::path folder = store_path.parent_path();
  fs::path tmp = store_path;
  tmp += ".tmp";
  fs::path aside;
  bool renamed = false;
  try {
    if (!folder.empty()) fs::create_directories(folder);
    write_file(tmp, _dump_json_text(profiles), true);
    // Nothing the user had is destroyed: a store this program could not read is
    // kept beside the new one.
    if (store_needs_keeping(store_path)) {
      aside = keep_aside(store_path);
      _safe_print("읽을 수 없는 프로파일 파일을 보관했습니다: " + path_text(aside));
    }
    replace_file(tmp, store_path);
    renamed = true;
    if (kept_aside != nullptr) *kept_aside = aside;
    sync_folder(folder);
    return true;
  } catch (const std::exception& e) {
    _safe_print(std::string("프로파일 저장 실패: ") + e.what());
    std::error_code ignored;
    fs::remove(tmp, ignored);
    if (!renamed && !aside.empty() && !fs::exists(store_path, ignored)) {
      fs::rename(aside, store_path, ignored);  // best effort: put it back
    }
    throw;
  }
}

bool delete_profile(const fs::path& store_path, std::string_view profile_name) {
  ProfileStore profiles = load_profiles(store_path);
  const std::string name(profile_name);
  if (!profiles.contains(name)) return false;
  profiles.erase(name);
  save_profiles(store_path, profiles);
  return true;
}

std::string _sanitize_profile_filename(std::string_view profile_name) {
  static constexpr std::string_view kForbidden = "<>:\"/\\|?*";
  std::string out;
  out.reserve(profile_name.size());
  bool in_run = false;
  for (char ch : profile_name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || kForbidden.find(ch) != std::string_view::npos) {
      if (!in_run) out += '_';
      in_run = true;
    } else {
      out += ch;
      in_run = false;
    }
  }
  const size_t first = out.find_first_not_of(" .");
  if (first == std::string::npos) return "profile";
  const size_t last = out.find_last_not_of(" .");
  return out.substr(first, last - first + 1);
}

bool _looks_like_profile_data(const Json& value) {
  if (!value.is_object()) return false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    for (auto key : kProfileKeys) {
      if (it.key() == key) return true;
    }
  }
  return false;
}

ProfileStore _extract_import_profiles(const Json& document, std::string_view fallback_name) {
  ProfileStore result = Json::object();
  if (!document.is_object()) return result;
  std::vector<std::pair<std::string_view, const Json*>> candidates;
  const auto profiles = document.find("profiles");
  if (profiles != document.end() && profiles->is_object()) {
    for (auto it = profiles->begin(); it != profiles->end(); ++it) candidates.emplace_back(it.key(), &it.value());
  } else if (_looks_like_profile_data(document)) {
    candidates.emplace_back(fallback_name, &document);
  } else {
    for (auto it = document.begin(); it != document.end(); ++it) candidates.emplace_back(it.key(), &it.value());
  }
  for (const auto& [key, value] : candidates) {
    const std::string name(common::trim_whitespace(key));
    if (name.empty() || !_looks_like_profile_data(*value)) continue;
    Json record = _normalize_profile_data(*value);
    auto [ok, message] = _validate_profile_data(record);
    if (!ok) throw ProfileError("프로파일 '" + name + "' 검증 실패: " + message);
    result[name] = std::move(record);
  }
  return result;
}

std::string _make_unique_profile_name(std::string_view profile_name, const ProfileStore& existing) {
  std::string name(profile_name);
  if (!existing.contains(name)) return name;
  for (uint64_t index = 2;; ++index) {
    std::string candidate = name + " (" + std::to_string(index) + ")";
    if (!existing.contains(candidate)) return candidate;
  }
}

void _validate_import_file_size(const fs::path& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) throw ProfileError("파일을 확인할 수 없습니다: " + ec.message() + ": '" + path_text(path) + "'");
  const uintmax_t limit = ends_with_zip(path) ? MAX_ZIP_IMPORT_BYTES : MAX_JSON_IMPORT_BYTES;
  if (size > limit) throw ProfileError("가져오기 파일이 너무 큽니다.");
}

std::string _read_zip_profile_json(std::string_view archive) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (!source) {
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ZipReadError(message);
  }
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!zip) {
    zip_source_free(source);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ZipReadError(message);
  }
  zip_error_fini(&error);

  // Only the member at the archive's root, named exactly so.
  const zip_int64_t index = zip_name_locate(zip.get(), "profile.json", ZIP_FL_ENC_RAW);
  if (index < 0) throw ProfileError("ZIP 패키지에 profile.json 파일이 없습니다.");
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    throw ZipReadError(zip_strerror(zip.get()));
  }
  if (stat.size > MAX_PROFILE_JSON_BYTES) throw ProfileError("profile.json 파일이 너무 큽니다.");

  std::unique_ptr<zip_file_t, ZipFileCloser> member(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0));
  if (!member) throw ZipReadError(zip_strerror(zip.get()));
  const auto declared = static_cast<size_t>(stat.size);
  std::string text(declared, '\0');
  size_t done = 0;
  while (done < declared) {
    const zip_int64_t got = zip_fread(member.get(), text.data() + done, declared - done);
    if (got < 0) throw ZipReadError(zip_file_strerror(member.get()));
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  if (done != declared) throw ZipReadError("profile.json의 실제 크기가 선언된 크기와 다릅니다.");
  // Reading on to the end lets the reader check the checksum; one byte more than
  // declared is a broken member, and nothing beyond it is produced.
  char extra = 0;
  const zip_int64_t more = zip_fread(member.get(), &extra, 1);
  if (more < 0) throw ZipReadError(zip_file_strerror(member.get()));
  if (more > 0) throw ZipReadError("profile.json의 실제 크기가 선언된 크기와 다릅니다.");
  return text;
}

ProfileStore _import_profiles_from_bytes(std::string_view data, bool is_zip, std::string_view fallback_name) {
  if (is_zip) {
    const std::string text = _read_zip_profile_json(data);
    return _extract_import_profiles(_parse_json_text(text), fallback_name);
  }
  return _extract_import_profiles(_parse_json_text(data), fallback_name);
}

ProfileStore import_profiles_from_file(const fs::path& path) {
  _validate_import_file_size(path);
  const bool is_zip = ends_with_zip(path);
  const std::string data = read_file(path, is_zip ? MAX_ZIP_IMPORT_BYTES : MAX_JSON_IMPORT_BYTES);
  return _import_profiles_from_bytes(data, is_zip, path_text(path.stem()));
}

void export_profile_to_file(const ProfileStore& profiles, std::string_view profile_name, const fs::path& destination) {
  const std::string name(profile_name);
  const auto it = profiles.find(name);
  if (it == profiles.end()) throw ProfileError("프로파일 '" + name + "'을 찾을 수 없습니다.");
  Json document = Json::object();
  document["format"] = EXPORT_FORMAT;
  document["version"] = EXPORT_VERSION;
  document["exported_at"] = local_time_text("%Y-%m-%d %H:%M:%S");
  document["profiles"] = Json::object();
  document["profiles"][name] = it->is_object() ? _normalize_profile_data(*it) : *it;
  write_file(destination, _dump_json_text(document), false);
}

}  // namespace zendri::profiles
