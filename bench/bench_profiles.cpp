// Profile store round trip: a large store is loaded, every record validated and the
// store saved again, against the time the JSON library alone needs to parse the
// same text.
//
//   store_roundtrip_ms  load_profiles + _validate_profile_data for every record + save_profiles
//   parse_floor_ms      nlohmann::ordered_json::parse (the document type of the store) of
//                       the store text already in memory
//
// The store: 20 profiles of 1,000 data rows x 20 columns and one of 10,000 sheet
// rows (the row limit) x 20 columns, cells of about 8 characters.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/profiles/repository.hpp"
#include "app/profiles/validator.hpp"
#include "bench/figures.hpp"
#include "bench/timing.hpp"

namespace fs = std::filesystem;
using zendri::bench::ms_since;
using zendri::profiles::Json;

namespace {

Json make_profile(int sheet_rows, int cols, int seed) {
  Json p = Json::object();
  p["max_rows"] = sheet_rows;
  p["max_cols"] = cols;
  const char* maps[] = {"coordinates", "events", "delays", "repeat_modes", "repeat_counts", "increment_modes", "modes"};
  for (const char* m : maps) p[m] = Json::object();
  for (int c = 1; c <= cols; ++c) {
    const std::string k = std::to_string(c);
    p["coordinates"][k] = std::to_string(100 + c) + "," + std::to_string(200 + c);
    p["events"][k] = c % 3 == 0 ? "(셀)복사/붙여넣기" : "클릭";
    p["delays"][k] = 0.25 * c;
    p["repeat_modes"][k] = false;
    p["repeat_counts"][k] = 1;
    p["increment_modes"][k] = c % 2 == 0;
    p["modes"][k] = "coord";
  }
  p["headers"] = Json::object();
  for (int c = 1; c <= cols; ++c) p["headers"][std::to_string(c)] = "머리" + std::to_string(c);
  Json sheet = Json::object();
  for (int r = 2; r <= sheet_rows; ++r) {
    Json row = Json::object();
    for (int c = 1; c <= cols; ++c) {
      char cell[16];
      std::snprintf(cell, sizeof cell, "v%03d-%03d", (r + seed) % 1000, c);  // 8 characters
      row[std::to_string(c)] = cell;
    }
    sheet[std::to_string(r)] = std::move(row);
  }
  p["sheet_data"] = std::move(sheet);
  p["alignments"] = {{"rows", Json::object()}, {"columns", {{"0", "center"}}}, {"cells", {{"3,0", "right"}}}};
  p["column_widths"] = Json::object();
  for (int c = 1; c <= cols; ++c) p["column_widths"][std::to_string(c)] = 120;
  Json heights = Json::object();
  for (int r = 1; r <= sheet_rows; ++r) heights[std::to_string(r)] = 28;
  p["row_heights"] = std::move(heights);
  p["start_coordinate"] = "10,20";
  p["start_event"] = "클릭";
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  return zendri::bench::figures_main(argc, argv, {"store_roundtrip_ms", "parse_floor_ms"}, [] {
    const fs::path dir = fs::temp_directory_path() / ("zendri-bench-profiles-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path store = dir / "event_profiles.json";

    Json profiles = Json::object();
    for (int i = 0; i < 20; ++i) profiles["업무 " + std::to_string(i + 1)] = make_profile(1001, 20, i);
    profiles["최대"] = make_profile(10000, 20, 99);
    zendri::profiles::save_profiles(store, profiles);
    std::string text;
    {
      std::ifstream in(store, std::ios::binary);
      std::ostringstream ss;
      ss << in.rdbuf();
      text = ss.str();
    }
    std::fprintf(stderr, "store: %.1f MB\n", static_cast<double>(text.size()) / 1e6);

    std::vector<double> roundtrip, floor, unordered_floor;
    for (int run = 0; run < 5; ++run) {
      auto t0 = std::chrono::steady_clock::now();
      Json doc = Json::parse(text);
      floor.push_back(ms_since(t0));
      if (doc.size() != 21) return 1;
      t0 = std::chrono::steady_clock::now();
      nlohmann::json unordered = nlohmann::json::parse(text);
      unordered_floor.push_back(ms_since(t0));
      t0 = std::chrono::steady_clock::now();
      Json loaded = zendri::profiles::load_profiles(store);
      const double t_load = ms_since(t0);
      for (const auto& [name, record] : loaded.items()) {
        if (!zendri::profiles::_validate_profile_data(record).first) return 1;
      }
      const double t_valid = ms_since(t0);
      zendri::profiles::save_profiles(store, loaded);
      roundtrip.push_back(ms_since(t0));
      std::fprintf(stderr, "load %.0f ms, validate %.0f ms, save %.0f ms\n", t_load, t_valid - t_load,
                   roundtrip.back() - t_valid);
    }
    fs::remove_all(dir);
    // For reference: the library's unordered document, which cannot keep member order.
    std::fprintf(stderr, "unordered parse: %.1f ms\n", zendri::bench::median(unordered_floor));
    zendri::bench::print_figure("store_roundtrip_ms", zendri::bench::median(roundtrip));
    zendri::bench::print_figure("parse_floor_ms", zendri::bench::median(floor));
    return 0;
  });
}
