#!/usr/bin/env bash
# Positions bound to their window, with a window manager (openbox) as on a desktop
# and a third-party form (python3-tk). The profile's four columns paste the row's
# three cells into the form's fields and click its save button, every position
# bound to the form as captured at its first place. The save button's position is
# captured again with the capture key (`, the default) while the form has the focus:
# no click and no key reaches the form. Then, one run each:
#   1. the form moved 300 px right and 200 px down: every record saved exactly;
#   2. the form minimised: restored, every record saved exactly;
#   3. a window kept above the others covers the form: the first three rows fail
#      with "대상 창이 가려져 있습니다", nothing reaches the covering window, the run
#      pauses; the cover closes, the pause button goes on, the last two rows are
#      saved exactly.
# Usage: test_bound_positions.sh /path/to/zendri   (needs DISPLAY, xdotool,
# python3 with tkinter, openbox, x11-utils)
set -euo pipefail
zendri="$1"
shots=${ZENDRI_E2E_SHOTS:-}
rows=5

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool xprop xwininfo python3 openbox
own_folders
fail() { echo "FAIL: $*" >&2; shot failure; [ -f "$log" ] && tail -n 40 "$log" >&2; [ -f "$work/records.txt" ] && cat "$work/records.txt" >&2; exit 1; }

# --- a desktop with a window manager ---------------------------------------------
start_wm
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')

# --- the form, where a move of 300 x 200 still keeps it on the screen --------------
form_x=$((screen_w - 180 - 300 - 40)); form_y=$((screen_h - 255 - 200 - 300))
RECORD_FORM_EVENTS="$work/form-events.txt" start_form record_form.py RecordForm "$work/records.txt" "$form_x" "$form_y"
read -r cx cy < <(origin_of "$form")
# The program as the window system names it: the executable of _NET_WM_PID, if set.
program=$(program_of "$form")

# --- the profile: four bound columns, five rows -------------------------------------
python3 - "$data/event_profiles.json" "$rows" "$program" "$cx" "$cy" \
  "$FIELD1_X,$FIELD1_Y" "$FIELD2_X,$FIELD2_Y" "$FIELD3_X,$FIELD3_Y" "$SAVE_X,$SAVE_Y" <<'PY'
import json, sys
path, rows, program, cx, cy = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
points = [tuple(map(int, p.split(","))) for p in sys.argv[6:10]]
paste = "(셀)복사/붙여넣기"
cols = 4
bind = lambda x, y: {"program": program, "class": "Tk", "title": "RecordForm", "offset_x": x - cx, "offset_y": y - cy}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c + 1): f"{x},{y}" for c, (x, y) in enumerate(points)},
    "events": {"1": paste, "2": paste, "3": paste, "4": "클릭"},
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 0.3},
    "modes": {str(c): "coord" for c in range(1, cols + 1)},
    "sheet_data": {str(r + 1): {"1": f"고객{r}", "2": f"010-{r:04d}", "3": f"메모 {r}", "4": "-"} for r in range(1, rows + 1)},
    "start_coordinate": "", "start_event": "",
    "window_bindings": {str(c + 1): bind(x, y) for c, (x, y) in enumerate(points)},
    "window_wait_seconds": 1.5,
}
json.dump({"창고정": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY

# --- Zendri -----------------------------------------------------------------------
start_zendri
load_profile 0

expected_rows() {  # first last
  python3 -c "import sys; print('\n'.join(f'고객{r}|010-{r:04d}|메모 {r}' for r in range(int(sys.argv[1]), int(sys.argv[2]) + 1)))" "$1" "$2"
}
finish_run() {
  local b
  b=$(wait_window "완료" "${1:-60}") || fail "the run did not finish"
  shot "done-$2"
  answer_box "$b"
}
check_records() {  # what, first, last
  local got expected
  got=$(cat "$work/records.txt" 2>/dev/null || true)
  expected=$(expected_rows "$2" "$3")
  if [ "$got" != "$expected" ]; then
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true
    fail "$1: the form did not save the expected records"
  fi
  : >"$work/records.txt"
  echo "$1: records $2-$3 saved exactly"
}

# 0. The capture key: column D armed, the form in front with the focus, the pointer
#    on its save button, the capture key (`). The position is taken and bound; the form
#    gets neither the key nor a click (a click would have saved an empty record).
n=$(log_lines)
click_control coord_D
wait_log_after "$n" "상태: 좌표 입력 모드: D열" 10 || fail "column D's capture did not arm"
xdotool windowactivate --sync "$form" 2>/dev/null || true
sleep 0.3
: >"$work/form-events.txt"
xdotool mousemove "$SAVE_X" "$SAVE_Y"
sleep 0.2
n=$(log_lines)
xdotool key grave
wait_log_after "$n" "상태: 좌표 입력 완료: D열 = \(x:$SAVE_X, y:$SAVE_Y\) \(\` 키\) - 창에 고정: RecordForm" 10 ||
  fail "the capture key did not capture the save button's position"
sleep 0.5
[ ! -s "$work/form-events.txt" ] || { cat "$work/form-events.txt" >&2; fail "the form received the capture"; }
[ ! -s "$work/records.txt" ] || fail "the capture saved a record"
# The form does get keys from here on: the same key now reaches it (Zendri came
# back in front after the capture: the form gets the focus again first).
xdotool windowactivate --sync "$form" 2>/dev/null || true
sleep 0.3
xdotool key grave
sleep 0.3
grep -q "key grave" "$work/form-events.txt" || fail "the form notes no keys, so the check above proves nothing"
kill -USR1 "$form_pid"  # the backtick it typed goes
sleep 0.3
: >"$work/form-events.txt"
echo "capture key: the save button's position captured and bound, nothing reached the form"

# 1. Moved.
xdotool windowmove "$form" $((form_x + 300)) $((form_y + 200))
sleep 0.5
press_start
finish_run 60 moved
check_records "moved" 1 "$rows"

# 2. Minimised.
xdotool windowminimize "$form"
sleep 0.5
press_start
finish_run 60 minimised
check_records "minimised" 1 "$rows"

# 3. Covered by a window that stays above the others; it notes any key or click.
python3 - "$work/cover.txt" "$work/cover.ready" <<'PY' &
import sys, tkinter as tk
log, ready = sys.argv[1], sys.argv[2]
root = tk.Tk()
root.title("Cover")
root.attributes("-topmost", True)
root.geometry("400x400+0+0")
def note(what):
    with open(log, "a", encoding="utf-8") as out:
        out.write(what + "\n")
entry = tk.Entry(root)
entry.place(x=10, y=10, width=380, height=380)
root.bind_all("<Key>", lambda e: note("key " + e.keysym))
root.bind_all("<Button>", lambda e: note("button"))
def placed():
    open(ready, "w").close()
root.after(300, placed)
root.mainloop()
PY
pids+=($!)
for _ in $(seq 1 100); do [ -f "$work/cover.ready" ] && break; sleep 0.05; done
cover=$(wait_window "Cover" 10) || fail "no cover window"
read -r fx fy < <(origin_of "$form")
xdotool windowmove "$cover" $((fx - 20)) $((fy - 20))
sleep 0.5
n=$(log_lines)
press_start
wait_log_after "$n" "일시정지합니다" 60 || fail "the run did not pause after three covered rows"
wait_log_after "$n" "일시정지$" 10 || true
shot covered
failed=$(count_log_after "$n" "오류: 대상 창이 가려져 있습니다: RecordForm")
[ "$failed" -eq 3 ] || fail "expected three rows failed on the covered window, saw $failed"
[ ! -s "$work/records.txt" ] || fail "a covered row reached the form"
[ ! -s "$work/cover.txt" ] || { cat "$work/cover.txt" >&2; fail "input reached the covering window"; }
echo "covered: three rows failed with the error, nothing typed into the cover, the run paused"
xdotool windowclose "$cover" 2>/dev/null || xdotool windowunmap "$cover"
sleep 0.5
p=$(log_lines)
click_control pause_button
wait_log_after "$p" "다시 시작" 15 || fail "the pause button did not go on"
finish_run 60 uncovered
check_records "uncovered" 4 "$rows"
[ ! -s "$work/cover.txt" ] || { cat "$work/cover.txt" >&2; fail "input reached the covering window"; }
echo "PASS"
