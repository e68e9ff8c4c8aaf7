// Files opened into the window's grid.
//
//   open_xlsx_ms        a 100,000 x 20 xlsx (mostly shared strings, some numbers and
//                       dates) from its path to a filled grid: read, recognised,
//                       parsed, put into the grid as one undo step, painted
//   open_xlsx_floor_ms  inflating the same file's shared strings and sheet and
//                       nothing else, in the same run: what no reader goes below
//   open_csv_cp949_ms   the same data as a CP949 CSV, from its path to a filled grid
//   open_ui_block_ms    the longest the UI thread is busy without returning to its
//                       event loop during the whole open of the xlsx through the open
//                       dialog (read on the worker, preview, "열기", the grid filled)
//
// Medians of ZENDRI_BENCH_RUNS runs (3); the run-by-run times go to standard error.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/sheets/csv_reader.hpp"
#include "app/sheets/sheet_file.hpp"
#include "app/sheets/text_encoding.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/file_open.hpp"
#include "app/ui/file_open_dialog.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "bench/figures.hpp"
#include "bench/timing.hpp"
#include "bench/ui_settle.hpp"

using namespace zendri;
using bench::Clock;
using bench::ms_since;
namespace fs = std::filesystem;

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 20;

const char* const kFamily[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"};
const char* const kGiven[] = {"민준", "서연", "도윤", "하은", "시우", "지유", "주원", "서윤", "하준", "지민"};

// Cell (r, c) of the data: names, phone numbers, addresses and notes as text;
// column 5 a whole number, column 6 a decimal, column 7 a date.
std::string cell_text(int r, int c) {
  char buf[96];
  switch (c) {
    case 0: std::snprintf(buf, sizeof buf, "%s%s", kFamily[r % 10], kGiven[(r / 10) % 10]); break;
    case 1: std::snprintf(buf, sizeof buf, "010-%04d-%04d", r % 10000, (r * 7) % 10000); break;
    case 2: std::snprintf(buf, sizeof buf, "서울시 %d구 %d동", r % 25, r % 400); break;
    default: std::snprintf(buf, sizeof buf, "항목%d-%d", c, r % 5000); break;
  }
  return buf;
}

struct Data {
  std::string xlsx;
  std::string csv_cp949;
};

Data make_data() {
  std::vector<std::string> strings;
  std::unordered_map<std::string, int> index;
  std::string sheet;
  sheet.reserve(size_t{kRows} * kColumns * 30);
  sheet += R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:T100000"/><sheetData>)";
  std::string csv;
  char buf[160];
  for (int r = 0; r < kRows; ++r) {
    std::snprintf(buf, sizeof buf, "<row r=\"%d\">", r + 1);
    sheet += buf;
    for (int c = 0; c < kColumns; ++c) {
      std::string ref;
      for (int n = c + 1; n > 0; n = (n - 1) / 26) ref.insert(ref.begin(), static_cast<char>('A' + (n - 1) % 26));
      ref += std::to_string(r + 1);
      std::string shown;
      if (c == 5) {
        std::snprintf(buf, sizeof buf, "<c r=\"%s\"><v>%d</v></c>", ref.c_str(), r * 3);
        shown = std::to_string(r * 3);
      } else if (c == 6) {
        std::snprintf(buf, sizeof buf, "<c r=\"%s\"><v>%.15g</v></c>", ref.c_str(), r * 0.1 + 0.2);
        shown = "";
      } else if (c == 7) {
        std::snprintf(buf, sizeof buf, "<c r=\"%s\" s=\"1\"><v>%d</v></c>", ref.c_str(), 40000 + r % 5000);
        shown = "";
      } else {
        const std::string text = cell_text(r, c);
        auto [it, added] = index.emplace(text, static_cast<int>(strings.size()));
        if (added) strings.push_back(text);
        std::snprintf(buf, sizeof buf, "<c r=\"%s\" t=\"s\"><v>%d</v></c>", ref.c_str(), it->second);
        shown = text;
      }
      sheet += buf;
      if (c > 0) csv += ',';
      csv += shown;
    }
    sheet += "</row>";
    csv += "\r\n";
  }
  sheet += "</sheetData></worksheet>";
  std::string shared = R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" uniqueCount=")" +
                       std::to_string(strings.size()) + "\">";
  for (const auto& s : strings) shared += "<si><t>" + s + "</t></si>";
  shared += "</sst>";
  const std::string rels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
  const std::string workbook =
      R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="명단" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  const std::string workbook_rels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
  const std::string styles = R"(<styleSheet><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  const std::pair<const char*, const std::string*> parts[] = {
      {"_rels/.rels", &rels}, {"xl/workbook.xml", &workbook}, {"xl/_rels/workbook.xml.rels", &workbook_rels},
      {"xl/styles.xml", &styles}, {"xl/sharedStrings.xml", &shared}, {"xl/worksheets/sheet1.xml", &sheet}};
  for (const auto& [name, content] : parts) {
    zip_source_t* s = zip_source_buffer_create(content->data(), content->size(), 0, &error);
    zip_file_add(zip, name, s, ZIP_FL_OVERWRITE);
  }
  zip_close(zip);
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  Data data;
  data.xlsx.resize(static_cast<size_t>(zip_source_tell(buffer)));
  zip_source_seek(buffer, 0, SEEK_SET);
  zip_source_read(buffer, data.xlsx.data(), data.xlsx.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  data.csv_cp949 = sheets::utf8_to_cp949(csv).value_or(std::string());
  return data;
}

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::unique_ptr<ui::SpreadsheetApp> make_window(const fs::path& dir, std::shared_ptr<ui::Dialogs> dialogs) {
  ui::WindowOptions options;
  options.dialogs = std::move(dialogs);
  options.data_dir = dir;
  options.show = true;
  options.open_url = [](const QUrl&) { return true; };
  auto window = std::make_unique<ui::SpreadsheetApp>(std::move(options));
  bench::settle();
  return window;
}

// From the path to a filled, painted grid.
double open_to_grid(ui::SpreadsheetApp& window, const fs::path& path) {
  const auto start = Clock::now();
  auto file = sheets::SheetFile::open(path);
  sheets::TextRows rows = file->read();
  const double read_ms = ms_since(start);
  const auto put = Clock::now();
  window.findChild<ui::FileOpener*>()->put_rows(std::move(rows), QStringLiteral("bench"));
  const double put_ms = ms_since(put);
  window.grid()->repaint();
  bench::settle();
  std::fprintf(stderr, "  read %.0f ms, into the grid %.1f ms, painted %.1f ms\n", read_ms, put_ms, ms_since(put));
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::figures_main(
      argc, argv, {"open_xlsx_ms", "open_xlsx_floor_ms", "open_csv_cp949_ms", "open_ui_block_ms"}, [&] {
        QApplication app(argc, argv);
        const int runs = std::max(1, std::getenv("ZENDRI_BENCH_RUNS") ? std::atoi(std::getenv("ZENDRI_BENCH_RUNS")) : 3);
        const fs::path dir = fs::temp_directory_path() / ("zendri-bench-open-" + std::to_string(getpid()));
        fs::create_directories(dir);
        const Data data = make_data();
        const fs::path xlsx = dir / "big.xlsx";
        const fs::path csv = dir / "big.csv";
        write(xlsx, data.xlsx);
        write(csv, data.csv_cp949);
        std::fprintf(stderr, "xlsx %.1f MiB, CP949 CSV %.1f MiB\n", data.xlsx.size() / 1048576.0,
                     data.csv_cp949.size() / 1048576.0);

        std::vector<double> floor, xlsx_ms, csv_ms, block_ms;
        auto dialogs = std::make_shared<ui::ScriptedDialogs>();
        for (int run = 0; run < runs; ++run) {
          {
            auto start = Clock::now();
            std::ifstream in(xlsx, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            sheets::XlsxBook book(std::move(bytes));
            (void)book.inflate_parts(0);
            floor.push_back(ms_since(start));
          }
          {
            auto window = make_window(dir, dialogs);
            xlsx_ms.push_back(open_to_grid(*window, xlsx));
            if (window->grid()->cell_text(kRows, 0).empty()) std::fprintf(stderr, "the grid was not filled\n");
          }
          {
            auto window = make_window(dir, dialogs);
            csv_ms.push_back(open_to_grid(*window, csv));
          }
          {
            // The whole open through the dialog, watched by a timer that notes
            // every return to the event loop.
            auto window = make_window(dir, dialogs);
            ui::FileOpener* opener = window->findChild<ui::FileOpener*>();
            opener->on_dialog_shown = [](ui::OpenFileDialog& d) {
              QObject::connect(&d, &ui::OpenFileDialog::read_finished, &d, [&d] {
                QTimer::singleShot(0, &d, [&d] { d.open_button()->click(); });
              });
            };
            double longest = 0;
            auto last = Clock::now();
            QTimer watch;
            watch.setInterval(1);
            QObject::connect(&watch, &QTimer::timeout, [&] {
              longest = std::max(longest, ms_since(last));
              last = Clock::now();
            });
            bool done = false;
            watch.start();
            last = Clock::now();
            QTimer::singleShot(0, [&] {
              opener->open_path(xlsx);
              done = true;
            });
            while (!done) app.processEvents(QEventLoop::WaitForMoreEvents);
            window->grid()->update();
            for (int i = 0; i < 20; ++i) app.processEvents();
            watch.stop();
            block_ms.push_back(longest);
            if (window->grid()->cell_text(kRows, 0).empty()) std::fprintf(stderr, "the dialog did not open the file\n");
          }
          std::fprintf(stderr, "run %d: floor %.0f, xlsx %.0f, csv %.0f, ui block %.1f ms\n", run + 1, floor.back(),
                       xlsx_ms.back(), csv_ms.back(), block_ms.back());
        }
        fs::remove_all(dir);
        bench::print_figure("open_xlsx_ms", bench::median(xlsx_ms), 0);
        bench::print_figure("open_xlsx_floor_ms", bench::median(floor), 0);
        bench::print_figure("open_csv_cp949_ms", bench::median(csv_ms), 0);
        bench::print_figure("open_ui_block_ms", bench::median(block_ms), 1);
        return 0;
      });
}
