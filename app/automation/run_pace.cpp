#include "app/automation/run_pace.hpp"

#include "app/common/constants.hpp"

namespace zendri::automation {

namespace {

constexpr InputPauses STANDARD{0.1, 0.05, 0.05, 0.05, 0.1, 0.05, 0.05, 0.1};
// Measured against a Tk form, Gnumeric, a web form in Chromium and Wine's notepad
// (from the Linux program through Wine's clipboard bridge, and from the Windows
// program under Wine): 500 rows into each came out exact, in order, none merged.
// They are needed: with no settles at all every record the web form saved came
// out empty, although Chromium had read each paste; at 2 ms 200 rows were still
// exact.
// The X server and Windows hand input to a program in the order it was sent, so a
// program sees the click before the keys that follow it without a pause of ours;
// what remains keeps the button and key downs apart from their ups for programs
// that poll, and the double click well inside every double-click time.
constexpr InputPauses FAST{0.005, 0.005, 0.03, 0.005, 0.005, 0.005, 0.05, 0.005};
// A paste's usual wait for its read at 빠르게 (the estimate only).
constexpr double FAST_PASTE_READ_ESTIMATE = 0.01;

}  // namespace

const InputPauses& pauses_for(RunPace pace) { return pace == RunPace::fast ? FAST : STANDARD; }

double action_seconds(RunPace pace, std::string_view event, bool clicks_first) {
  const InputPauses& p = pauses_for(pace);
  const double click = p.pointer_settle + p.button_hold + p.after_action;
  const double shortcut = p.key_hold + p.after_action;
  const double read = pace == RunPace::fast ? FAST_PASTE_READ_ESTIMATE : 0.0;
  if (event == "클릭" || event == "우클릭") return click;
  if (event == "더블클릭") return click + p.double_click_gap + p.button_hold;
  if (event == "복사" || event == "붙여넣기") return shortcut;
  if (event == "(+)Shift" || event == "(-)Shift" || event == "(+)Ctrl" || event == "(-)Ctrl") return p.modifier;
  if (common::is_cell_copy_paste_event(event)) return (clicks_first ? click + p.cell_click_gap : 0.0) + shortcut + read;
  if (event == "ESC") return p.key_hold + p.after_action + p.esc_settle;
  return p.key_hold + p.after_action;  // the other keys; names that do nothing cost nothing worth counting
}

}  // namespace zendri::automation
