// The reporting channel from a run's worker thread to the main window: UI messages
// on an unbounded, thread-safe first-in first-out queue.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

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

// Kinds: "status" and "debug" carry a text, "progress" a ProgressPayload,
// "buttons_state" a bool, "showinfo"/"showerror"/"showwarning" a TitledText.
// Any other kind is dropped by the receiver.
using UiPayload = std::variant<std::monostate, std::string, ProgressPayload, bool, TitledText>;

struct UiMessage {
  std::string kind;
  UiPayload payload;
};

class UiQueue {
 public:
  void put(UiMessage message) {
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
};

}  // namespace zendri::automation
