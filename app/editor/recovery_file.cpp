#include "app/editor/recovery_file.hpp"

#include "app/common/durable_file.hpp"
#include "app/common/utils.hpp"
#include "app/editor/profile_record.hpp"

namespace zendri::editor {

namespace {

using profiles::Json;

// A JSON string; bytes that are not UTF-8 become U+FFFD.
void append_json_string(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out.push_back('"');
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; ++i; continue;
      case '\\': out += "\\\\"; ++i; continue;
      case '\n': out += "\\n"; ++i; continue;
      case '\r': out += "\\r"; ++i; continue;
      case '\t': out += "\\t"; ++i; continue;
      default: break;
    }
    if (c < 0x20) {
      out += "\\u00";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
      ++i;
      continue;
    }
    const std::size_t n = common::utf8_sequence_length(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  out.push_back('"');
}

[[noreturn]] void refuse(const std::string& why, bool newer = false) {
  throw RecoveryFileError("복구 파일을 읽을 수 없습니다: " + why, newer);
}

}  // namespace

std::string recovery_file_text(const RecoverySnapshot& snapshot) {
  // The document's part through the profile record, the texts written directly.
  EditorDocument document(snapshot.document.max_rows, snapshot.document.max_cols);
  document.restore(snapshot.document);
  SheetTexts note_row;
  if (!snapshot.rows.empty() && snapshot.rows.front()) note_row.push_back(*snapshot.rows.front());
  ProfileRecordBuild build = build_profile_record(document, note_row);
  build.record.erase("sheet_data");
  std::string record = build.record.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (record.size() < 2 || record.back() != '}') record = "{}";

  std::string body;
  std::size_t estimate = record.size() + 256;
  for (std::size_t r = 1; r < snapshot.rows.size(); ++r) {
    if (const auto& row = snapshot.rows[r]) {
      for (const auto& cell : *row) estimate += cell.size() + 10;
    }
  }
  body.reserve(estimate);
  body += "{\"saved_at\":" + std::to_string(snapshot.saved_at) + ",\"profile_name\":";
  append_json_string(body, snapshot.profile_name);
  body += ",\"record\":";
  body.append(record, 0, record.size() - 1);
  body += record.size() > 2 ? ",\"sheet_data\":{" : "\"sheet_data\":{";
  bool first_row = true;
  for (std::size_t r = 1; r < snapshot.rows.size(); ++r) {
    const auto& row = snapshot.rows[r];
    if (!row) continue;
    bool first_cell = true;
    for (std::size_t c = 0; c < row->size(); ++c) {
      const std::string& cell = (*row)[c];
      if (cell.empty()) continue;
      if (first_cell) {
        if (!first_row) body.push_back(',');
        body.push_back('"');
        body += std::to_string(r + 1);
        body += "\":{";
        first_row = false;
        first_cell = false;
      } else {
        body.push_back(',');
      }
      body.push_back('"');
      body += std::to_string(c + 1);
      body += "\":";
      append_json_string(body, cell);
    }
    if (!first_cell) body.push_back('}');
  }
  body += "}}}";

  static const char* hex = "0123456789abcdef";
  const std::uint32_t crc = common::crc32(body);
  std::string out(RECOVERY_FILE_MAGIC);
  out.push_back(' ');
  out += std::to_string(RECOVERY_FILE_VERSION);
  out.push_back(' ');
  out += std::to_string(body.size());
  out.push_back(' ');
  for (int shift = 28; shift >= 0; shift -= 4) out.push_back(hex[(crc >> shift) & 15]);
  out.push_back('\n');
  out.reserve(out.size() + body.size());
  out += body;
  return out;
}

void write_recovery_file(const std::filesystem::path& path, const RecoverySnapshot& snapshot) {
  common::replace_file_durably(path, recovery_file_text(snapshot));
}

RecoveredWork read_recovery_text(std::string_view text) {
  const std::size_t eol = text.find('\n');
  if (eol == std::string_view::npos || eol > 80) refuse("복구 파일 형식이 아닙니다");
  // "{magic} {version} {length} {crc}": decimal numbers of at most 18 digits, 8 hex digits.
  std::vector<std::string_view> fields;
  for (std::string_view rest = text.substr(0, eol); !rest.empty();) {
    const std::size_t space = rest.find(' ');
    fields.push_back(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  const auto decimal = [](std::string_view digits, std::uint64_t& value) {
    if (digits.empty() || digits.size() > 18) return false;
    value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  };
  std::uint64_t version = 0, length = 0;
  std::uint32_t crc = 0;
  bool ok = fields.size() == 4 && fields[0] == RECOVERY_FILE_MAGIC && decimal(fields[1], version) &&
            decimal(fields[2], length) && fields[3].size() == 8 && version >= 1;
  for (std::size_t i = 0; ok && i < 8; ++i) {
    const char c = fields[3][i];
    const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    ok = v >= 0;
    crc = (crc << 4) | static_cast<std::uint32_t>(v < 0 ? 0 : v);
  }
  if (!ok) refuse("복구 파일 형식이 아닙니다");
  if (version > RECOVERY_FILE_VERSION) {
    refuse("더 새로운 버전의 Zendri가 쓴 파일입니다 (버전 " + std::to_string(version) + ")", true);
  }
  const std::string_view body = text.substr(eol + 1);
  if (body.size() < length) refuse("파일이 잘렸습니다");
  if (body.size() > length) refuse("파일 끝에 알 수 없는 내용이 있습니다");
  if (common::crc32(body) != crc) refuse("내용이 손상되었습니다 (검사합 불일치)");
  Json document;
  try {
    document = Json::parse(body);
  } catch (const std::exception&) {
    refuse("내용이 JSON이 아닙니다");
  }
  if (!document.is_object() || !document.contains("record") || !document["record"].is_object()) {
    refuse("작업 내용이 없습니다");
  }
  RecoveredWork out;
  out.record = std::move(document["record"]);
  if (const auto it = document.find("profile_name"); it != document.end() && it->is_string()) {
    out.profile_name = it->get<std::string>();
  }
  if (const auto it = document.find("saved_at"); it != document.end() && it->is_number_integer()) {
    out.saved_at = it->get<std::int64_t>();
  }
  const auto [admissible, message] = profiles::_validate_profile_data(out.record);
  if (!admissible) refuse(message);
  // Anything to offer: the record rebuilt from what it holds tells.
  try {
    const ProfileShape shape = saved_profile_shape(out.record, 1, 1);
    EditorDocument sized(static_cast<int>(shape.rows), static_cast<int>(shape.columns));
    ProfileRestore restored;
    restore_profile_record(sized, out.record, restored);
    out.has_content = build_profile_record(sized, restored.sheet).has_content;
  } catch (const std::exception& e) {
    refuse(e.what());
  }
  return out;
}

RecoveredWork read_recovery_file(const std::filesystem::path& path) {
  std::string text;
  try {
    text = common::read_file_limited(path, MAX_RECOVERY_FILE_BYTES);
  } catch (const std::exception& e) {
    refuse(e.what());
  }
  return read_recovery_text(text);
}

}  // namespace zendri::editor
