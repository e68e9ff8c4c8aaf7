// Text encodings of the files a user opens into the grid: UTF-8 with and without
// a byte order mark, UTF-16 in both byte orders (Excel's "유니코드 텍스트") and
// CP949, the superset of EUC-KR that Korean Windows writes. The encoding is
// recognised from the bytes; every decoder is strict (a byte sequence that is not
// valid in the encoding is an error, never a replacement character typed into a
// form later).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendri::sheets {

enum class TextEncoding { utf8, utf8_bom, utf16_le, utf16_be, cp949 };

// Every encoding, in the order the open dialog lists them.
const std::vector<TextEncoding>& all_text_encodings();
// The name the open dialog shows ("UTF-8", "UTF-8 (BOM)", "UTF-16 LE", "UTF-16 BE",
// "CP949 (EUC-KR)").
std::string_view encoding_name(TextEncoding encoding);

// Whether the bytes look like a binary file rather than text in any of our
// encodings (NUL bytes without a UTF-16 form, control bytes a text never holds).
bool looks_binary(std::string_view bytes);

// The encoding the bytes are written in: a byte order mark decides; else UTF-8
// when the bytes are valid UTF-8, else CP949 when they are valid CP949, else
// UTF-16 without a mark when every other byte is NUL. Empty when none fits (a
// binary file, or text in an encoding we do not read).
std::optional<TextEncoding> detect_encoding(std::string_view bytes);

// The bytes as UTF-8 text, the byte order mark left out. Empty when the bytes are
// not valid in that encoding.
std::optional<std::string> decode_text(std::string_view bytes, TextEncoding encoding);

// The platform's CP949 decoder (iconv, or the Windows code page 949): valid CP949
// in, UTF-8 out; empty on any invalid sequence.
std::optional<std::string> cp949_to_utf8(std::string_view bytes);
// The other way, for tests and for writing a file in the user's code page.
std::optional<std::string> utf8_to_cp949(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

}  // namespace zendri::sheets
