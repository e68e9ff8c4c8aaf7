#!/usr/bin/env bash
# The bound window and no other, against two programs of one toolkit (python3-tk),
# first on a bare X server, then with a window manager (openbox). A profile pastes
# each row's name into the form's first field and clicks its save button, both
# positions bound to the form. On each desktop:
#   1. the form is there: both records saved exactly (the binding finds it);
#   2. the form hides itself (withdrawn): both rows fail with "대상 창을 찾을 수
#      없습니다", nothing is saved, and the form stays hidden (nothing maps it again);
#   3. the form is closed and another Tk program's window ("메모장") is open where the
#      form was: both rows fail with "대상 창을 찾을 수 없습니다" and 메모장 receives
#      no key, no click and no paste.
# On the bare server the binding names no program (as profiles made before the
# program of such windows could be told): the title decides. With openbox it names
# the program as Zendri now tells it (the interpreter and its script).
# Usage: test_window_identity.sh /path/to/zendri   (needs DISPLAY, xdotool, xprop,
# xwininfo, python3 with tkinter, openbox)
set -euo pipefail
zendri="$1"
shots=${ZENDRI_E2E_SHOTS:-}
rows=2

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool xprop xwininfo python3 openbox
own_folders
fail() { echo "FAIL: $*" >&2; shot failure; [ -f "$log" ] && tail -n 40 "$log" >&2; exit 1; }

if wm_running; then
  echo "SKIP: a window manager already runs on $DISPLAY; this test starts on a bare server"
  exit 0
fi
map_state_of() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $3}'; }
boxes_must_close=1
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
form_x=$((screen_w - 400)); form_y=$((screen_h - 500))

open_form() {
  start_form record_form.py RecordForm "$work/records.txt" "$form_x" "$form_y"
  read -r cx cy < <(origin_of "$form")
}

write_profile() {  # program the bindings name
  python3 - "$data/event_profiles.json" "$rows" "$1" "$cx" "$cy" "$FIELD1_X,$FIELD1_Y" "$SAVE_X,$SAVE_Y" <<'PY'
import json, sys
path, rows, program, cx, cy = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
points = [tuple(map(int, p.split(","))) for p in sys.argv[6:8]]
bind = lambda x, y: {"program": program, "class": "Tk", "title": "RecordForm", "offset_x": x - cx, "offset_y": y - cy}
record = {
    "max_rows": rows + 1, "max_cols": 2,
    "coordinates": {str(c + 1): f"{x},{y}" for c, (x, y) in enumerate(points)},
    "events": {"1": "(셀)복사/붙여넣기", "2": "클릭"},
    "delays": {"1": 0.1, "2": 0.3},
    "modes": {"1": "coord", "2": "coord"},
    "sheet_data": {str(r + 1): {"1": f"고객{r}", "2": "-"} for r in range(1, rows + 1)},
    "start_coordinate": "", "start_event": "",
    "window_bindings": {str(c + 1): bind(x, y) for c, (x, y) in enumerate(points)},
    "window_wait_seconds": 1.0,
}
json.dump({"창확인": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY
}

open_zendri() {
  # Each start is a fresh one: the work of the Zendri ended by a signal before is
  # not offered back.
  rm -rf "$data/recovery"
  start_zendri
  load_profile 0
}

run_rows() {  # what; prints nothing, leaves the log
  n=$(log_lines)
  sleep 0.5  # the last box's window gone, Zendri idle again
  press_start
  local b
  b=$(wait_window "완료" 60) || fail "$1: the run did not finish"
  shot "done-$1"
  answer_box "$b"
}
expect_missing_rows() {  # what
  local failed
  failed=$(count_log_after "$n" "오류: 대상 창을 찾을 수 없습니다: RecordForm")
  [ "$failed" -eq "$rows" ] || fail "$1: expected $rows rows failed on the missing form, saw $failed"
  [ ! -s "$work/records.txt" ] || { cat "$work/records.txt" >&2; fail "$1: a record reached the form"; }
}

desktop() {  # name
  local name="$1"
  # 1. The form is there.
  : >"$work/records.txt"
  run_rows "$name-present"
  got=$(cat "$work/records.txt")
  [ "$got" = $'고객1||\n고객2||' ] || { echo "$got" >&2; fail "$name: the form did not save both records"; }
  : >"$work/records.txt"
  echo "$name: the form found by its binding, both records saved"

  # 2. The form hides itself.
  xdotool windowunmap "$form"
  for _ in $(seq 1 50); do [ "$(map_state_of "$form")" = IsUnMapped ] && break; sleep 0.05; done
  run_rows "$name-withdrawn"
  expect_missing_rows "$name: withdrawn"
  [ "$(map_state_of "$form")" = IsUnMapped ] || fail "$name: the hidden form was shown again"
  echo "$name: the hidden form stayed hidden, both rows failed with the missing window's error"

  # 3. The form closed, another Tk program's window where it was.
  kill "$form_pid"
  wait "$form_pid" 2>/dev/null || true
  rm -f "$work/memo.txt" "$work/memo.ready"
  python3 - "$work/memo.txt" "$work/memo.ready" "$form_x" "$form_y" <<'PY' &
import sys, tkinter as tk
log, ready, x, y = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
root = tk.Tk()
root.title("메모장")
root.geometry(f"300x300+{x}+{y}")
def note(what):
    with open(log, "a", encoding="utf-8") as out:
        out.write(what + "\n")
text = tk.Text(root)
text.place(x=0, y=0, width=300, height=300)
text.focus_set()
root.bind_all("<Key>", lambda e: note("key " + e.keysym))
root.bind_all("<Button>", lambda e: note("button"))
def check():
    if text.get("1.0", "end-1c"):
        note("text " + text.get("1.0", "end-1c"))
        text.delete("1.0", "end")
    root.after(100, check)
root.after(100, check)
root.after(300, lambda: open(ready, "w").close())
root.mainloop()
PY
  memo_pid=$!
  pids+=("$memo_pid")
  for _ in $(seq 1 100); do [ -f "$work/memo.ready" ] && break; sleep 0.05; done
  [ -f "$work/memo.ready" ] || fail "$name: 메모장 did not open"
  sleep 0.3
  run_rows "$name-other-program"
  expect_missing_rows "$name: closed"
  sleep 0.3
  [ ! -s "$work/memo.txt" ] || { cat "$work/memo.txt" >&2; fail "$name: input reached the other program's window"; }
  # The window notes what it gets: a key typed into it now shows up.
  memo=$(xdotool search --onlyvisible --class '^Tk$' 2>/dev/null | head -n 1 || true)
  [ -n "$memo" ] || fail "$name: no window of 메모장"
  xdotool windowactivate --sync "$memo" 2>/dev/null || xdotool windowraise "$memo"
  read -r mx my < <(origin_of "$memo")
  xdotool mousemove $((mx + 100)) $((my + 100)) click 1
  sleep 0.5
  [ -s "$work/memo.txt" ] || fail "$name: 메모장 notes nothing, so the check above proves nothing"
  kill "$memo_pid"
  wait "$memo_pid" 2>/dev/null || true
  echo "$name: another Tk program's window received nothing, both rows failed with the missing window's error"
}

# --- a bare X server: the binding names no program ----------------------------------
open_form
write_profile ""
open_zendri
desktop "bare"
stop_zendri

# --- openbox: the binding names the program as Zendri tells it -----------------------
start_wm
wm_running || fail "openbox did not start"
open_form
exe=$(basename "$(readlink "/proc/$form_pid/exe")")
write_profile "$exe record_form.py"
open_zendri
desktop "openbox"
echo "PASS"
