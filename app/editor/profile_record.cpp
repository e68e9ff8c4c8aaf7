#include "app/editor/profile_record.hpp"

#include "app/profiles/run_pace_members.hpp"
#include "app/profiles/row_check_members.hpp"
#include "app/profiles/evidence_member.hpp"
#include "app/profiles/window_bindings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/common/constants.hpp"
#include "app/common/utils.hpp"

namespace zendri::editor {

using profiles::Json;

namespace {

using Members = Json::object_t::Container;

// Members are appended straight to the object's storage: every key written here is
// new, and the ordered object's own insertion searches all earlier keys.
Members& members_of(Json& object) { return object.get_ref<Json::object_t&>(); }

void append(Json& object, std::string key, Json value) { members_of(object).emplace_back(std::move(key), std::move(value)); }

std::string decimal(int n) { return std::to_string(n); }

// A member of the record; nullptr when absent. Map members that are null count as
// empty, like absent ones (map_member).
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json* map_member(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr || value->is_null()) return nullptr;
  if (!value->is_object()) {
    throw profiles::ProfileError(std::string(key) + " 항목은 객체 형식이어야 합니다.");
  }
  return value;
}

int64_t key_number(std::string_view key, std::string_view field) { return profiles::_coerce_int(key, field).value; }

bool in_range(int64_t n, int64_t low, int64_t high) { return n >= low && n <= high; }

// The text a cell takes from a stored value: a text as it is, null as empty, any
// other value in its text form.
std::string cell_text(const Json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>();
  if (value.is_null()) return {};
  return common::json_text_form(value);
}

void put_cell(std::vector<std::string>& row, int64_t column_index, std::string text) {
  const auto index = static_cast<size_t>(column_index);
  if (text.empty()) {
    if (index < row.size()) row[index].clear();
    return;
  }
  if (row.size() <= index) row.resize(index + 1);
  row[index] = std::move(text);
}

// A size taken from a stored value: converted to a real number, truncated.
int stored_size(const Json& value, const std::string& field) {
  const double real = profiles::_coerce_real(value, field);
  const double whole = std::trunc(real);
  if (!std::isfinite(whole) || whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) {
    throw profiles::ProfileError(field + " 값이 너무 큽니다: " + common::format_real(real));
  }
  return static_cast<int>(whole);
}

// Column (row) sizes of a "column_widths" ("row_heights") member, keys from 1.
// `unit` is "열" or "행", `what` "너비" or "높이" (for messages).
template <typename Set>
void restore_sizes(const Json& record, std::string_view key, int limit, std::string_view unit, std::string_view what,
                   std::string_view log_prefix, Set set, std::vector<std::string>& log_lines) {
  const Json* sizes = nullptr;
  try {
    sizes = map_member(record, key);
  } catch (const std::exception& e) {
    log_lines.push_back(std::string(log_prefix) + e.what());
    return;
  }
  if (sizes == nullptr) return;
  for (auto it = sizes->begin(); it != sizes->end(); ++it) {
    try {
      const int64_t n = key_number(it.key(), std::string(unit) + " 번호");
      if (!in_range(n, 1, limit)) continue;
      set(static_cast<int>(n), stored_size(it.value(), it.key() + std::string(unit) + " " + std::string(what)));
    } catch (const std::exception& e) {
      log_lines.push_back(std::string(log_prefix) + e.what());
    }
  }
}

// One of the seven column maps assigned through its field view, for columns inside
// the grid.
template <typename View>
void assign_column_map(const Json& record, std::string_view key, View& view, int max_cols) {
  const Json* map = map_member(record, key);
  if (map == nullptr) return;
  const std::string field = std::string(key) + " 열 번호";
  for (auto it = map->begin(); it != map->end(); ++it) {
    const int64_t column = key_number(it.key(), field);
    if (!in_range(column, 1, max_cols)) continue;
    view.set_json(static_cast<int>(column), it.value());
  }
}

// The screen checks: the patches of "screen_checks" into the records of columns
// inside the grid, and the profile's wait time (the default when absent).
void _restore_screen_checks(EditorDocument& document, const Json& record) {
  const Json* timeout = member(record, "screen_check_timeout");
  document.set_screen_check_timeout(timeout != nullptr && timeout->is_number() ? timeout->get<double>() : 10.0);
  const Json* map = map_member(record, "screen_checks");
  if (map == nullptr) return;
  for (auto it = map->begin(); it != map->end(); ++it) {
    const int64_t column = key_number(it.key(), "screen_checks 열 번호");
    if (!in_range(column, 1, document.max_cols()) || !it.value().is_string()) continue;
    document.column_configs()[static_cast<int>(column)].screen_patch = it.value().get<std::string>();
  }
  const Json* masks = map_member(record, "screen_check_masks");
  if (masks == nullptr) return;
  for (auto it = masks->begin(); it != masks->end(); ++it) {
    const int64_t column = key_number(it.key(), "screen_check_masks 열 번호");
    if (!in_range(column, 1, document.max_cols()) || !it.value().is_string()) continue;
    profiles::ColumnConfig& config = document.column_configs()[static_cast<int>(column)];
    if (!config.screen_patch.empty()) config.screen_patch_mask = it.value().get<std::string>();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Saving

Json _serialize_alignments(const Alignments& alignments) {
  Json rows = Json::object();
  for (const auto& [row, align] : alignments.row_alignments) append(rows, decimal(row), align);
  Json columns = Json::object();
  for (const auto& [column, align] : alignments.column_alignments) append(columns, decimal(column), align);
  Json cells = Json::object();
  for (const auto& [cell, align] : alignments.cell_alignments) {
    append(cells, decimal(cell.first) + "," + decimal(cell.second), align);
  }
  Json result = Json::object();
  append(result, "rows", std::move(rows));
  append(result, "columns", std::move(columns));
  append(result, "cells", std::move(cells));
  return result;
}

ProfileRecordBuild build_profile_record(EditorDocument& document, const SheetTexts& sheet) {
  const int max_rows = document.max_rows();
  const int max_cols = document.max_cols();
  ProfileRecordBuild out;
  bool content = false;

  Json coordinates = Json::object(), events = Json::object(), delays = Json::object(),
       repeat_modes = Json::object(), repeat_counts = Json::object(), increment_modes = Json::object(),
       modes = Json::object(), headers = Json::object(), sheet_data = Json::object(),
       screen_checks = Json::object(), screen_check_masks = Json::object();

  // The cells: the note row into "headers", data rows numbered from 2.
  if (!sheet.empty()) {
    const auto& note = sheet.front();
    for (size_t c = 0; c < note.size(); ++c) {
      if (common::has_cell_value(note[c])) append(headers, decimal(static_cast<int>(c) + 1), note[c]);
    }
    for (size_t r = 1; r < sheet.size(); ++r) {
      const auto& row = sheet[r];
      Json cells = Json::object();
      for (size_t c = 0; c < row.size(); ++c) {
        if (common::has_cell_value(row[c])) append(cells, decimal(static_cast<int>(c) + 1), row[c]);
      }
      if (!cells.empty()) append(sheet_data, decimal(static_cast<int>(r) + 1), std::move(cells));
    }
  }
  content = content || !headers.empty() || !sheet_data.empty();

  const std::string start_event = common::normalize_event_name(document.start_event());
  content = content || !document.start_coordinate().empty() || !start_event.empty();
  content = content || !document.alignments().empty();

  Json widths = Json::object();
  for (int c = 1; c <= max_cols; ++c) {
    const int width = document.column_width(c);
    content = content || width != DEFAULT_COLUMN_WIDTH;
    append(widths, decimal(c), width);
  }
  Json heights = Json::object();
  for (int r = 1; r <= max_rows; ++r) {
    const int height = document.row_height(r);
    content = content || height != DEFAULT_ROW_HEIGHT;
    append(heights, decimal(r), height);
  }

  // The column settings; each event normalised and written back.
  auto& configs = document.column_configs();
  const profiles::ColumnConfig defaults;
  for (int c = 1; c <= max_cols; ++c) {
    profiles::ColumnConfig* record = configs.find(c);
    const profiles::ColumnConfig& config = record != nullptr ? *record : defaults;
    std::string event = common::normalize_event_name(config.event);
    if (record != nullptr && record->event != event) record->event = event;
    content = content || !config.coordinates.empty() || !event.empty() || config.mode != "coord" ||
              config.repeat_mode || config.increment_mode || config.delay != 1.0 || config.repeat_count != 1;
    const std::string key = decimal(c);
    append(coordinates, key, config.coordinates);
    append(events, key, std::move(event));
    append(delays, key, config.delay);
    append(repeat_modes, key, config.repeat_mode);
    append(repeat_counts, key, config.repeat_count);
    append(increment_modes, key, config.increment_mode);
    append(modes, key, config.mode);
    if (!config.screen_patch.empty()) append(screen_checks, key, config.screen_patch);
    if (!config.screen_patch.empty() && !config.screen_patch_mask.empty()) {
      append(screen_check_masks, key, config.screen_patch_mask);
    }
  }
  content = content || !screen_checks.empty() || document.screen_check_timeout() != 10.0;

  Json& record = out.record;
  record = Json::object();
  members_of(record).reserve(16);
  append(record, "max_rows", max_rows);
  append(record, "max_cols", max_cols);
  append(record, "coordinates", std::move(coordinates));
  append(record, "events", std::move(events));
  append(record, "delays", std::move(delays));
  append(record, "repeat_modes", std::move(repeat_modes));
  append(record, "repeat_counts", std::move(repeat_counts));
  append(record, "increment_modes", std::move(increment_modes));
  append(record, "modes", std::move(modes));
  append(record, "headers", std::move(headers));
  append(record, "sheet_data", std::move(sheet_data));
  append(record, "alignments", _serialize_alignments(document.alignments()));
  append(record, "column_widths", std::move(widths));
  append(record, "row_heights", std::move(heights));
  append(record, "start_coordinate", document.start_coordinate());
  append(record, "start_event", start_event);
  // Written only when used, so that a profile without screen checks stays as it was.
  if (!screen_checks.empty()) append(record, "screen_checks", std::move(screen_checks));
  if (!screen_check_masks.empty()) append(record, "screen_check_masks", std::move(screen_check_masks));
  if (!members_of(record).empty() && (document.screen_check_timeout() != 10.0 || member(record, "screen_checks"))) {
    append(record, "screen_check_timeout", document.screen_check_timeout());
  }
  // Window bindings only when there are any: other profiles are stored as before.
  Json bindings = Json::object();
  for (int c = 1; c <= max_cols; ++c) {
    const profiles::ColumnConfig* config = configs.find(c);
    if (config != nullptr && config->window) append(bindings, decimal(c), profiles::window_binding_to_json(*config->window));
  }
  content = content || !bindings.empty() || document.start_window().has_value() ||
            document.window_wait_seconds() != common::DEFAULT_WINDOW_WAIT_SECONDS;
  if (!bindings.empty()) append(record, "window_bindings", std::move(bindings));
  if (document.start_window()) append(record, "start_window", profiles::window_binding_to_json(*document.start_window()));
  if (document.window_wait_seconds() != common::DEFAULT_WINDOW_WAIT_SECONDS) {
    append(record, "window_wait_seconds", document.window_wait_seconds());
  }
  // The pace only when it is not the default one.
  content = content || !document.run_pace().is_default();
  profiles::append_run_pace(record, document.run_pace());
  // The after-row check only when it is not the default one.
  content = content || !document.row_check().is_default();
  profiles::append_row_check(record, document.row_check());
  // The evidence pictures only when the user chose.
  content = content || document.evidence_mode().has_value();
  profiles::append_evidence_mode(record, document.evidence_mode());
  out.has_content = content;
  return out;
}

// ---------------------------------------------------------------------------
// Loading

ProfileShape saved_profile_shape(const Json& record, int current_rows, int current_columns) {
  ProfileShape shape{current_rows, current_columns};
  const auto count = [](const Json* value, std::string_view field, int current) {
    if (value == nullptr) return current;
    const int64_t n = profiles::_coerce_int(*value, field).value;
    if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(n);
  };
  shape.rows = count(member(record, "max_rows"), "max_rows", current_rows);
  shape.columns = count(member(record, "max_cols"), "max_cols", current_columns);
  return shape;
}

ProfileGrowth profile_growth(const Json& record, int current_rows, int current_columns) {
  const ProfileShape shape = saved_profile_shape(record, current_rows, current_columns);
  return {std::max(0, shape.rows - current_rows), std::max(0, shape.columns - current_columns)};
}

void _reset_profile_column_settings(EditorDocument& document) { document.reset_column_settings(); }

std::string alignment_value_name(const Json& value) {
  if (!value.is_string()) return {};
  std::string text(common::trim_whitespace(value.get_ref<const std::string&>()));
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  if (text == "left" || text == "w") return std::string(ALIGN_LEFT);
  if (text == "center") return std::string(ALIGN_CENTER);
  if (text == "right" || text == "e") return std::string(ALIGN_RIGHT);
  return {};
}

void _restore_alignments(EditorDocument& document, const Json* alignments, std::vector<std::string>& log_lines) {
  const int max_rows = document.max_rows();
  const int max_cols = document.max_cols();
  Alignments restored;
  // An empty (or null) value sets nothing; any other value must name an alignment.
  const auto name_of = [](const Json& value, const std::string& where) -> std::string {
    if (value.is_null() || (value.is_string() && common::trim_whitespace(value.get_ref<const std::string&>()).empty())) {
      return {};
    }
    std::string name = alignment_value_name(value);
    if (name.empty()) throw profiles::ProfileError(where + " 정렬 값이 올바르지 않습니다: " + common::json_text_form(value));
    return name;
  };
  try {
    if (alignments != nullptr && !alignments->is_null()) {
      if (!alignments->is_object()) throw profiles::ProfileError("alignments 항목은 객체 형식이어야 합니다.");
      if (const Json* rows = map_member(*alignments, "rows")) {
        for (auto it = rows->begin(); it != rows->end(); ++it) {
          const int64_t row = key_number(it.key(), "정렬 행 번호");
          if (!in_range(row, 0, max_rows - 1)) continue;
          std::string name = name_of(it.value(), it.key() + "행");
          if (!name.empty()) restored.row_alignments[static_cast<int>(row)] = std::move(name);
        }
      }
      if (const Json* columns = map_member(*alignments, "columns")) {
        for (auto it = columns->begin(); it != columns->end(); ++it) {
          const int64_t column = key_number(it.key(), "정렬 열 번호");
          if (!in_range(column, 0, max_cols - 1)) continue;
          std::string name = name_of(it.value(), it.key() + "열");
          if (!name.empty()) restored.column_alignments[static_cast<int>(column)] = std::move(name);
        }
      }
      if (const Json* cells = map_member(*alignments, "cells")) {
        for (auto it = cells->begin(); it != cells->end(); ++it) {
          const std::string& key = it.key();
          const size_t comma = key.find(',');
          if (comma == std::string::npos) throw profiles::ProfileError("셀 정렬 키 형식이 올바르지 않습니다: " + key);
          const int64_t row = key_number(std::string_view(key).substr(0, comma), "정렬 셀 행 번호");
          const int64_t column = key_number(std::string_view(key).substr(comma + 1), "정렬 셀 열 번호");
          if (!in_range(row, 0, max_rows - 1) || !in_range(column, 0, max_cols - 1)) continue;
          std::string name = name_of(it.value(), key + " 셀");
          if (!name.empty()) restored.cell_alignments[{static_cast<int>(row), static_cast<int>(column)}] = std::move(name);
        }
      }
    }
  } catch (const std::exception& e) {
    log_lines.push_back(std::string("정렬 복원 건너뜀: ") + e.what());
  }
  document.replace_alignments(std::move(restored));
}

void restore_profile_record(EditorDocument& document, const Json& record, ProfileRestore& out) {
  const int max_rows = document.max_rows();
  const int max_cols = document.max_cols();

  // Column settings and sizes back to their defaults, then the stored sizes.
  _reset_profile_column_settings(document);
  document.reset_sizes();
  restore_sizes(record, "column_widths", max_cols, "열", "너비", "열 너비 복원 건너뜀: ",
                [&](int column, int width) { document.set_column_width(column, width); }, out.log_lines);
  restore_sizes(record, "row_heights", max_rows, "행", "높이", "행 높이 복원 건너뜀: ",
                [&](int row, int height) { document.set_row_height(row, height); }, out.log_lines);

  // The new sheet texts: the note row from "headers", the rest from "sheet_data".
  SheetTexts sheet(static_cast<size_t>(max_rows));
  if (const Json* headers = map_member(record, "headers")) {
    for (auto it = headers->begin(); it != headers->end(); ++it) {
      const int64_t column = key_number(it.key(), "headers 열 번호");
      if (!in_range(column, 1, max_cols)) continue;
      put_cell(sheet[0], column - 1, cell_text(it.value()));
    }
  }
  if (const Json* rows = map_member(record, "sheet_data")) {
    for (auto row_it = rows->begin(); row_it != rows->end(); ++row_it) {
      const int64_t row = key_number(row_it.key(), "sheet_data 행 번호");
      if (!in_range(row, 1, max_rows)) continue;
      const Json& cells = row_it.value();
      if (cells.is_null()) continue;
      if (!cells.is_object()) throw profiles::ProfileError(row_it.key() + "행 데이터 항목은 객체 형식이어야 합니다.");
      auto& target = sheet[static_cast<size_t>(row - 1)];
      target.reserve(std::min(cells.size(), static_cast<size_t>(max_cols)));
      const std::string field = row_it.key() + "행 열 번호";
      for (auto it = cells.begin(); it != cells.end(); ++it) {
        const int64_t column = key_number(it.key(), field);
        if (!in_range(column, 1, max_cols)) continue;
        put_cell(target, column - 1, cell_text(it.value()));
      }
    }
  }
  out.sheet = std::move(sheet);
  out.sheet_ready = true;

  _restore_alignments(document, member(record, "alignments"), out.log_lines);

  // Column settings through the views, map by map in this order.
  auto& views = document.views();
  assign_column_map(record, "coordinates", views.column_coordinates, max_cols);
  assign_column_map(record, "events", views.column_events, max_cols);
  assign_column_map(record, "delays", views.column_delays, max_cols);
  assign_column_map(record, "repeat_modes", views.column_repeat_mode, max_cols);
  assign_column_map(record, "repeat_counts", views.column_repeat_count, max_cols);
  assign_column_map(record, "increment_modes", views.column_increment_mode, max_cols);
  assign_column_map(record, "modes", views.column_modes, max_cols);
  _restore_screen_checks(document, record);

  // The start action.
  const Json* start_coordinate = member(record, "start_coordinate");
  document.set_start_coordinate(start_coordinate ? profiles::column_text_from_json(*start_coordinate) : std::string());
  const Json* start_event = member(record, "start_event");
  document.set_start_event(start_event ? common::normalize_event_value(*start_event) : std::string());

  // Window bindings (absent in older profiles: plain screen positions).
  if (const Json* bindings = map_member(record, "window_bindings")) {
    for (auto it = bindings->begin(); it != bindings->end(); ++it) {
      const int64_t column = key_number(it.key(), "window_bindings 열 번호");
      if (!in_range(column, 1, max_cols)) continue;
      auto binding = profiles::window_binding_from_json(it.value(), it.key() + "열 창");
      if (binding) document.column_configs()[static_cast<int>(column)].window = std::move(binding);
    }
  }
  const Json* start_window = member(record, "start_window");
  document.set_start_window(start_window ? profiles::window_binding_from_json(*start_window, "첫 시작 좌표 창")
                                         : std::nullopt);
  const Json* wait = member(record, "window_wait_seconds");
  document.set_window_wait_seconds(wait != nullptr && !wait->is_null() ? profiles::window_wait_from_json(*wait)
                                                                       : common::DEFAULT_WINDOW_WAIT_SECONDS);
  document.set_run_pace(profiles::run_pace_from_record(record));
  document.set_row_check(profiles::row_check_from_record(record));
  document.set_evidence_mode(profiles::evidence_mode_from_record(record));
}

}  // namespace zendri::editor
