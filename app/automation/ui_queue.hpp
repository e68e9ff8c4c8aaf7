// The reporting channel from a run's worker thread to the main window: UI messages
// on an unbounded, thread-safe first-in first-out queue.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zendri::automation {

struct ProgressPayload {
  double value = 0;
  double maximum = 0;
  std::string text;
};

struct TitledText {
  std::string title;
  std::string text;
};

// What became of one data row of a run.
enum class RowState {
  none,         // not part of the run
  waiting,      // in the run's row list, not started yet
  running,      // the row being performed now
  done,         // every action of the row performed
  failed,       // an error cost the row (the error text comes with it)
  skipped,      // an empty row in row mode
  interrupted,  // the run stopped after some of the row's actions were sent
  not_reached,  // the run ended before sending any action of the row
};

// One action of a row: the repetition (from 0) of a planned column.
struct ActionPoint {
  int col = 0;  // 1-based column number; 0 = none
  int repetition = 0;
  std::string col_label;  // "B"
  // Modifiers ("(+)Shift" / "(+)Ctrl", as virtual keys) that the row's earlier
  // actions left held: pressed again before going on from here.
  std::vector<uint8_t> held_keys;

  bool operator==(const ActionPoint&) const = default;
};

// A row's outcome as the worker reports it ("row_state").
struct RowOutcome {
  int grid_row = 0;  // grid row number, from 1 (1 is the note row)
  RowState state = RowState::none;
  std::string error;  // the failure's full text, for failed rows
  // For an interrupted row: the first action not yet sent. Every action before it
  // has reached the target.
  ActionPoint resume_at;
};

// Kinds: "status" and "debug" carry a text, "progress" a ProgressPayload,
// "buttons_state" a bool, "showinfo"/"showerror"/"showwarning" a TitledText.
// When the engine reports row outcomes it also puts "row_state" with a RowOutcome,
// "rows_ended" (nothing) when a run ends before its last row, and "paused" with a
// bool when a pause begins or ends. Any other kind is dropped by the receiver.
using UiPayload = std::variant<std::monostate, std::string, ProgressPayload, bool, TitledText, RowOutcome>;

using WallTime = std::chrono::system_clock::time_point;

struct UiMessage {
  std::string kind;
  UiPayload payload;
  // When the message was made, on the thread that made it (the queue stamps a
  // message put without one): a run-log line shows this time, however late the
  // window gets to it.
  WallTime at{};
};

class UiQueue {
 public:
  using WallClock = std::function<WallTime()>;

  // The clock messages are stamped with; the system's unless set (tests give one
  // that follows their virtual time).
  void set_wall_clock(WallClock clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
  }
  WallTime now() const {
    WallClock clock;
    {
      std::lock_guard lock(mutex_);
      clock = clock_;
    }
    return clock ? clock() : std::chrono::system_clock::now();
  }

  void put(UiMessage message) {
    if (message.at == WallTime{}) message.at = now();
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(message));
  }
  void put(std::string kind, UiPayload payload) { put(UiMessage{std::move(kind), std::move(payload)}); }

  // Takes the next message without waiting.
  std::optional<UiMessage> try_get() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    UiMessage m = std::move(items_.front());
    items_.pop_front();
    return m;
  }

  bool empty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<UiMessage> items_;
  WallClock clock_;
};

}  // namespace zendri::automation
