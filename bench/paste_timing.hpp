// Pieces the benchmarks of runs into real targets share: the real input backend
// noting when each row begins, the run's clipboard noting how long each paste
// waited for its read, and the files the test forms write.
#pragma once

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/clipboard.hpp"
#include "app/platform/input_backend.hpp"

namespace zendri::bench {

using Steady = std::chrono::steady_clock;

inline int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

inline double ms_since(Steady::time_point t0, Steady::time_point t1) {
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The real backend, noting the time of each row's mark: the pointer sent to
// (mark_x, mark_y), or the key-down of `mark_key` when it is not 0.
class TimedBackend : public platform::InputBackend {
 public:
  TimedBackend(platform::InputBackend& real, int mark_x, int mark_y, uint8_t mark_key = 0)
      : real_(real), mx_(mark_x), my_(mark_y), key_(mark_key) {}
  bool set_cursor_pos(int32_t x, int32_t y) override {
    if (key_ == 0 && x == mx_ && y == my_) marks.push_back(Steady::now());
    return real_.set_cursor_pos(x, y);
  }
  std::optional<platform::ScreenPoint> get_cursor_pos() override { return real_.get_cursor_pos(); }
  void mouse_event(uint32_t flags) override { real_.mouse_event(flags); }
  void keybd_event(uint8_t vk, uint32_t flags) override {
    if (key_ != 0 && vk == key_ && (flags & platform::KEY_UP) == 0) marks.push_back(Steady::now());
    real_.keybd_event(vk, flags);
  }
  uint16_t get_async_key_state(uint8_t vk) override { return real_.get_async_key_state(vk); }
  platform::WindowHandle focused_window() override { return real_.focused_window(); }
  bool focus_window(platform::WindowHandle w) override { return real_.focus_window(w); }
  bool grab_key(uint8_t vk, bool grab) override { return real_.grab_key(vk, grab); }
  platform::WindowSystem* windows() override { return real_.windows(); }

  // The per-row times: from one mark to the next.
  std::vector<double> row_ms() const {
    std::vector<double> out;
    for (size_t i = 1; i < marks.size(); ++i) out.push_back(ms_since(marks[i - 1], marks[i]));
    return out;
  }

  std::vector<Steady::time_point> marks;

 private:
  platform::InputBackend& real_;
  int mx_, my_;
  uint8_t key_;
};

// The run's clipboard, noting the time from each paste's expectation of a read
// (just before its Ctrl+V) to the first read seen.
class TimedClipboard : public platform::Clipboard {
 public:
  explicit TimedClipboard(platform::Clipboard& real) : real_(real) {}
  std::optional<std::string> set_text(std::string_view text) override { return real_.set_text(text); }
  bool tells_reads() const override { return real_.tells_reads(); }
  bool owns_text() const override { return real_.owns_text(); }
  void expect_reader(platform::WindowHandle w) override {
    real_.expect_reader(w);
    asked_ = Steady::now();
    waiting_ = true;
  }
  platform::ClipboardReads reads() const override {
    const auto r = real_.reads();
    if (waiting_ && r.by_target > 0) {
      waiting_ = false;
      confirms.push_back(ms_since(asked_, Steady::now()));
    }
    return r;
  }
  void begin_run() override { real_.begin_run(); }
  void end_run() override { real_.end_run(); }

  mutable std::vector<double> confirms;

 private:
  platform::Clipboard& real_;
  Steady::time_point asked_;
  mutable bool waiting_ = false;
};

// Shell assignments NAME=number, as the test forms write their positions.
inline std::map<std::string, int> read_positions(const std::string& path) {
  std::map<std::string, int> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  return out;
}

inline std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace zendri::bench
