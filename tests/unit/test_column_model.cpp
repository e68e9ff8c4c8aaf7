#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/profiles/models.hpp"

namespace zendri::profiles {
namespace {

using nlohmann::ordered_json;

// The window's state at start: ten default columns, with a few settings made.
struct Window {
  ColumnConfigMap configs;
  ColumnPropertyViews views{configs};
  Window() {
    for (int c = 1; c <= 10; ++c) configs[c];
    configs[3].coordinates = "100,200";
    configs[3].event = "클릭";
    configs[3].delay = 2.5;
    configs[5].mode = "input";
    configs[5].repeat_mode = true;
    configs[5].repeat_count = 7;
  }
  std::vector<int> keys() const { return configs.keys().to_vector(); }
};

std::vector<int> one_to(int n) {
  std::vector<int> keys;
  for (int c = 1; c <= n; ++c) keys.push_back(c);
  return keys;
}

struct ViewCase {
  const char* name;
  std::function<void(Window&)> run;
};

TEST(ColumnPropertyDict, ViewSemantics) {
  const std::vector<ViewCase> cases = {
      {"reading an absent column adds a default record seen by every view",
       [](Window& w) {
         EXPECT_EQ(w.views.column_delays[11], 1.0);
         EXPECT_EQ(w.configs.size(), 11u);
         EXPECT_EQ(w.views.column_events.size(), 11u);
         EXPECT_TRUE(w.views.column_modes.contains(11));
         EXPECT_EQ(w.views.column_modes.get(11), "coord");
         EXPECT_EQ(w.keys().back(), 11);
       }},
      {"writing an absent column adds the record at the end with only that field set",
       [](Window& w) {
         w.views.column_coordinates[15] = "5,6";
         w.views.column_repeat_count.set(12, 3);
         EXPECT_EQ(w.keys(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 12}));
         ColumnConfig expected;
         expected.coordinates = "5,6";
         EXPECT_EQ(*w.configs.find(15), expected);
       }},
      {"get never adds a record",
       [](Window& w) {
         EXPECT_EQ(w.views.column_delays.get(3), 2.5);
         EXPECT_EQ(w.views.column_delays.get(42, 9.0), 9.0);
         EXPECT_EQ(w.views.column_delays.get(42), std::nullopt);
         EXPECT_EQ(w.configs.size(), 10u);
       }},
      {"delete resets the field only and keeps the column",
       [](Window& w) {
         w.views.column_events.erase(3);
         EXPECT_EQ(w.configs.find(3)->event, "");
         EXPECT_EQ(w.configs.find(3)->coordinates, "100,200");
         EXPECT_EQ(w.configs.find(3)->delay, 2.5);
         EXPECT_TRUE(w.views.column_events.contains(3));
         EXPECT_EQ(w.configs.size(), 10u);
       }},
      {"deleting an absent column fails with its number and adds nothing",
       [](Window& w) {
         try {
           w.views.column_events.erase(42);
           ADD_FAILURE() << "no error";
         } catch (const ColumnKeyError& error) {
           EXPECT_EQ(error.column(), 42);
           EXPECT_NE(std::string(error.what()).find("42"), std::string::npos);
         }
         EXPECT_EQ(w.configs.size(), 10u);
       }},
      {"pop returns the old value and leaves the default; absent gives the fallback",
       [](Window& w) {
         EXPECT_EQ(w.views.column_repeat_count.pop(5), 7);
         EXPECT_EQ(w.configs.find(5)->repeat_count, 1);
         EXPECT_TRUE(w.configs.find(5)->repeat_mode);
         EXPECT_EQ(w.views.column_repeat_count.pop(42), std::nullopt);
         EXPECT_EQ(w.views.column_repeat_count.pop(42, 4), 4);
         EXPECT_EQ(w.configs.size(), 10u);
       }},
      {"clear resets one field in every record and removes none",
       [](Window& w) {
         w.views.column_modes.clear();
         EXPECT_EQ(w.views.column_modes.values(), std::vector<std::string>(10, "coord"));
         EXPECT_EQ(w.configs.size(), 10u);
         EXPECT_EQ(w.configs.find(5)->repeat_count, 7);
       }},
      {"values and items are snapshots; keys is live",
       [](Window& w) {
         auto values = w.views.column_delays.values();
         auto items = w.views.column_delays.items();
         auto keys = w.views.column_delays.keys();
         w.views.column_delays[3] = 9.0;
         w.views.column_delays[11] = 4.0;
         EXPECT_EQ(values.size(), 10u);
         EXPECT_EQ(values[2], 2.5);
         EXPECT_EQ(items[2], std::make_pair(3, 2.5));
         EXPECT_EQ(keys.size(), 11u);
         EXPECT_EQ(keys.to_vector(), one_to(11));
       }},
      {"iteration and copies follow the map's order and hold every key",
       [](Window& w) {
         std::vector<int> seen;
         for (int column : w.views.column_events) seen.push_back(column);
         EXPECT_EQ(seen, one_to(10));
         auto copy = w.views.column_events.items();
         ASSERT_EQ(copy.size(), 10u);
         EXPECT_EQ(copy[2], std::make_pair(3, std::string("클릭")));
       }},
      {"a change through one view or on a record shows through all",
       [](Window& w) {
         ColumnDelays other(w.configs);
         other[4] = 0.25;
         EXPECT_EQ(w.views.column_delays[4], 0.25);
         w.configs[4].delay = 0.5;
         EXPECT_EQ(other.get(4), 0.5);
       }},
      {"refilling the map in place shows through every view at once",
       [](Window& w) {
         w.configs.clear();
         for (int c = 1; c <= 3; ++c) w.configs[c];
         EXPECT_EQ(w.views.column_coordinates.keys().to_vector(), one_to(3));
         EXPECT_EQ(w.views.column_repeat_mode.size(), 3u);
         EXPECT_FALSE(w.views.column_modes.contains(5));
       }},
      {"printable form names the field and the map",
       [](Window& w) {
         w.configs.clear();
         w.configs[2].delay = 0.5;
         w.configs[1];
         EXPECT_EQ(w.views.column_delays.repr(), "ColumnPropertyDict(delay, {2: 0.5, 1: 1.0})");
         EXPECT_EQ(w.views.column_events.repr(), "ColumnPropertyDict(event, {2: \"\", 1: \"\"})");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window window;
    c.run(window);
  }
}

TEST(ColumnConfigMap, RecordsStayInPlaceWhileOthersComeAndGo) {
  ColumnConfigMap configs;
  for (int c = 1; c <= 200; ++c) configs[c];
  ColumnConfig& kept = configs[150];
  kept.event = "Tab";
  for (int c = 1; c <= 100; ++c) configs.erase(c);
  for (int c = 201; c <= 400; ++c) configs[c];
  EXPECT_EQ(&configs[150], &kept);
  EXPECT_EQ(configs.keys().to_vector().front(), 101);
  EXPECT_EQ(configs.size(), 300u);
  // Assigning a whole record keeps the column's place.
  configs.insert_or_assign(101, ColumnConfig{"1,2", "Enter", 0.0, true, false, 1, "coord"});
  EXPECT_EQ(configs.keys().to_vector().front(), 101);
  EXPECT_EQ(configs.find(101)->event, "Enter");
}

TEST(ColumnFields, ProfileValuesAreHeldAsTheFieldType) {
  const auto j = [](const char* text) { return ordered_json::parse(text); };
  // Flags: on unless false, null, zero, empty text, empty list or object.
  const std::vector<std::pair<const char*, bool>> flags = {
      {"true", true},   {"false", false}, {"null", false},  {"0", false},   {"0.0", false},
      {"2", true},      {"-1", true},     {"0.5", true},    {"\"\"", false}, {"\"false\"", true},
      {"\"0\"", true},  {"[]", false},    {"[0]", true},    {"{}", false},   {"{\"a\":1}", true},
  };
  for (const auto& [text, expected] : flags) EXPECT_EQ(column_flag_from_json(j(text)), expected) << text;

  const std::vector<std::pair<const char*, int>> counts = {
      {"5", 5}, {"5.9", 5}, {"-2.7", -2}, {"\" 12 \"", 12}, {"\"+3\"", 3}, {"\"-4\"", -4}, {"true", 1},
  };
  for (const auto& [text, expected] : counts) EXPECT_EQ(column_count_from_json(j(text)), expected) << text;
  for (const char* bad : {"null", "\"1.5\"", "\"x\"", "\"\"", "[]", "3000000000", "1e300", "\"+-1\""}) {
    EXPECT_THROW(column_count_from_json(j(bad)), std::invalid_argument) << bad;
  }

  const std::vector<std::pair<const char*, double>> delays = {
      {"2", 2.0}, {"0.25", 0.25}, {"true", 1.0}, {"false", 0.0}, {"\" 1.5 \"", 1.5}, {"\"3\"", 3.0}, {"\"1e1\"", 10.0},
  };
  for (const auto& [text, expected] : delays) EXPECT_EQ(column_delay_from_json(j(text)), expected) << text;
  for (const char* bad : {"null", "\"nan\"", "\"inf\"", "\"1,5\"", "\"\"", "{}"}) {
    EXPECT_THROW(column_delay_from_json(j(bad)), std::invalid_argument) << bad;
  }

  EXPECT_EQ(column_text_from_json(j("null")), "");
  EXPECT_EQ(column_text_from_json(j("\"10,20\"")), "10,20");
  EXPECT_EQ(column_text_from_json(j("12")), "12");
  EXPECT_EQ(ColumnFieldTraits<ColumnField::event>::from_json(j("\" 복사/붙여넣기 \"")), "(셀)복사/붙여넣기");

  ColumnConfigMap configs;
  ColumnRepeatModes repeat(configs);
  repeat.set_json(1, j("\"yes\""));
  EXPECT_TRUE(configs[1].repeat_mode);
}

}  // namespace
}  // namespace zendri::profiles
