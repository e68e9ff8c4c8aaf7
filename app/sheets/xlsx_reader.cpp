#include "app/sheets/xlsx_reader.hpp"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

#include "app/sheets/number_format.hpp"

namespace zendri::sheets {

namespace {

const char* const kDamaged = "Excel 파일이 손상되었거나 올바른 xlsx 파일이 아니어서 열 수 없습니다.";
const char* const kEncrypted =
    "암호로 보호된 Excel 파일은 열 수 없습니다. Excel에서 암호를 해제하고 저장한 뒤 다시 여세요.";

std::string damaged(std::string_view part) {
  if (part.empty()) return kDamaged;
  return std::string(kDamaged) + " (" + std::string(part) + ")";
}

std::string too_much_inflated(uint64_t bytes) {
  return "Excel 파일 안의 데이터가 너무 큽니다 (압축을 풀면 " + std::to_string(bytes >> 20) +
         " MiB). 압축 폭탄일 수 있어 열지 않았습니다.";
}

std::string_view local_name(const XML_Char* name) {
  std::string_view n(name);
  const size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const XML_Char* attribute(const XML_Char** attrs, std::string_view wanted) {
  for (size_t i = 0; attrs[i] != nullptr; i += 2) {
    if (local_name(attrs[i]) == wanted) return attrs[i + 1];
  }
  return nullptr;
}

int64_t parse_int(std::string_view s, int64_t fallback = -1) {
  int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return (r.ec == std::errc() && r.ptr == s.data() + s.size()) ? v : fallback;
}

// A part path relative to the folder of `base` ("xl/workbook.xml" + "worksheets/
// sheet1.xml"); absolute targets start at the package root.
std::string resolve_target(std::string_view base, std::string_view target) {
  std::string path;
  if (!target.empty() && target[0] == '/') {
    path = std::string(target.substr(1));
  } else {
    const size_t slash = base.rfind('/');
    path = (slash == std::string_view::npos ? std::string() : std::string(base.substr(0, slash + 1))) +
           std::string(target);
  }
  // Dot segments.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string seg = path.substr(start, end - start);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string rels_path_of(std::string_view part) {
  const size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash + 1)) + "_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

// --- XML through expat -----------------------------------------------------------

// A handler set for one part: derived parsers override what they need. Errors in
// the handlers stop the parser; the message is raised after it returns.
class XmlPart {
 public:
  virtual ~XmlPart() = default;
  virtual void start(std::string_view name, const XML_Char** attrs) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void text(const XML_Char* s, int len) { (void)s, (void)len; }

  void fail(std::string message) {
    if (error.empty()) error = std::move(message);
    XML_StopParser(parser, XML_FALSE);
  }

  XML_Parser parser = nullptr;
  std::string error;
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attrs) {
  static_cast<XmlPart*>(data)->start(local_name(name), attrs);
}
void XMLCALL on_end(void* data, const XML_Char* name) { static_cast<XmlPart*>(data)->end(local_name(name)); }
void XMLCALL on_text(void* data, const XML_Char* s, int len) { static_cast<XmlPart*>(data)->text(s, len); }
// The parts of a package never declare a document type; one that does is not ours.
void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<XmlPart*>(data)->fail(kDamaged);
}

struct ParserCloser {
  void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// --- Part handlers -----------------------------------------------------------------

struct Relationships : XmlPart {
  std::map<std::string, std::pair<std::string, std::string>> by_id;  // id -> (type, target)
  void start(std::string_view name, const XML_Char** attrs) override {
    if (name != "Relationship") return;
    const XML_Char* id = attribute(attrs, "Id");
    const XML_Char* type = attribute(attrs, "Type");
    const XML_Char* target = attribute(attrs, "Target");
    const XML_Char* mode = attribute(attrs, "TargetMode");
    if (id == nullptr || target == nullptr || (mode != nullptr && std::string_view(mode) == "External")) return;
    by_id[id] = {type != nullptr ? type : "", target};
  }
  void end(std::string_view) override {}
  std::optional<std::string> target_of_type(std::string_view suffix) const {
    for (const auto& [id, rel] : by_id) {
      const std::string& type = rel.first;
      if (type.size() >= suffix.size() && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return rel.second;
      }
    }
    return std::nullopt;
  }
};

struct Workbook : XmlPart {
  struct Sheet {
    SheetInfo info;
    std::string rel_id;
  };
  std::vector<Sheet> sheets;
  bool date1904 = false;
  void start(std::string_view name, const XML_Char** attrs) override {
    if (name == "workbookPr") {
      if (const XML_Char* v = attribute(attrs, "date1904")) {
        date1904 = std::string_view(v) == "1" || std::string_view(v) == "true";
      }
    } else if (name == "sheet") {
      Sheet s;
      if (const XML_Char* v = attribute(attrs, "name")) s.info.name = v;
      if (const XML_Char* v = attribute(attrs, "id")) s.rel_id = v;
      if (const XML_Char* v = attribute(attrs, "state")) s.info.hidden = std::string_view(v) != "visible";
      sheets.push_back(std::move(s));
    }
  }
  void end(std::string_view) override {}
};

struct Styles : XmlPart {
  std::unordered_map<int64_t, std::string> custom;  // numFmtId -> code
  std::vector<int64_t> xf_formats;                   // cellXfs index -> numFmtId
  bool in_cell_xfs = false;
  void start(std::string_view name, const XML_Char** attrs) override {
    if (name == "numFmt") {
      const XML_Char* id = attribute(attrs, "numFmtId");
      const XML_Char* code = attribute(attrs, "formatCode");
      if (id != nullptr && code != nullptr) custom[parse_int(id)] = code;
    } else if (name == "cellXfs") {
      in_cell_xfs = true;
    } else if (name == "xf" && in_cell_xfs) {
      const XML_Char* id = attribute(attrs, "numFmtId");
      xf_formats.push_back(id != nullptr ? parse_int(id, 0) : 0);
    }
  }
  void end(std::string_view name) override {
    if (name == "cellXfs") in_cell_xfs = false;
  }
};

struct SharedStrings : XmlPart {
  std::vector<std::string> strings;
  std::string current;
  int in_si = 0;
  int in_phonetic = 0;
  bool in_t = false;
  void start(std::string_view name, const XML_Char** attrs) override {
    if (name == "sst") {
      if (const XML_Char* v = attribute(attrs, "uniqueCount")) {
        strings.reserve(static_cast<size_t>(std::clamp<int64_t>(parse_int(v, 0), 0, 1 << 20)));
      }
    } else if (name == "si") {
      ++in_si;
      current.clear();
    } else if (name == "rPh") {
      ++in_phonetic;
    } else if (name == "t" && in_si > 0 && in_phonetic == 0) {
      in_t = true;
    }
  }
  void end(std::string_view name) override {
    if (name == "si" && in_si > 0) {
      --in_si;
      // More distinct texts than a sheet may hold cells: not a table we open.
      if (strings.size() >= MAX_OPEN_CELLS) return fail(too_large_message());
      strings.push_back(std::move(current));
      current = std::string();
    } else if (name == "rPh" && in_phonetic > 0) {
      --in_phonetic;
    } else if (name == "t") {
      in_t = false;
    }
  }
  void text(const XML_Char* s, int len) override {
    if (in_t) current.append(s, static_cast<size_t>(len));
  }
};

// Days from 1970-01-01 of a civil date.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// An ISO 8601 date cell ("2024-01-15T13:45:00") as a serial number.
std::optional<double> iso_serial(std::string_view s, bool date1904) {
  int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double sec = 0;
  auto num = [&](size_t at, size_t len, int64_t& out) {
    if (at + len > s.size()) return false;
    return parse_int(s.substr(at, len)) >= 0 && (out = parse_int(s.substr(at, len)), true);
  };
  if (!num(0, 4, y) || s.size() < 10 || s[4] != '-' || !num(5, 2, mo) || s[7] != '-' || !num(8, 2, d)) {
    return std::nullopt;
  }
  if (s.size() >= 16 && s[10] == 'T') {
    if (!num(11, 2, h) || !num(14, 2, mi)) return std::nullopt;
    if (s.size() >= 19) {
      const auto r = std::from_chars(s.data() + 17, s.data() + s.size(), sec);
      if (r.ec != std::errc()) sec = 0;
    }
  }
  const int64_t days = days_from_civil(y, mo, d) - days_from_civil(date1904 ? 1904 : 1899, date1904 ? 1 : 12,
                                                                    date1904 ? 1 : 30);
  double serial = static_cast<double>(days);
  if (!date1904 && serial < 61) serial -= 1;  // before the 29 February 1900 that never was
  return serial + (static_cast<double>(h) * 3600 + static_cast<double>(mi) * 60 + sec) / 86400.0;
}

}  // namespace

// --- The book ------------------------------------------------------------------------

struct XlsxBook::Impl {
  std::string bytes;
  std::unique_ptr<zip_t, ZipCloser> zip;
  std::vector<SheetInfo> infos;
  std::vector<std::string> sheet_paths;
  std::string shared_strings_path;
  bool shared_loaded = false;
  std::vector<std::string> shared;
  bool date1904 = false;
  // Per style index: the format code, and whether it is General.
  std::vector<std::string> style_codes;
  std::vector<bool> style_general;
  uint64_t inflated_total = 0;

  // Checks a member before anything of it is inflated; its declared size.
  std::optional<std::pair<zip_uint64_t, uint64_t>> locate(const std::string& name, uint64_t limit) {
    const zip_int64_t index = zip_name_locate(zip.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      throw SheetFileError(damaged(name));
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      throw SheetFileError(kEncrypted);
    }
    if (st.size > limit || inflated_total + st.size > MAX_XLSX_TOTAL_BYTES) {
      throw SheetFileError(too_much_inflated(inflated_total + st.size));
    }
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > (1u << 20) && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > MAX_XLSX_RATIO) {
      throw SheetFileError(too_much_inflated(st.size));
    }
    return std::make_pair(static_cast<zip_uint64_t>(index), static_cast<uint64_t>(st.size));
  }

  // Inflates member `name` in pieces into `sink`; never more than declared.
  template <typename Sink>
  bool inflate(const std::string& name, uint64_t limit, Sink&& sink, const ReadProgress& progress = {}) {
    const auto found = locate(name, limit);
    if (!found) return false;
    const auto [index, declared] = *found;
    inflated_total += declared;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip.get(), index, 0));
    if (!file) {
      const int code = zip_error_code_zip(zip_get_error(zip.get()));
      if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
        throw SheetFileError(kEncrypted);
      }
      throw SheetFileError(damaged(name));
    }
    std::vector<char> buffer(1 << 18);
    uint64_t done = 0;
    for (;;) {
      const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
      if (got < 0) throw SheetFileError(damaged(name));
      if (got == 0) break;
      done += static_cast<uint64_t>(got);
      if (done > declared) throw SheetFileError(damaged(name));
      sink(buffer.data(), static_cast<size_t>(got), false);
      if (progress && declared > 0 && !progress(static_cast<double>(done) / static_cast<double>(declared))) {
        throw ReadCancelled();
      }
    }
    if (done != declared) throw SheetFileError(damaged(name));
    sink(buffer.data(), 0, true);
    return true;
  }

  // Parses member `name` with `handler`; false when the package has no such part.
  bool parse(const std::string& name, uint64_t limit, XmlPart& handler, const ReadProgress& progress = {}) {
    std::unique_ptr<XML_ParserStruct, ParserCloser> parser(XML_ParserCreate("UTF-8"));
    if (!parser) throw std::bad_alloc();
    handler.parser = parser.get();
    XML_SetUserData(parser.get(), &handler);
    XML_SetElementHandler(parser.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser.get(), on_text);
    XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
    const bool present = inflate(
        name, limit,
        [&](const char* data, size_t len, bool last) {
          if (XML_Parse(parser.get(), data, static_cast<int>(len), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            if (handler.error.empty()) handler.error = damaged(name);
          }
          if (!handler.error.empty()) throw SheetFileError(handler.error);
        },
        progress);
    return present;
  }
};

XlsxBook::XlsxBook(std::string bytes) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.bytes = std::move(bytes);
  if (m.bytes.size() > MAX_XLSX_FILE_BYTES) throw SheetFileError(too_large_message());
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(m.bytes.data(), m.bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    throw SheetFileError(kDamaged);
  }
  m.zip.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!m.zip) {
    // A consistency check can fail on archives that other tools read; try once
    // more without it before calling the file damaged.
    zip_error_fini(&error);
    zip_error_init(&error);
    m.zip.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!m.zip) {
      zip_source_free(source);
      zip_error_fini(&error);
      throw SheetFileError(kDamaged);
    }
  }
  zip_error_fini(&error);

  Relationships root;
  std::string workbook_path = "xl/workbook.xml";
  if (m.parse("_rels/.rels", MAX_XLSX_SMALL_PART_BYTES, root)) {
    if (auto target = root.target_of_type("/officeDocument")) workbook_path = resolve_target("", *target);
  }
  Workbook workbook;
  if (!m.parse(workbook_path, MAX_XLSX_SMALL_PART_BYTES, workbook)) {
    throw SheetFileError(damaged("workbook.xml"));
  }
  m.date1904 = workbook.date1904;
  Relationships rels;
  m.parse(rels_path_of(workbook_path), MAX_XLSX_SMALL_PART_BYTES, rels);
  for (const auto& sheet : workbook.sheets) {
    const auto it = rels.by_id.find(sheet.rel_id);
    if (it == rels.by_id.end()) continue;
    // Chart sheets and dialog sheets hold no cells.
    if (it->second.first.find("/worksheet") == std::string::npos) continue;
    m.infos.push_back(sheet.info);
    m.sheet_paths.push_back(resolve_target(workbook_path, it->second.second));
  }
  if (m.infos.empty()) throw SheetFileError("Excel 파일에 열 수 있는 시트가 없습니다.");
  if (auto target = rels.target_of_type("/sharedStrings")) {
    m.shared_strings_path = resolve_target(workbook_path, *target);
  }

  Styles styles;
  if (auto target = rels.target_of_type("/styles")) {
    m.parse(resolve_target(workbook_path, *target), MAX_XLSX_SMALL_PART_BYTES, styles);
  }
  for (int64_t id : styles.xf_formats) {
    std::string code;
    if (const auto it = styles.custom.find(id); it != styles.custom.end()) {
      code = it->second;
    } else if (id >= 0 && id < 200) {
      code = std::string(builtin_format_code(static_cast<int>(id)));
    }
    std::string lowered;
    for (char c : code) lowered.push_back(static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
    m.style_general.push_back(code.empty() || lowered == "general" || code == "@");
    m.style_codes.push_back(std::move(code));
  }
}

XlsxBook::~XlsxBook() = default;

const std::vector<SheetInfo>& XlsxBook::sheets() const { return impl_->infos; }

namespace {

struct SheetCells : XmlPart {
  const std::vector<std::string>* shared = nullptr;
  const std::vector<std::string>* codes = nullptr;
  const std::vector<bool>* general = nullptr;
  bool date1904 = false;

  TextRows rows;
  int64_t row = -1;  // 0-based row of the current <row>
  int64_t col = -1;  // 0-based column of the current cell
  int64_t style = 0;
  char type = 'n';   // n, s (shared), i (inline), b, e, t (str), d
  bool in_cell = false;
  bool in_value = false;
  bool in_inline = false;
  int in_phonetic = 0;
  bool in_t = false;
  std::string value;
  uint64_t cells = 0;

  void start(std::string_view name, const XML_Char** attrs) override {
    if (name == "c") {
      in_cell = true;
      value.clear();
      ++col;
      style = 0;
      type = 'n';
      for (size_t i = 0; attrs[i] != nullptr; i += 2) {
        const std::string_view key = local_name(attrs[i]);
        const std::string_view v = attrs[i + 1];
        if (key == "r") {
          const int64_t c = column_index(v);
          if (c >= 0) col = c;
          size_t digits = 0;
          while (digits < v.size() && !(v[digits] >= '0' && v[digits] <= '9')) ++digits;
          const int64_t r = parse_int(v.substr(digits));
          if (r > 0) row = r - 1;
        } else if (key == "s") {
          style = parse_int(v, 0);
        } else if (key == "t") {
          if (v == "s") type = 's';
          else if (v == "inlineStr") type = 'i';
          else if (v == "b") type = 'b';
          else if (v == "e") type = 'e';
          else if (v == "str") type = 't';
          else if (v == "d") type = 'd';
        }
      }
      if (row < 0) row = 0;
    } else if (name == "v" && in_cell) {
      in_value = true;
    } else if (name == "is" && in_cell) {
      in_inline = true;
    } else if (name == "rPh") {
      ++in_phonetic;
    } else if (name == "t" && in_inline && in_phonetic == 0) {
      in_t = true;
    } else if (name == "row") {
      const XML_Char* r = attribute(attrs, "r");
      const int64_t n = r != nullptr ? parse_int(r) : -1;
      row = n > 0 ? n - 1 : row + 1;
      col = -1;
    }
  }

  void end(std::string_view name) override {
    if (name == "v") {
      in_value = false;
    } else if (name == "t") {
      in_t = false;
    } else if (name == "rPh") {
      if (in_phonetic > 0) --in_phonetic;
    } else if (name == "is") {
      in_inline = false;
    } else if (name == "c" && in_cell) {
      in_cell = false;
      put_cell();
    }
  }

  void text(const XML_Char* s, int len) override {
    if (in_value || in_t) value.append(s, static_cast<size_t>(len));
  }

  std::string cell_text() {
    switch (type) {
      case 's': {
        const int64_t i = parse_int(value);
        if (i < 0 || static_cast<size_t>(i) >= shared->size()) return std::string();
        return (*shared)[static_cast<size_t>(i)];
      }
      case 'i':
      case 't':
      case 'e': return std::move(value);
      case 'b': return value == "1" || value == "true" ? "TRUE" : "FALSE";
      case 'd': {
        const bool has_style = style >= 0 && static_cast<size_t>(style) < codes->size();
        if (has_style && !(*general)[static_cast<size_t>(style)]) {
          if (auto serial = iso_serial(value, date1904)) {
            return format_number(*serial, (*codes)[static_cast<size_t>(style)], date1904);
          }
        }
        return std::move(value);
      }
      default: break;
    }
    if (value.empty()) return std::string();
    const bool has_style = style > 0 && static_cast<size_t>(style) < codes->size();
    const bool is_general = !has_style || (*general)[static_cast<size_t>(style)];
    // A whole number of up to 15 digits shows as written under General.
    if (is_general && value.size() <= 16) {
      const size_t start = value[0] == '-' ? 1 : 0;
      if (value.size() > start && value.size() - start <= 15 &&
          std::all_of(value.begin() + static_cast<std::ptrdiff_t>(start), value.end(),
                      [](char c) { return c >= '0' && c <= '9'; }) &&
          (value.size() - start == 1 || value[start] != '0')) {
        return value == "-0" ? std::string("0") : std::move(value);
      }
    }
    double number = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), number);
    if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return std::move(value);
    if (is_general) return format_general(number);
    return format_number(number, (*codes)[static_cast<size_t>(style)], date1904);
  }

  void put_cell() {
    std::string text = cell_text();
    value.clear();
    if (text.empty()) return;
    if (row >= MAX_OPEN_ROWS || col >= MAX_OPEN_COLUMNS || ++cells > MAX_OPEN_CELLS) {
      fail(too_large_message());
      return;
    }
    const auto r = static_cast<size_t>(row);
    const auto c = static_cast<size_t>(col);
    if (rows.size() <= r) rows.resize(r + 1);
    auto& cells_of_row = rows[r];
    if (cells_of_row.size() <= c) cells_of_row.resize(c + 1);
    cells_of_row[c] = std::move(text);
  }
};

}  // namespace

TextRows XlsxBook::read_sheet(size_t index, const ReadProgress& progress) {
  Impl& m = *impl_;
  if (index >= m.sheet_paths.size()) throw SheetFileError("시트를 찾을 수 없습니다.");
  // Shared strings are the first tenth of the work.
  if (!m.shared_loaded && !m.shared_strings_path.empty()) {
    SharedStrings strings;
    const ReadProgress part = progress ? ReadProgress([&](double f) { return progress(f * 0.1); }) : ReadProgress();
    m.parse(m.shared_strings_path, MAX_XLSX_PART_BYTES, strings, part);
    m.shared = std::move(strings.strings);
  }
  m.shared_loaded = true;
  SheetCells cells;
  cells.shared = &m.shared;
  cells.codes = &m.style_codes;
  cells.general = &m.style_general;
  cells.date1904 = m.date1904;
  const ReadProgress part =
      progress ? ReadProgress([&](double f) { return progress(0.1 + f * 0.9); }) : ReadProgress();
  if (!m.parse(m.sheet_paths[index], MAX_XLSX_PART_BYTES, cells, part)) {
    throw SheetFileError(damaged(m.sheet_paths[index]));
  }
  trim_rows(cells.rows);
  return std::move(cells.rows);
}

uint64_t XlsxBook::inflate_parts(size_t index) {
  Impl& m = *impl_;
  uint64_t total = 0;
  const auto count = [&](const char*, size_t len, bool) { total += len; };
  if (!m.shared_strings_path.empty()) m.inflate(m.shared_strings_path, MAX_XLSX_PART_BYTES, count);
  if (index < m.sheet_paths.size()) m.inflate(m.sheet_paths[index], MAX_XLSX_PART_BYTES, count);
  return total;
}

FileKind file_kind(std::string_view bytes) {
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) || bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4)) {
    return FileKind::zip;
  }
  if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return FileKind::ole;
  return FileKind::other;
}

std::string ole_file_message(std::string_view bytes) {
  // An encrypted package keeps its streams under these names (UTF-16 in the
  // compound file's directory).
  static const std::string kEncryptionInfo = [] {
    std::string s;
    for (char c : std::string_view("EncryptionInfo")) s += std::string{c, '\0'};
    return s;
  }();
  if (bytes.find(kEncryptionInfo) != std::string_view::npos) return kEncrypted;
  return "예전 Excel 형식(.xls) 파일은 열 수 없습니다. Excel에서 'Excel 통합 문서(*.xlsx)'나 "
         "'CSV UTF-8'로 저장한 뒤 다시 여세요.";
}

int64_t column_index(std::string_view reference) {
  int64_t col = 0;
  size_t i = 0;
  for (; i < reference.size(); ++i) {
    char c = reference[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + (c - 'A' + 1);
    if (col > (int64_t{1} << 40)) return -1;
  }
  return i == 0 ? -1 : col - 1;
}

}  // namespace zendri::sheets
