// A run replayed in virtual time: virtual clock, recording input backend and
// clipboard, input controller, UI queue and engine, plus readable dumps of what
// was sent and reported.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/automation/input_controller.hpp"
#include "app/automation/run_outcomes.hpp"
#include "app/automation/ui_queue.hpp"
#include "app/platform/fake_input.hpp"

namespace zendri::test_support {

// A column that acts at a captured position, and one that acts where the caret is.
inline automation::PlanEntry coord_entry(int col, std::string label, std::string event, int32_t x, int32_t y) {
  return automation::PlanEntry{col, x, y, std::move(event), "coord", std::move(label)};
}
inline automation::PlanEntry input_entry(int col, std::string label, std::string event) {
  return automation::PlanEntry{col, std::nullopt, std::nullopt, std::move(event), "input", std::move(label)};
}

// The rows of `all` with the given grid rows, in the order asked for.
inline automation::RowData pick(const automation::RowData& all, const std::vector<int>& grid_rows) {
  automation::RowData out;
  for (int row : grid_rows) {
    for (const auto& pair : all) {
      if (pair.first == row) out.push_back(pair);
    }
  }
  return out;
}

// "text@ms", times in whole milliseconds of virtual time. Key-state reads and key
// grabs (the pause key taken for a run) are left out unless asked for.
inline std::vector<std::string> timed_calls(const platform::FakeInput& input, bool with_key_state_reads = false) {
  std::vector<std::string> out;
  for (const auto& c : input.calls()) {
    if (!with_key_state_reads && (c.text.rfind("key_state ", 0) == 0 || c.text.rfind("grab ", 0) == 0 ||
                                  c.text.rfind("ungrab ", 0) == 0)) {
      continue;
    }
    char ms[32];
    std::snprintf(ms, sizeof ms, "@%.0f", c.time * 1000.0);
    out.push_back(c.text + ms);
  }
  return out;
}

inline const char* row_state_name(automation::RowState state) {
  using automation::RowState;
  switch (state) {
    case RowState::none: return "none";
    case RowState::waiting: return "waiting";
    case RowState::running: return "running";
    case RowState::done: return "done";
    case RowState::failed: return "failed";
    case RowState::skipped: return "skipped";
    case RowState::interrupted: return "interrupted";
    case RowState::not_reached: return "not_reached";
  }
  return "?";
}

// "kind: payload" for every message on the queue, taking them off.
inline std::vector<std::string> drain_messages(automation::UiQueue& queue) {
  std::vector<std::string> out;
  while (auto m = queue.try_get()) {
    std::string text = m->kind + ": ";
    if (auto* s = std::get_if<std::string>(&m->payload)) {
      text += *s;
    } else if (auto* p = std::get_if<automation::ProgressPayload>(&m->payload)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g/%g ", p->value, p->maximum);
      text += buf + p->text;
    } else if (auto* b = std::get_if<bool>(&m->payload)) {
      text += *b ? "true" : "false";
    } else if (auto* t = std::get_if<automation::TitledText>(&m->payload)) {
      text += t->title + " | " + t->text;
    } else if (auto* o = std::get_if<automation::RowOutcome>(&m->payload)) {
      text += std::to_string(o->grid_row) + " " + row_state_name(o->state);
      if (!o->error.empty()) text += " " + o->error;
      if (o->resume_at.col != 0) text += " at " + o->resume_at.col_label + "#" + std::to_string(o->resume_at.repetition);
    }
    out.push_back(text);
  }
  return out;
}

// Every message on the queue as drain_messages writes it, taking them off; the
// row reports go to `outcomes` on the way, as the window applies them.
inline std::vector<std::string> drain_into(automation::UiQueue& queue, automation::RunOutcomes& outcomes) {
  std::vector<std::string> out;
  while (auto m = queue.try_get()) {
    if (m->kind == "row_state") outcomes.apply(std::get<automation::RowOutcome>(m->payload));
    if (m->kind == "rows_ended") outcomes.end_early();
    automation::UiQueue one;
    one.put(std::move(*m));
    for (auto& line : drain_messages(one)) out.push_back(std::move(line));
  }
  return out;
}

struct VirtualRun {
  automation::VirtualClock clock;
  platform::FakeInput input{[this] { return clock.now(); }};
  platform::FakeClipboard clipboard{&input};
  automation::InputController controller{input, clock, &clipboard};
  automation::UiQueue queue;
  automation::AutomationEngine engine{queue, nullptr, controller};

  // Requests a stop the way the window does, at virtual time t.
  void stop_at(double t) {
    clock.schedule(t, [this] {
      engine.set_automation_stop_requested(true);
      engine.release_all_inputs();
    });
  }
  // Asks for a pause (true) or for going on (false) at virtual time t.
  void pause_at(double t, bool pause) {
    clock.schedule(t, [this, pause] { engine.request_pause(pause); });
  }
};

}  // namespace zendri::test_support
