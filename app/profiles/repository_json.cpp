// The JSON text of the store and export files: strict UTF-8 checks, the fast
// reader (simdjson's tape) with the event reader for what it refuses, duplicate
// keys (the last one wins, in the first one's place), integers beyond 64 bits
// carried as written, and the writer.
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/common/utils.hpp"
#include "app/profiles/repository_files.hpp"

namespace zendri::profiles {

namespace {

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

}  // namespace

namespace repo_detail {

bool has_padding(const std::string& text) { return text.capacity() >= text.size() + simdjson::SIMDJSON_PADDING; }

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

bool reads_as_json_object(const std::string& text) {
  check_json_text(text);
  if (const auto is_object = TapeReader(text.size()).is_object_text(text, has_padding(text))) return *is_object;
  ObjectTextChecker checker;
  return Json::sax_parse(text.begin(), text.end(), &checker, nlohmann::detail::input_format_t::json, true, false);
}

}  // namespace repo_detail

Json _parse_json_text(std::string_view text) { return repo_detail::parse_document(text, false); }

std::string _dump_json_text(const Json& value) {
  std::string out;
  Writer(out).value(value, 0);
  return out;
}

}  // namespace zendri::profiles
