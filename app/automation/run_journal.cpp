#include "app/automation/run_journal.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

namespace zendri::automation {

namespace {

using nlohmann::json;

constexpr std::size_t FRAME_BYTES = 12;
constexpr int MAX_COLUMN = 1 << 16;
constexpr int MAX_REPETITION = 1 << 24;
constexpr std::size_t MAX_LABEL_BYTES = 16;
constexpr std::size_t MAX_HELD_KEYS = 8;
constexpr std::size_t MAX_ERROR_BYTES = 64 * 1024;

struct StateName {
  RowState state;
  const char* name;
};
constexpr StateName STATE_NAMES[] = {
    {RowState::waiting, "waiting"}, {RowState::running, "running"},         {RowState::done, "done"},
    {RowState::failed, "failed"},   {RowState::skipped, "skipped"},         {RowState::interrupted, "interrupted"},
    {RowState::not_reached, "not_reached"},
};

const char* state_name(RowState state) {
  for (const auto& s : STATE_NAMES) {
    if (s.state == state) return s.name;
  }
  return "none";
}

// A record that does not say what a record must: the journal is damaged here.
struct BadRecord {
  std::string why;
};

RowState state_of(const json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    for (const auto& s : STATE_NAMES) {
      if (text == s.name) return s.state;
    }
  }
  throw BadRecord{"알 수 없는 행 상태"};
}

int int_in(const json& value, int low, int high, const char* what) {
  if (!value.is_number_integer()) throw BadRecord{std::string(what) + " 값이 정수가 아닙니다"};
  const auto v = value.get<std::int64_t>();
  if (v < low || v > high) throw BadRecord{std::string(what) + " 값이 범위를 벗어났습니다"};
  return static_cast<int>(v);
}

const json& member(const json& object, const char* name) {
  static const json null_value;
  if (!object.is_object()) throw BadRecord{"객체가 아닙니다"};
  const auto it = object.find(name);
  return it != object.end() ? *it : null_value;
}

std::string text_of(const json& value, std::size_t limit, const char* what) {
  if (value.is_null()) return {};
  if (!value.is_string()) throw BadRecord{std::string(what) + " 값이 문자열이 아닙니다"};
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() > limit) throw BadRecord{std::string(what) + " 값이 너무 깁니다"};
  return text;
}

// Texts that are not UTF-8 are kept with replacement characters rather than lost.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json point_json(const ActionPoint& p) {
  json held = json::array();
  for (uint8_t key : p.held_keys) held.push_back(key);
  return json{{"c", p.col}, {"n", p.repetition}, {"l", p.col_label}, {"h", std::move(held)}};
}

ActionPoint point_of(const json& value) {
  ActionPoint p;
  if (value.is_null()) return p;
  p.col = int_in(member(value, "c"), 0, MAX_COLUMN, "열");
  p.repetition = int_in(member(value, "n"), 0, MAX_REPETITION, "반복");
  p.col_label = text_of(member(value, "l"), MAX_LABEL_BYTES, "열 이름");
  const json& held = member(value, "h");
  if (!held.is_null()) {
    if (!held.is_array() || held.size() > MAX_HELD_KEYS) throw BadRecord{"눌린 키 목록이 잘못되었습니다"};
    for (const auto& key : held) p.held_keys.push_back(static_cast<uint8_t>(int_in(key, 0, 255, "키")));
  }
  return p;
}

json row_json(const JournalRow& row) {
  json out{{"r", row.grid_row}, {"s", state_name(row.state)}};
  if (!row.error.empty()) out["e"] = row.error;
  if (row.point.col != 0) out["p"] = point_json(row.point);
  return out;
}

JournalRow row_of(const json& value) {
  JournalRow row;
  row.grid_row = int_in(member(value, "r"), 1, MAX_JOURNAL_ROW, "행");
  row.state = state_of(member(value, "s"));
  row.error = text_of(member(value, "e"), MAX_ERROR_BYTES, "오류");
  row.point = point_of(member(value, "p"));
  return row;
}

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t get_u32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

// The replay of the records, with the rules of RunOutcomes.
class Replay {
 public:
  void marks(const json& record) {
    rows_.clear();
    in_run_.clear();
    order_.clear();
    running_ = 0;
    progress_.clear();
    const json& order = member(record, "order");
    const json& rows = member(record, "rows");
    if (!order.is_array() || !rows.is_array()) throw BadRecord{"표시 기록이 잘못되었습니다"};
    if (order.size() > static_cast<std::size_t>(MAX_JOURNAL_ROW) || rows.size() > static_cast<std::size_t>(MAX_JOURNAL_ROW)) {
      throw BadRecord{"행이 너무 많습니다"};
    }
    for (const auto& r : order) order_.push_back(int_in(r, 1, MAX_JOURNAL_ROW, "행"));
    for (const auto& r : rows) {
      JournalRow row = row_of(r);
      rows_[row.grid_row] = std::move(row);
    }
    const json& run = member(record, "run");
    active_ = run.is_boolean() && run.get<bool>();
    if (active_) {
      in_run_.insert(order_.begin(), order_.end());
      for (int r : order_) rows_[r] = JournalRow{r, RowState::waiting, {}, {}};
    }
  }

  void row(const json& record) {
    JournalRow row = row_of(record);
    if (!active_ || !in_run_.count(row.grid_row)) return;
    if (row.state == RowState::running) {
      running_ = row.grid_row;
      progress_.erase(row.grid_row);
    } else if (running_ == row.grid_row) {
      running_ = 0;
    }
    if (row.state != RowState::failed) row.error.clear();
    if (row.state != RowState::interrupted) row.point = {};
    rows_[row.grid_row] = std::move(row);
  }

  void at(const json& record) {
    const int row = int_in(member(record, "r"), 1, MAX_JOURNAL_ROW, "행");
    ActionPoint p = point_of(member(record, "p"));
    if (active_ && row == running_) progress_[row] = std::move(p);
  }

  void end() {
    if (!active_) return;
    finish_run(false);
  }

  void finish(JournalReading& out) {
    out.run_active = active_;
    if (active_) out.in_flight = finish_run(true);
    out.marks.run_rows = order_;
    for (auto& [r, row] : rows_) {
      if (row.state != RowState::none) out.marks.rows.push_back(row);
    }
  }

 private:
  // The run is over: a row still running is interrupted, waiting rows were not
  // reached. Returns the row that was running.
  int finish_run(bool cut_off) {
    const int was_running = running_;
    for (int r : order_) {
      JournalRow& row = rows_[r];
      if (row.state == RowState::running) {
        row.state = RowState::interrupted;
        row.point = {};
        if (cut_off) {
          if (const auto it = progress_.find(r); it != progress_.end()) row.point = it->second;
        }
      } else if (row.state == RowState::waiting) {
        row.state = RowState::not_reached;
      }
    }
    active_ = false;
    running_ = 0;
    progress_.clear();
    return was_running;
  }

  std::map<int, JournalRow> rows_;
  std::set<int> in_run_;
  std::vector<int> order_;
  std::map<int, ActionPoint> progress_;
  int running_ = 0;
  bool active_ = false;
};

}  // namespace

std::string journal_frame(std::string_view payload) {
  std::string out;
  out.reserve(payload.size() + FRAME_BYTES);
  put_u32(out, static_cast<std::uint32_t>(payload.size()));
  put_u32(out, ~static_cast<std::uint32_t>(payload.size()));
  put_u32(out, common::crc32(payload));
  out.append(payload);
  return out;
}

JournalReading read_journal_bytes(std::string_view bytes) {
  JournalReading out;
  Replay replay;
  std::size_t at = 0;
  bool header_seen = false;
  const auto damaged = [&](const std::string& why) {
    out.status = header_seen ? JournalReading::Status::damaged : JournalReading::Status::unreadable;
    out.message = header_seen ? "실행 기록의 " + std::to_string(out.records + 1) + "번째 항목이 손상되었습니다 (" + why +
                                    "). 그 앞까지만 읽었습니다."
                              : "실행 기록 파일이 아닙니다 (" + why + ").";
  };
  while (at < bytes.size()) {
    const std::size_t left = bytes.size() - at;
    // Zeros to the end: space the system gave the file before the data arrived.
    if (std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), [](char c) { return c == 0; })) {
      out.torn_tail = true;
      break;
    }
    if (left >= 8 && get_u32(bytes, at) != ~get_u32(bytes, at + 4)) {
      damaged("항목 크기가 손상되었습니다");
      break;
    }
    if (left < FRAME_BYTES) {
      out.torn_tail = true;
      break;
    }
    const std::uint32_t length = get_u32(bytes, at);
    const std::uint32_t crc = get_u32(bytes, at + 8);
    if (length > MAX_JOURNAL_RECORD_BYTES) {
      damaged("항목 크기가 한도를 넘습니다");
      break;
    }
    if (left - FRAME_BYTES < length) {
      out.torn_tail = true;
      break;
    }
    const std::string_view payload = bytes.substr(at + FRAME_BYTES, length);
    if (common::crc32(payload) != crc) {
      damaged("검사합이 맞지 않습니다");
      break;
    }
    try {
      const json record = json::parse(payload);
      if (!header_seen) {
        if (member(record, "format") != RUN_JOURNAL_FORMAT) throw BadRecord{"형식 이름이 다릅니다"};
        const int version = int_in(member(record, "version"), 1, 1 << 30, "버전");
        if (version > RUN_JOURNAL_VERSION) {
          out.status = JournalReading::Status::newer;
          out.message = "더 새로운 버전의 Zendri가 쓴 실행 기록입니다 (버전 " + std::to_string(version) + ").";
          return JournalReading{out.status, false, out.message, {}, false, 0, 0};
        }
        header_seen = true;
      } else {
        const json& kind = member(record, "k");
        if (kind == "marks") {
          replay.marks(record);
        } else if (kind == "row") {
          replay.row(record);
        } else if (kind == "at") {
          replay.at(record);
        } else if (kind == "end") {
          replay.end();
        } else {
          throw BadRecord{"알 수 없는 항목"};
        }
      }
    } catch (const BadRecord& bad) {
      damaged(bad.why);
      break;
    } catch (const json::exception&) {
      damaged("내용을 읽을 수 없습니다");
      break;
    }
    ++out.records;
    at += FRAME_BYTES + length;
  }
  if (!header_seen && out.status == JournalReading::Status::ok) {
    out.status = JournalReading::Status::unreadable;
    out.message = "실행 기록이 비어 있습니다.";
    return out;
  }
  if (out.status == JournalReading::Status::unreadable) return out;
  replay.finish(out);
  return out;
}

JournalReading read_journal(const std::filesystem::path& path) {
  try {
    return read_journal_bytes(common::read_file_limited(path, MAX_JOURNAL_FILE_BYTES));
  } catch (const std::exception& e) {
    JournalReading out;
    out.status = JournalReading::Status::unreadable;
    out.message = std::string("실행 기록을 읽을 수 없습니다: ") + e.what();
    return out;
  }
}

// ---------------------------------------------------------------------------

RunJournal::RunJournal(std::filesystem::path path) : path_(std::move(path)) {}

void RunJournal::begin(const JournalMarks& marks, bool run) {
  json rows = json::array();
  for (const auto& row : marks.rows) rows.push_back(row_json(row));
  const json header{{"format", RUN_JOURNAL_FORMAT}, {"version", RUN_JOURNAL_VERSION}};
  const json record{{"k", "marks"}, {"run", run}, {"order", marks.run_rows}, {"rows", std::move(rows)}};
  std::lock_guard lock(mutex_);
  file_.close();
  try {
    common::replace_file_durably(path_, journal_frame(dump(header)) + journal_frame(dump(record)));
    file_.open(path_);
  } catch (const std::exception&) {
    ++failures_;
  }
}

void RunJournal::append(const std::string& payload, bool sync) {
  std::lock_guard lock(mutex_);
  if (!file_.is_open()) return;
  try {
    file_.append(journal_frame(payload));
    if (sync) file_.sync();
  } catch (const std::exception&) {
    ++failures_;
  }
}

void RunJournal::row_outcome(const RowOutcome& outcome) {
  JournalRow row{outcome.grid_row, outcome.state, outcome.error, outcome.resume_at};
  json record = row_json(row);
  record["k"] = "row";
  append(dump(record), true);
}

void RunJournal::action_sent(int grid_row, const ActionPoint& next) {
  // Not flushed to disk: the system keeps it through a crash of the program;
  // only a power cut within the row can lose it, and that row is named for
  // checking anyway.
  append(dump(json{{"k", "at"}, {"r", grid_row}, {"p", point_json(next)}}), false);
}

void RunJournal::run_ended() { append(dump(json{{"k", "end"}}), true); }

void RunJournal::remove() {
  std::lock_guard lock(mutex_);
  file_.close();
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

int RunJournal::write_failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

}  // namespace zendri::automation
