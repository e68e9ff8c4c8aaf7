#include "app/sheets/sheet_file.hpp"

#include <fstream>
#include <system_error>

#include "app/sheets/csv_reader.hpp"

namespace zendri::sheets {

namespace fs = std::filesystem;

namespace {

const char* const kNotText =
    "텍스트 파일이 아니어서 열 수 없습니다. Excel 파일(.xlsx)이나 CSV, 탭으로 구분된 텍스트 파일을 여세요.";

std::string lower_extension(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace

std::unique_ptr<SheetFile> SheetFile::open(const fs::path& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec || fs::is_directory(path, ec)) throw SheetFileError("파일을 찾을 수 없거나 읽을 수 없습니다.");
  if (size > MAX_TEXT_FILE_BYTES) throw SheetFileError(too_large_message());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SheetFileError("파일을 열 수 없습니다. 다른 프로그램이 잠그고 있지 않은지 확인하세요.");
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (static_cast<uintmax_t>(in.gcount()) != size) throw SheetFileError("파일을 끝까지 읽지 못했습니다.");
  return from_bytes(std::move(bytes), path.filename().string());
}

std::unique_ptr<SheetFile> SheetFile::from_bytes(std::string bytes, const std::string& name) {
  std::unique_ptr<SheetFile> file(new SheetFile());
  file->extension_ = lower_extension(name);
  switch (file_kind(bytes)) {
    case FileKind::zip:
      if (bytes.size() > MAX_XLSX_FILE_BYTES) throw SheetFileError(too_large_message());
      file->book_ = std::make_unique<XlsxBook>(std::move(bytes));
      return file;
    case FileKind::ole:
      throw SheetFileError(ole_file_message(bytes));
    case FileKind::other:
      break;
  }
  if (bytes.size() > MAX_TEXT_FILE_BYTES) throw SheetFileError(too_large_message());
  const auto encoding = detect_encoding(bytes);
  if (!encoding) throw SheetFileError(kNotText);
  file->detected_ = *encoding;
  file->bytes_ = std::move(bytes);
  return file;
}

const std::vector<SheetInfo>& SheetFile::sheets() const {
  static const std::vector<SheetInfo> none;
  return book_ ? book_->sheets() : none;
}

size_t SheetFile::default_sheet() const {
  const auto& list = sheets();
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].hidden) return i;
  }
  return 0;
}

TextRows SheetFile::read(TextEncoding encoding, size_t sheet, const ReadProgress& progress) {
  if (book_) return book_->read_sheet(sheet, progress);
  // Decoding is the first fifth of the work.
  if (progress && !progress(0.0)) throw ReadCancelled();
  std::optional<std::string> text = decode_text(bytes_, encoding);
  if (!text) {
    throw SheetFileError("이 파일은 " + std::string(encoding_name(encoding)) +
                         " 인코딩으로 읽을 수 없습니다. 다른 인코딩을 고르세요.");
  }
  if (looks_binary(*text)) throw SheetFileError(kNotText);
  if (progress && !progress(0.2)) throw ReadCancelled();
  delimiter_ = detect_delimiter(*text, extension_ == ".tsv" || extension_ == ".tab" ? '\t' : ',');
  const ReadProgress part = progress ? ReadProgress([&](double f) { return progress(0.2 + 0.8 * f); }) : ReadProgress();
  TextRows rows = parse_delimited(*text, delimiter_, part);
  trim_rows(rows);
  return rows;
}

TextRows SheetFile::read(const ReadProgress& progress) { return read(detected_, default_sheet(), progress); }

TextRows read_sheet_file(const fs::path& path, const ReadProgress& progress) {
  return SheetFile::open(path)->read(progress);
}

}  // namespace zendri::sheets
