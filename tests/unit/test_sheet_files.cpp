// The readers of files opened into the grid, against files written by real
// spreadsheet programs (tests/unit/data/sheets/make_fixtures.sh: openpyxl,
// LibreOffice Calc, Gnumeric, iconv) and against crafted bad files.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/sheets/csv_reader.hpp"
#include "app/sheets/number_format.hpp"
#include "app/sheets/sheet_file.hpp"
#include "app/sheets/text_encoding.hpp"
#include "app/sheets/xlsx_reader.hpp"

using namespace zendri::sheets;

namespace {

std::string fixture_path(const std::string& name) {
  return std::string(ZENDRI_SOURCE_DIR) + "/tests/unit/data/sheets/" + name;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What a program's own CSV export shows, as rows.
TextRows csv_rows(const std::string& name) {
  TextRows rows = parse_delimited(read_bytes(fixture_path(name)), ',');
  trim_rows(rows);
  return rows;
}

// A package with the given parts, made with libzip.
std::string make_zip(const std::map<std::string, std::string>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : parts) {
    zip_source_t* s = zip_source_buffer_create(content.data(), content.size(), 0, &error);
    zip_file_add(zip, name.c_str(), s, ZIP_FL_OVERWRITE);
  }
  zip_close(zip);
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  const auto size = static_cast<size_t>(zip_source_tell(buffer));
  zip_source_seek(buffer, 0, SEEK_SET);
  std::string out(size, '\0');
  zip_source_read(buffer, out.data(), size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  return out;
}

// A minimal workbook of one sheet with the given sheetData, styles and shared strings.
std::string make_xlsx(const std::string& sheet_data, const std::string& styles = "",
                      const std::string& shared = "", const std::string& workbook_pr = "") {
  std::map<std::string, std::string> parts;
  parts["_rels/.rels"] =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
  parts["xl/workbook.xml"] =
      R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
      workbook_pr + R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  std::string rels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)";
  if (!styles.empty()) {
    rels += R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
    parts["xl/styles.xml"] = styles;
  }
  if (!shared.empty()) {
    rels += R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/>)";
    parts["xl/sharedStrings.xml"] = shared;
  }
  parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  parts["xl/worksheets/sheet1.xml"] =
      R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
      sheet_data + "</sheetData></worksheet>";
  return make_zip(parts);
}

std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const SheetFileError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

// --- Files written by spreadsheet programs ----------------------------------------------

TEST(SheetFiles, WorkbooksShowWhatTheProgramsOwnCsvExportShows) {
  struct Case {
    const char* xlsx;
    size_t sheet;
    const char* csv;
  };
  const Case cases[] = {
      {"openpyxl.xlsx", 0, "openpyxl-customers.csv"},  // LibreOffice's CSV of openpyxl's file
      {"openpyxl.xlsx", 1, "openpyxl-merged.csv"},
      {"libreoffice.xlsx", 0, "openpyxl-customers.csv"},  // LibreOffice's own xlsx of it
      {"libreoffice-formulas.xlsx", 0, "libreoffice-formulas.csv"},
  };
  for (const auto& c : cases) {
    XlsxBook book(read_bytes(fixture_path(c.xlsx)));
    EXPECT_EQ(book.read_sheet(c.sheet), csv_rows(c.csv)) << c.xlsx << " sheet " << c.sheet;
  }
}

TEST(SheetFiles, GnumericWorkbookMatchesGnumericsShownExport) {
  XlsxBook book(read_bytes(fixture_path("gnumeric.xlsx")));
  ASSERT_EQ(book.sheets().size(), 3u);
  EXPECT_EQ(book.sheets()[0].name, "고객");
  EXPECT_EQ(book.sheets()[1].name, "병합");
  TextRows shown = csv_rows("gnumeric-shown.csv");  // both sheets, one after the other
  TextRows first = book.read_sheet(0);
  TextRows second = book.read_sheet(1);
  ASSERT_EQ(shown.size(), first.size() + second.size());
  for (size_t r = 0; r < first.size(); ++r) {
    for (size_t c = 0; c < std::max(first[r].size(), shown[r].size()); ++c) {
      const std::string want = c < shown[r].size() ? shown[r][c] : "";
      const std::string got = c < first[r].size() ? first[r][c] : "";
      // Gnumeric shows General numbers by the column's width (1.23E+11) and
      // writes its minus sign as U+2212; the grid shows every digit.
      if (c == 12 && r > 0 && r < 3) continue;
      std::string normal = want;
      if (normal.rfind("\xE2\x88\x92", 0) == 0) normal = "-" + normal.substr(3);
      EXPECT_EQ(got, normal) << "row " << r << " column " << c;
    }
  }
  EXPECT_EQ(second, TextRows(shown.begin() + static_cast<std::ptrdiff_t>(first.size()), shown.end()));
}

TEST(SheetFiles, KoreanTextFilesInEveryEncodingReadTheSame) {
  const TextRows expected = {
      {"이름", "주민번호", "주소", "메모"},
      {"홍길동", "900101-1234567", "서울시 강남구, 역삼동", "그는 \"안녕\"이라고 말했다"},
      {"김영희", "010203-4234567", "부산", "두 줄\n메모"},
      {"똠방각하", "", "쀍뷁 (CP949 확장)", "끝"},
  };
  struct Case {
    const char* file;
    TextEncoding encoding;
    char delimiter;
  };
  const Case cases[] = {
      {"korean-utf8.csv", TextEncoding::utf8, ','},
      {"korean-cp949.csv", TextEncoding::cp949, ','},
      {"korean-utf16le.txt", TextEncoding::utf16_le, '\t'},
      {"korean-utf16be.txt", TextEncoding::utf16_be, '\t'},
  };
  for (const auto& c : cases) {
    auto file = SheetFile::open(fixture_path(c.file));
    EXPECT_FALSE(file->is_xlsx());
    EXPECT_EQ(file->detected_encoding(), c.encoding) << c.file;
    EXPECT_EQ(file->read(), expected) << c.file;
    EXPECT_EQ(file->delimiter(), c.delimiter) << c.file;
  }
  // Read in the wrong encoding: refused with a message, never garbage.
  auto cp949 = SheetFile::open(fixture_path("korean-cp949.csv"));
  EXPECT_NE(error_of([&] { cp949->read(TextEncoding::utf8, 0); }).find("UTF-8 인코딩으로 읽을 수 없습니다"),
            std::string::npos);
  // UTF-8 with a mark: the mark is not part of the first cell.
  auto bom = SheetFile::from_bytes("\xEF\xBB\xBF" "a,b\n", "x.csv");
  EXPECT_EQ(bom->detected_encoding(), TextEncoding::utf8_bom);
  EXPECT_EQ(bom->read(), (TextRows{{"a", "b"}}));
}

TEST(SheetFiles, Cp949RoundTripsThePlatformCodePage) {
  const std::string text = "가각갂 똠 쀍 ABC 123";
  const auto encoded = utf8_to_cp949(text);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_NE(*encoded, text);
  EXPECT_EQ(cp949_to_utf8(*encoded), text);
  EXPECT_FALSE(cp949_to_utf8("\xB0").has_value());  // a lead byte cut off
  EXPECT_EQ(detect_encoding(*encoded), TextEncoding::cp949);
  // UTF-16 without a mark: the NUL half of each ASCII character gives it away.
  EXPECT_EQ(detect_encoding(std::string("a\0,\0b\0\n\0", 8)), TextEncoding::utf16_le);
  EXPECT_EQ(detect_encoding(std::string("\0a\0,\0b\0\n", 8)), TextEncoding::utf16_be);
  EXPECT_FALSE(detect_encoding(std::string("PK\3\4\0\0\x14\0\x08", 9)).has_value());
}

// --- Text files ----------------------------------------------------------------------------

TEST(SheetFiles, TitleRowIsGuessedFromTheColumnsBelowIt) {
  EXPECT_TRUE(looks_like_title_row(SheetFile::open(fixture_path("korean-cp949.csv"))->read()));
  EXPECT_TRUE(looks_like_title_row(XlsxBook(read_bytes(fixture_path("openpyxl.xlsx"))).read_sheet(0)));
  // Records from the first row on, and a file of text only: no title row.
  EXPECT_FALSE(looks_like_title_row({{"홍길동", "010-1234-5678"}, {"김영희", "010-2222-3333"}}));
  EXPECT_FALSE(looks_like_title_row({{"이름", "메모"}, {"홍길동", "안녕"}}));
  EXPECT_FALSE(looks_like_title_row({{"이름"}}));
}

TEST(SheetFiles, DelimitedTextAsSpreadsheetsWriteIt) {
  struct Case {
    const char* name;
    std::string text;
    TextRows rows;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"CRLF rows", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"lone CR", "a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
      {"doubled quotes and delimiter inside quotes", "\"x, \"\"y\"\"\",z\n", {{"x, \"y\"", "z"}}},
      {"line breaks inside a quoted cell", "\"one\r\ntwo\",3\n", {{"one\r\ntwo", "3"}}},
      {"empty row in the middle stays", "a\n\nb\n", {{"a"}, {}, {"b"}}},
      {"trailing delimiter is an empty cell", "a,\n", {{"a", ""}}},
      {"unclosed quote is plain text", "\"abc,def\nx", {{"\"abc", "def"}, {"x"}}},
      {"leading zeros and signs stay text", "007,+82,1.50\n", {{"007", "+82", "1.50"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_delimited(c.text, ','), c.rows) << c.name;
  }
  EXPECT_EQ(detect_delimiter("a\tb\tc\n1\t2\t3\n"), '\t');
  EXPECT_EQ(detect_delimiter("a,b,c\n1,2,3\n"), ',');
  EXPECT_EQ(detect_delimiter("a;b;c\n1,5;2;3\n"), ';');
  EXPECT_EQ(detect_delimiter("\"x,y,z\"\tb\n\"p,q\"\tc\n"), '\t');  // commas inside quotes count for nothing
  EXPECT_EQ(detect_delimiter("one column\nonly\n", '\t'), '\t');
}

TEST(SheetFiles, BadFilesAreRefusedWithAMessage) {
  const std::string xlsx = read_bytes(fixture_path("openpyxl.xlsx"));
  // An old binary workbook (LibreOffice's) and a password-protected one are both
  // compound files; the latter keeps its encryption streams in its directory.
  const std::string ole = read_bytes(fixture_path("libreoffice-old.xls"));
  std::string encrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  encrypted += std::string(504, '\0') + std::string("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"old .xls", ole, "예전 Excel 형식(.xls)"},
      {"password-protected xlsx", encrypted, "암호로 보호된"},
      {"cut-off xlsx", xlsx.substr(0, xlsx.size() / 2), "손상되었거나"},
      {"zip without a workbook", make_zip({{"a.txt", "hello"}}), "손상되었거나"},
      {"workbook not XML", make_xlsx("<row><c>"), "손상되었거나"},
      {"binary file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "텍스트 파일이 아니어서"},
      {"text in no known encoding", "caf\xE9 cr\xE8me\n", "텍스트 파일이 아니어서"},
  };
  for (const auto& c : cases) {
    const std::string message = error_of([&] { SheetFile::from_bytes(c.bytes, "file.xlsx")->read(); });
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
  }
}

// A member whose declared size is past the limit is refused before inflating;
// one that inflates to more than it declares is refused as damaged.
TEST(SheetFiles, ZipBombsAreRefused) {
  const std::string zeros(8 << 20, '0');
  std::string bytes = make_xlsx("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>" +
                                std::string("<!--") + zeros + "-->");
  // Patch the sheet member's declared size in the local header and the central
  // directory: first to 4 GiB - 1, then to a few bytes.
  const auto patch = [&](std::string b, uint32_t size) {
    const std::string name = "xl/worksheets/sheet1.xml";
    for (size_t at = b.find("PK\x03\x04"); at != std::string::npos; at = b.find("PK\x03\x04", at + 4)) {
      if (b.compare(at + 30, name.size(), name) == 0) std::memcpy(&b[at + 22], &size, 4);
    }
    for (size_t at = b.find("PK\x01\x02"); at != std::string::npos; at = b.find("PK\x01\x02", at + 4)) {
      if (b.compare(at + 46, name.size(), name) == 0) std::memcpy(&b[at + 24], &size, 4);
    }
    return b;
  };
  const std::string huge = error_of([&] { XlsxBook(patch(bytes, 0xFFFFFFF0u)).read_sheet(0); });
  EXPECT_NE(huge.find("압축 폭탄"), std::string::npos) << huge;
  const std::string lying = error_of([&] { XlsxBook(patch(bytes, 100)).read_sheet(0); });
  EXPECT_NE(lying.find("손상되었거나"), std::string::npos) << lying;
}

TEST(SheetFiles, SheetsBeyondTheGridsLimitsAreRefused) {
  std::string wide;
  for (int c = 0; c <= MAX_OPEN_COLUMNS; ++c) wide += "x,";
  EXPECT_NE(error_of([&] { parse_delimited(wide + "y\n", ','); }).find("시트가 너무 큽니다"), std::string::npos);
  // Trailing empty cells past the limit are harmless.
  EXPECT_EQ(parse_delimited("a" + std::string(500, ',') + "\n", ',').size(), 1u);
  const std::string far = make_xlsx(R"(<row r="1048577"><c r="A1048577"><v>1</v></c></row>)");
  EXPECT_NE(error_of([&] { XlsxBook(far).read_sheet(0); }).find("시트가 너무 큽니다"), std::string::npos);
  const std::string right = make_xlsx(R"(<row r="1"><c r="GT1"><v>1</v></c></row>)");
  EXPECT_NE(error_of([&] { XlsxBook(right).read_sheet(0); }).find("시트가 너무 큽니다"), std::string::npos);
}

// --- Cells ---------------------------------------------------------------------------------

TEST(SheetFiles, CellKindsOfAWorkbook) {
  const std::string styles =
      R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="yyyy&quot;년&quot; m&quot;월&quot;"/></numFmts>)"
      R"(<cellStyleXfs><xf numFmtId="14"/></cellStyleXfs>)"
      R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="49"/></cellXfs></styleSheet>)";
  const std::string shared =
      R"(<sst uniqueCount="2"><si><t>plain</t></si><si><r><t>ri</t></r><r><t xml:space="preserve">ch </t></r>)"
      R"(<rPh><t>ふりがな</t></rPh></si></sst>)";
  const std::string data =
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>인라인</t></is></c></row>)"
      R"(<row r="2"><c r="A2" t="b"><v>1</v></c><c r="B2" t="b"><v>0</v></c><c r="C2" t="e"><v>#DIV/0!</v></c>)"
      R"(<c r="D2" t="str"><f>A1&amp;"!"</f><v>plain!</v></c></row>)"
      R"(<row r="3"><c r="A3" s="1"><v>45306</v></c><c r="B3" s="2"><v>45306.5</v></c><c r="C3" s="3"><v>0070</v></c>)"
      R"(<c r="D3"><v>0.30000000000000004</v></c><c r="E3"><v>1E-3</v></c><c r="F3" t="d" s="1"><v>2024-01-15T00:00:00</v></c></row>)"
      R"(<row r="5"><c r="C5"><v>-0</v></c><c r="D5"/></row>)"
      // Cells without references follow the one before.
      R"(<row><c><v>1</v></c><c><v>2</v></c></row>)";
  XlsxBook book(make_xlsx(data, styles, shared));
  const TextRows expected = {
      {"plain", "rich ", "인라인"},
      {"TRUE", "FALSE", "#DIV/0!", "plain!"},
      {"2024-01-15", "2024년 1월", "70", "0.3", "0.001", "2024-01-15"},
      {},
      {"", "", "0"},
      {"1", "2"},
  };
  EXPECT_EQ(book.read_sheet(0), expected);
  // The 1904 date system.
  XlsxBook mac(make_xlsx(R"(<row r="1"><c r="A1" s="1"><v>0</v></c></row>)", styles, "",
                         R"(<workbookPr date1904="1"/>)"));
  EXPECT_EQ(mac.read_sheet(0), (TextRows{{"1904-01-01"}}));
}

TEST(SheetFiles, NumberFormatsShowWhatTheSpreadsheetShows) {
  struct Case {
    double value;
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {0.1 + 0.2, "General", "0.3"},
      {42.0, "General", "42"},
      {-1234.5, "", "-1234.5"},
      {123456789012345.0, "General", "123456789012345"},
      {1234567890123456789.0, "General", "1.23456789012346E+18"},
      {1.0 / 3, "General", "0.333333333333333"},
      {1e-12, "General", "1E-12"},
      {2.675, "0.00", "2.68"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {-1234.0, "#,##0", "-1,234"},
      {0.5, "0%", "50%"},
      {0.125, "0.0%", "12.5%"},
      {0.5, "#.##", ".5"},
      {7.0, "000", "007"},
      {1234.0, "\"₩\"#,##0", "₩1,234"},
      {-1234.0, "#,##0;(#,##0)", "(1,234)"},
      {0.0, "#,##0;(#,##0);\"-\"", "-"},
      {1234567.0, "#,##0,", "1,235"},
      {12345.678, "0.00E+00", "1.23E+04"},
      {1012345678.0, "000-0000-0000", "010-1234-5678"},
      {45306.0, "yyyy-mm-dd", "2024-01-15"},
      {45306.0, "m/d/yy", "1/15/24"},
      {45306.0, "d-mmm-yy", "15-Jan-24"},
      {45306.0, "dddd, mmmm d", "Monday, January 15"},
      {45306.0, "yyyy\"년\" m\"월\" d\"일\" aaa", "2024년 1월 15일 월"},
      {45306.604166666664, "h:mm AM/PM", "2:30 PM"},
      // Korean Excel's long date and times under the Korean locale tag, as LibreOffice shows them.
      {45306.0, "[$-412]yyyy\"년\" m\"월\" d\"일\" dddd", "2024년 1월 15일 월요일"},
      {45306.375, "[$-412]AM/PM h:mm:ss", "오전 9:00:00"},
      {45306.604166666664, "hh:mm:ss", "14:30:00"},
      {0.000011574, "mm:ss.0", "00:01.0"},
      {1.5, "[h]:mm", "36:00"},
      {60.0, "yyyy-mm-dd", "1900-02-29"},
      {61.0, "yyyy-mm-dd", "1900-03-01"},
      {45306.99999999, "yyyy-mm-dd hh:mm:ss", "2024-01-16 00:00:00"},
      {3.0, "@", "3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_number(c.value, c.code), c.text) << c.code << " of " << c.value;
  }
  EXPECT_TRUE(is_date_format("yyyy-mm-dd"));
  EXPECT_TRUE(is_date_format("[h]:mm:ss"));
  EXPECT_FALSE(is_date_format("#,##0.00"));
  EXPECT_FALSE(is_date_format("\"day\" 0"));
}
