#!/usr/bin/env bash
# Zendri's own window takes none of a run's input and none of the user's commands
# while the run types, against a form that saves each record (record_form.py), on
# an X server of its own, without a window manager ("bare") or with openbox
# ("wm"). Columns A, B and C click the form's fields and paste the row's cells, D
# clicks the save button and waits 1.2 s: in that wait the test clicks into Zendri.
#  1. While the run types: a cell, "＋ 행 추가", the row index's menu, a row
#     dragged by its index. No dialog or menu opens, the run goes on.
#  2. The pause key in the form: paused, a click into the grid and "＋ 행 추가"
#     open its dialog as usual; the pause key again (the dialog still open): the
#     run goes on, the dialog is cancelled, no row added; then clicks into Zendri
#     again while it types.
# In the end the form has saved every record exactly once, every field whole, no
# row failed, and Zendri's grid holds what it held before.
# Usage: run_lock_form.sh bare|wm /path/to/zendri
#   (needs Xvfb, xdotool, xclip, xwininfo, python3 with tkinter; openbox for wm)
set -euo pipefail
mode="$1"
zendri="$2"
for tool in Xvfb xdotool xclip xwininfo xdpyinfo python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ "$mode" = bare ] || command -v openbox >/dev/null || { echo "missing openbox" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rows=8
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
answer_box() {  # the default answer of a box
  [ "$mode" = wm ] && { xdotool windowactivate --sync "$1" 2>/dev/null || true; }
  xdotool mousemove --window "$1" 30 30
  sleep 0.2
  xdotool key Return
  local deadline=$((SECONDS + 5))
  while [ $SECONDS -lt $deadline ] && xdotool getwindowname "$1" >/dev/null 2>&1; do sleep 0.05; done
}
gone() {  # the window $1 is gone within $2 seconds
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}

# --- the form -----------------------------------------------------------------------
python3 "$here/record_form.py" "$work/records.txt" "$work/form.sh" 1410 560 >"$work/form.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -f "$work/form.sh" ] && break; sleep 0.05; done
[ -f "$work/form.sh" ] || fail "the form did not open"
# shellcheck disable=SC1091
source "$work/form.sh"
wait_window "RecordForm" 10 >/dev/null || fail "no form window"

# --- the profile: every column clicks where it acts --------------------------------
python3 - "$data/event_profiles.json" "$rows" "$FIELD1_X,$FIELD1_Y" "$FIELD2_X,$FIELD2_Y" "$FIELD3_X,$FIELD3_Y" "$SAVE_X,$SAVE_Y" <<'PY'
import json, sys
path, rows, *points = sys.argv[1], int(sys.argv[2]), *sys.argv[3:7]
cols = 4
paste = "(셀)복사/붙여넣기"
sheet = {str(r + 1): {"1": f"고객{r}", "2": f"010-{r:04d}", "3": f"메모 {r}", "4": "-"} for r in range(1, rows + 1)}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): points[c - 1] for c in range(1, cols + 1)},
    "events": {"1": paste, "2": paste, "3": paste, "4": "클릭"},
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 1.2},
    "repeat_modes": {str(c): False for c in range(1, cols + 1)},
    "repeat_counts": {str(c): 1 for c in range(1, cols + 1)},
    "increment_modes": {str(c): False for c in range(1, cols + 1)},
    "modes": {str(c): "coord" for c in range(1, cols + 1)},
    "headers": {}, "sheet_data": sheet, "alignments": {"rows": {}, "columns": {}, "cells": {}},
    "column_widths": {str(c): 120 for c in range(1, cols + 1)},
    "row_heights": {str(r): 24 for r in range(1, rows + 2)},
    "start_coordinate": "", "start_event": "",
}
json.dump({"폼": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY
expected=$(python3 -c "import sys; print('\n'.join(f'고객{r}|010-{r:04d}|메모 {r}' for r in range(1, int(sys.argv[1]) + 1)))" "$rows")
expected_tsv=$(python3 -c "import sys; print('\n'.join(f'고객{r}\t010-{r:04d}\t메모 {r}\t-' for r in range(1, int(sys.argv[1]) + 1)))" "$rows")

# --- Zendri -----------------------------------------------------------------------
"$zendri" >"$work/zendri.log" 2>&1 &
pids+=($!)
win=$(wait_window "Zendri" 30) || fail "Zendri did not open"
xdotool windowmove "$win" 0 0
sleep 1
read -r ox oy < <(origin_of "$win")
at() { xdotool mousemove $((ox + $1)) $((oy + $2)); sleep 0.1; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.2; }
START=(1248 64); PROFILE_FIRST=(1200 437); GRID_A1=(122 237); ADD_ROWS=(289 26)
CELL=(362 419); ROW3=(37 308); ROW9=(37 476)

at "${PROFILE_FIRST[@]}"; xdotool click --repeat 2 --delay 80 1
box=$(wait_window "완료" 10) || fail "the profile did not load"
answer_box "$box"

# Into Zendri in the wait after a save click: the run's next click is in the form.
into_zendri() {
  local m
  m=$(log_lines)
  wait_log_after "$m" "D[0-9]+: 클릭" 30 || fail "no save click before '$1'"
  case "$1" in
    cell) click "${CELL[@]}" ;;
    add_rows) click "${ADD_ROWS[@]}" ;;
    row_menu) at "${ROW3[@]}"; xdotool click 3; sleep 0.2 ;;
    row_drag) at "${ROW3[@]}"; xdotool mousedown 1; at "${ROW9[@]}"; xdotool mouseup 1; sleep 0.2 ;;
  esac
  if wait_window "행 추가" 1 >/dev/null; then fail "'$1' during the run opened a dialog"; fi
  echo "into Zendri while the run types: $1"
}

# --- 1. while the run types ---------------------------------------------------------
click "$FIELD1_X" "$FIELD1_Y"
click "${START[@]}"
box=$(wait_window "확인" 10) || fail "no start question"
answer_box "$box"
run_start=$(log_lines)
for what in cell add_rows row_menu row_drag; do into_zendri "$what"; done

# --- 2. the pause key, a dialog opened while paused, the pause key again -----------
m=$(log_lines)
wait_log_after "$m" "B[0-9]+: 붙여넣기 '" 30 || fail "no field before the pause"
xdotool key grave
wait_log_after "$m" "일시정지" 10 || fail "the pause key did not pause the run"
click "${CELL[@]}"
click "${ADD_ROWS[@]}"
wait_window "행 추가" 5 >/dev/null || fail "paused, '＋ 행 추가' opened no dialog"
m=$(log_lines)
xdotool key grave
gone "행 추가" 3 || fail "the run went on with the dialog still open"
wait_log_after "$m" "다시 시작" 10 || fail "the pause key did not end the pause"
echo "paused by the key, a dialog opened, going on by the key cancelled it"
into_zendri cell
into_zendri add_rows
box=$(wait_window "완료" 60) || fail "the run did not finish"
answer_box "$box"

# --- the records, the log and Zendri's grid -------------------------------------------
got=$(cat "$work/records.txt")
[ "$got" = "$expected" ] || { diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true; fail "not every record once and whole"; }
failed=$(count_log_after "$run_start" "행 [0-9]+ 오류|입력을 받았습니다")
[ "$failed" -eq 0 ] || fail "$failed log lines of failed rows or refused input"
click "${GRID_A1[@]}"
xdotool key ctrl+a ctrl+c
sleep 0.5
grid=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
[ "$grid" = "$expected_tsv" ] || { diff <(printf '%s\n' "$expected_tsv") <(printf '%s\n' "$grid") >&2 || true; fail "Zendri's grid changed"; }
echo "$rows records, each once and whole; no row failed; Zendri's grid unchanged ($SECONDS s)"
echo "PASS ($mode)"
