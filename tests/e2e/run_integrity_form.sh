#!/usr/bin/env bash
# A run never leaves a record doubled, mixed or half saved, against a form that
# saves each record (record_form.py), on an X server of its own, without a window
# manager ("bare") or with openbox ("wm"). Columns A, C and E paste the row's
# cells where the keyboard focus is, B and D press Tab, F clicks the form's save
# button (bound to the form's window).
#  1. Two stops per resume: ESC after a field, "이어서 실행", then a second stop
#     (ESC in the new lead-in, ESC after its next field, or the pause key in the
#     lead-in and ESC while paused, in turn), "이어서 실행" again; 20 trials
#     (ZENDRI_E2E_TRIALS).
#  2. A row that fails in its middle: the form moves off the screen after the row's last
#     field, the save click finds no window, the row fails and the run pauses
#     instead of typing the next record into the half-filled form; after ESC,
#     "오류 행만" goes on at the save click and "이어서 실행" does the rest.
#  3. Undo after a stop: a pasted block, a run stopped inside its second row, the
#     paste undone (the grid holds the old rows again), the form cleared: the
#     rest of the run enters no row of the undone block from its middle.
# The form must have saved every record exactly once, every field whole.
# Usage: run_integrity_form.sh bare|wm /path/to/zendri
#   (needs Xvfb, xdotool, xclip, xwininfo, python3 with tkinter; openbox for wm)
set -euo pipefail
mode="$1"
zendri="$2"
for tool in Xvfb xdotool xclip xwininfo xdpyinfo python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ "$mode" = bare ] || command -v openbox >/dev/null || { echo "missing openbox" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rows=9
trials=${ZENDRI_E2E_TRIALS:-20}
shots=${ZENDRI_E2E_SHOTS:-}

source "$here/lib.sh"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset LOCALAPPDATA APPDATA
data="$XDG_DATA_HOME/Zendri/Zendri데이터"
log="$data/logs/app.log"
mkdir -p "$data"
fail() {
  echo "FAIL ($mode): $*" >&2
  shot failure
  [ -f "$log" ] && tail -n 40 "$log" >&2
  [ -f "$work/records.txt" ] && { echo "--- saved records:" >&2; cat "$work/records.txt" >&2; }
  exit 1
}

# --- a screen of its own, with or without a window manager -----------------------
n=132
while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
if [ "$mode" = wm ]; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
fi

origin_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
# The default answer of a box (yes; going on from the resume point). Without a
# window manager the keyboard focus follows the pointer: the pointer goes there.
answer_box() {
  [ "$mode" = wm ] && { xdotool windowactivate --sync "$1" 2>/dev/null || true; }
  xdotool mousemove --window "$1" 30 30
  sleep 0.2
  xdotool key Return
  local deadline=$((SECONDS + 5))
  while [ $SECONDS -lt $deadline ] && xdotool getwindowname "$1" >/dev/null 2>&1; do sleep 0.05; done
}
esc() { xdotool keydown Escape; sleep 0.05; xdotool keyup Escape; }
stopped() {  # ESC, then the 중단됨 box
  esc
  local box
  box=$(wait_window "중단됨" 5) || fail "no 중단됨 box after ESC ($1)"
  answer_box "$box"
}
ask_and_go() {  # a button that asks first: click it, answer the question
  click "$@"
  local box
  box=$(wait_window "확인" 10) || fail "no question after a click at $*"
  answer_box "$box"
}
finished() {
  local box
  box=$(wait_window "완료" "${1:-60}") || fail "the run did not finish"
  answer_box "$box"
}

# --- the form -----------------------------------------------------------------------
python3 "$here/record_form.py" "$work/records.txt" "$work/form.sh" 1410 560 >"$work/form.log" 2>&1 &
form_pid=$!
pids+=($form_pid)
for _ in $(seq 1 200); do [ -f "$work/form.sh" ] && break; sleep 0.05; done
[ -f "$work/form.sh" ] || fail "the form did not open"
# shellcheck disable=SC1091
source "$work/form.sh"
form=$(wait_window "RecordForm" 10) || fail "no form window"
read -r fx fy < <(origin_of "$form")

# --- the profile ----------------------------------------------------------------------
python3 - "$data/event_profiles.json" "$rows" "$fx" "$fy" "$SAVE_X" "$SAVE_Y" <<'PY'
import json, sys
path, rows, fx, fy, sx, sy = sys.argv[1], int(sys.argv[2]), *map(int, sys.argv[3:7])
cols = 6
paste, tab = "(셀)복사/붙여넣기", "Tab"
sheet = {str(r + 1): {"1": f"고객{r}", "2": "-", "3": f"010-{r:04d}", "4": "-", "5": f"메모 {r}", "6": "-"}
         for r in range(1, rows + 1)}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): "" for c in range(1, cols)} | {"6": f"{sx},{sy}"},
    "events": {"1": paste, "2": tab, "3": paste, "4": tab, "5": paste, "6": "클릭"},
    # After the last field a while, so that the form can go away before the save.
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 0.1, "5": 0.8, "6": 0.3},
    "repeat_modes": {str(c): False for c in range(1, cols + 1)},
    "repeat_counts": {str(c): 1 for c in range(1, cols + 1)},
    "increment_modes": {str(c): False for c in range(1, cols + 1)},
    "modes": {str(c): "input" for c in range(1, cols)} | {"6": "coord"},
    "headers": {}, "sheet_data": sheet, "alignments": {"rows": {}, "columns": {}, "cells": {}},
    "column_widths": {str(c): 120 for c in range(1, cols + 1)},
    "row_heights": {str(r): 24 for r in range(1, rows + 2)},
    "start_coordinate": "", "start_event": "",
    "window_bindings": {"6": {"program": "", "class": "Tk", "title": "RecordForm",
                              "offset_x": sx - fx, "offset_y": sy - fy}},
    "window_wait_seconds": 1.0,
}
json.dump({"폼": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY

# --- Zendri -----------------------------------------------------------------------
"$zendri" >"$work/zendri.log" 2>&1 &
pids+=($!)
win=$(wait_window "Zendri" 30) || fail "Zendri did not open"
xdotool windowmove "$win" 0 0
sleep 1
read -r ox oy < <(origin_of "$win")
at() { xdotool mousemove $((ox + $1)) $((oy + $2)); sleep 0.1; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.2; }
START=(1248 64); RESUME=(1161 103); FAILED=(1247 103); PROFILE_FIRST=(1200 437); GRID_A1=(122 237)

at "${PROFILE_FIRST[@]}"; xdotool click --repeat 2 --delay 80 1
box=$(wait_window "완료" 10) || fail "the profile did not load"
answer_box "$box"
expect() {  # first last [name prefix]
  python3 -c "import sys; p=sys.argv[3]; print('\n'.join(f'{p}{r}|010-{r:04d}|메모 {r}' for r in range(int(sys.argv[1]), int(sys.argv[2]) + 1)))" "$1" "$2" "${3:-고객}"
}
saved_count() { if [ -f "$work/records.txt" ]; then wc -l <"$work/records.txt"; else echo 0; fi; }

# --- 1. two stops per resume --------------------------------------------------------
click "$FIELD1_X" "$FIELD1_Y"
ask_and_go "${START[@]}"
stops=0
for cycle in $(seq 1 "$trials"); do
  m=$(log_lines)
  wait_log_after "$m" "[A-F][0-9]+: (붙여넣기 '|키 Tab|클릭)" 30 || fail "no action sent in trial $cycle"
  stopped "trial $cycle, first stop"
  ask_and_go "${RESUME[@]}"
  case $((cycle % 3)) in
    1) sleep 0.5; kind="ESC in the lead-in" ;;
    2)
      m=$(log_lines)
      wait_log_after "$m" "붙여넣기 '|키 Tab|[A-F][0-9]+: 클릭" 15 || fail "the resumed run sent nothing in trial $cycle"
      kind="ESC after the next action"
      ;;
    0)
      m=$(log_lines)
      sleep 0.3
      xdotool key grave
      wait_log_after "$m" "일시정지" 10 || fail "the pause key did not pause trial $cycle"
      kind="pause, then ESC"
      ;;
  esac
  stopped "trial $cycle, second stop ($kind)"
  ask_and_go "${RESUME[@]}"
  stops=$((stops + 2))
  echo "trial $cycle: stopped twice ($kind), resumed"
done
echo "part 1: $trials trials, $stops stops ($SECONDS s so far)"

# --- 2. a row failing in its middle -------------------------------------------------
m=$(log_lines)
wait_log_after "$m" "E[0-9]+: 붙여넣기 '" 30 || fail "no last field before the failure"
xdotool windowmove "$form" 1700 1100  # off the screen
wait_log_after "$m" "입력된 채 오류" 10 || fail "the half-entered row did not pause the run"
broken=$(tail -n +"$((m + 1))" "$log" | grep -oE "행 [0-9]+: [A-Z]+열까지 입력된 채 오류" | head -n 1)
echo "failed and paused: $broken"
wait_log_after "$m" "일시정지" 5 || fail "the run did not pause after the failure"
before=$(saved_count)
sleep 1.5
[ "$(saved_count)" -eq "$before" ] || fail "a record was saved while paused"
xdotool windowmove "$form" "$fx" "$fy"
sleep 0.5
stopped "in the pause after the failure"
ask_and_go "${FAILED[@]}"  # goes on at the save click
finished 30
ask_and_go "${RESUME[@]}"
finished 90

got=$(cat "$work/records.txt")
[ "$got" = "$(expect 1 "$rows")" ] || { diff <(expect 1 "$rows") <(printf '%s\n' "$got") >&2 || true; fail "parts 1-2: not every record once and whole"; }
echo "parts 1-2: $rows records, each once and whole"

# --- 3. undo after a stop ---------------------------------------------------------------
printf '새1\t-\t010-0001\t-\t메모 1\t-\n새2\t-\t010-0002\t-\t메모 2\t-\n' | xclip -selection clipboard
click "${GRID_A1[@]}"
xdotool key ctrl+v
sleep 0.5
click "$FIELD1_X" "$FIELD1_Y"
: >"$work/records.txt"
ask_and_go "${START[@]}"
m=$(log_lines)
wait_log_after "$m" "C2: 붙여넣기 '" 30 || fail "row 2 was not reached"
stopped "inside the pasted block's second row"
click "${GRID_A1[@]}"
xdotool key ctrl+z
sleep 0.5
kill -USR1 "$form_pid"  # the user empties the half-entered record
sleep 0.3
ask_and_go "${RESUME[@]}"
finished 60
got=$(cat "$work/records.txt")
want=$(printf '새1|010-0001|메모 1\n%s' "$(expect 3 "$rows")")
[ "$got" = "$want" ] || { diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") >&2 || true; fail "part 3: a row of the undone paste was entered from its middle"; }
echo "part 3: the undone rows' marks ended; the rest entered whole"
echo "PASS ($mode)"
