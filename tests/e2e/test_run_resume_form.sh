#!/usr/bin/env bash
# Stopped and resumed many times against a form that saves each record, driven
# from outside like a user, with a window manager (openbox) as on a desktop.
# Columns A, C and E paste the row's cells where the keyboard focus is (input
# mode), B and D press Tab, F clicks the form's save button. The run is stopped
# with ESC over and over (right after a save click, right after a field was
# filled, at random moments) and resumed each time with "이어서 실행" from the
# keyboard focus left on Zendri; once it is paused with the button and continued
# with the button, the next action being an input-mode paste. In the end the form
# must have saved every record exactly once with no field holding doubled text,
# and Zendri's grid must hold what it held before.
# Usage: test_run_resume_form.sh /path/to/zendri   (needs DISPLAY, xdotool, xclip,
# python3 with tkinter, openbox)
set -euo pipefail
zendri="$1"
for tool in xdotool xclip python3 openbox; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rows=${ZENDRI_FORM_ROWS:-20}
trials=${ZENDRI_FORM_TRIALS:-22}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset LOCALAPPDATA APPDATA
data="$XDG_DATA_HOME/Zendri/Zendri데이터"
log="$data/logs/app.log"
mkdir -p "$data"
fail() { echo "FAIL: $*" >&2; [ -n "$shots" ] && [ -f "$log" ] && { mkdir -p "$shots"; cp "$log" "$shots/app.log"; }; [ -f "$log" ] && tail -n 40 "$log" >&2; [ -f "$work/records.txt" ] && cat "$work/records.txt" >&2; exit 1; }

answer_box() {  # the default answer of a box: yes, or going on from the resume point
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.2
  xdotool key Return
  local deadline=$((SECONDS + 5))
  while [ $SECONDS -lt $deadline ] && xdotool getwindowname "$1" >/dev/null 2>&1; do sleep 0.05; done
}

# --- a desktop with a window manager ---------------------------------------------
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
fi

# --- the form -----------------------------------------------------------------------
python3 "$here/record_form.py" "$work/records.txt" "$work/form.sh" 1410 560 >"$work/form.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -f "$work/form.sh" ] && break; sleep 0.05; done
[ -f "$work/form.sh" ] || fail "the form did not open"
# shellcheck disable=SC1091
source "$work/form.sh"

# --- the profile: the sheet and the six columns -----------------------------------
python3 - "$data/event_profiles.json" "$rows" "$SAVE_X" "$SAVE_Y" <<'EOF'
import json, sys
path, rows, sx, sy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cols = 6
paste, tab = "(셀)복사/붙여넣기", "Tab"
events = {"1": paste, "2": tab, "3": paste, "4": tab, "5": paste, "6": "클릭"}
sheet = {}
for r in range(1, rows + 1):
    sheet[str(r + 1)] = {"1": f"고객{r}", "2": "-", "3": f"010-{r:04d}", "4": "-", "5": f"메모 {r}", "6": "-"}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): "" for c in range(1, cols)} | {"6": f"{sx},{sy}"},
    "events": events,
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 0.1, "5": 0.1, "6": 0.4},
    "repeat_modes": {str(c): False for c in range(1, cols + 1)},
    "repeat_counts": {str(c): 1 for c in range(1, cols + 1)},
    "increment_modes": {str(c): False for c in range(1, cols + 1)},
    "modes": {str(c): "input" for c in range(1, cols)} | {"6": "coord"},
    "headers": {}, "sheet_data": sheet, "alignments": {"rows": {}, "columns": {}, "cells": {}},
    "column_widths": {str(c): 120 for c in range(1, cols + 1)},
    "row_heights": {str(r): 24 for r in range(1, rows + 2)},
    "start_coordinate": "", "start_event": "",
}
json.dump({"폼": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
EOF

# --- Zendri -----------------------------------------------------------------------
"$zendri" >"$work/zendri.log" 2>&1 &
pids+=($!)
win=$(wait_window "Zendri" 30) || fail "Zendri did not open"
xdotool windowmove "$win" 0 0
sleep 1
# Where the window's content is on the screen (xdotool's geometry counts the
# window manager's frame in).
ox=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
oy=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
at() { xdotool mousemove $((ox + $1)) $((oy + $2)); sleep 0.1; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.2; }
START=(1248 64); RESUME=(1161 103); PAUSE=(1248 188); PROFILE_FIRST=(1200 437); GRID_A1=(122 237)

# Load the profile (a double click on its entry).
at "${PROFILE_FIRST[@]}"; xdotool click --repeat 2 --delay 80 1
box=$(wait_window "완료" 10) || { shot profile; fail "the profile did not load"; }
answer_box "$box"
expected_tsv=$(python3 -c "
rows=$rows
print('\n'.join('\t'.join([f'고객{r}','-',f'010-{r:04d}','-',f'메모 {r}','-']) for r in range(1,rows+1)))")

# The user works in the form, then starts the run from Zendri.
click "$FIELD1_X" "$FIELD1_Y"
lines_before=$(log_lines)
click "${START[@]}"
box=$(wait_window "확인" 10) || fail "no confirmation question"
answer_box "$box"
shot start

finished=0
stops=0
for trial in $(seq 1 "$trials"); do
  n=$(log_lines)
  case $((trial % 3)) in
    0) wait_log_after "$n" "F[0-9]+: 클릭" 30 || break ;;          # right after a save click
    1) wait_log_after "$n" "A[0-9]+: 붙여넣기 '" 30 || break ;;  # right after a field was filled
    2) wait_log_after "$n" "(붙여넣기 '|키 Tab)" 30 || break
       sleep "0.$((RANDOM % 10))$((RANDOM % 10))" ;;                 # some moment
  esac
  if [ "$trial" -eq 10 ]; then
    # Pause with the button right after a save click: the keyboard focus comes to
    # Zendri; "계속" by the button too, and the next action pastes where the focus is.
    wait_log_after "$(log_lines)" "F[0-9]+: 클릭" 30 || fail "no save click to pause after"
    click "${PAUSE[@]}"
    wait_log_after "$n" "일시정지" 10 || fail "the pause button did not pause the run"
    shot paused
    sleep 1
    p=$(log_lines)
    click "${PAUSE[@]}"
    wait_log_after "$p" "다시 시작" 10 || fail "the pause button did not go on"
    wait_log_after "$p" "A[0-9]+: 붙여넣기 '" 15 || fail "no paste after going on"
    echo "trial $trial: paused and continued by the button"
    continue
  fi
  xdotool keydown Escape; sleep 0.05; xdotool keyup Escape
  if box=$(wait_window "중단됨" 5); then
    answer_box "$box"
    stops=$((stops + 1))
  elif box=$(wait_window "완료" 3); then
    finished=1; answer_box "$box"; break
  else
    fail "no 중단됨 box after ESC in trial $trial"
  fi
  shot "stopped-$trial"
  sleep 0.3
  lines_before=$(log_lines)
  click "${RESUME[@]}"
  box=$(wait_window "확인" 10) || fail "이어서 실행 asked no question in trial $trial"
  answer_box "$box"
  echo "trial $trial: stopped and resumed"
done
[ "$stops" -ge 20 ] || fail "only $stops stops: the sheet ran out before the trials"
if [ "$finished" -eq 0 ]; then
  box=$(wait_window "완료" 180) || fail "the last run did not finish"
  shot finished
  answer_box "$box"
fi

# --- what the form saved -------------------------------------------------------------
expected=$(python3 -c "
rows=$rows
print('\n'.join(f'고객{r}|010-{r:04d}|메모 {r}' for r in range(1,rows+1)))")
got=$(cat "$work/records.txt")
if [ "$got" != "$expected" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true
  fail "the form did not save every record exactly once"
fi
echo "the form saved $rows records, each once, no doubled field"

# --- Zendri's grid is what it was ------------------------------------------------------
click "${GRID_A1[@]}"
xdotool key ctrl+a ctrl+c
sleep 0.5
grid=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
[ "$grid" = "$expected_tsv" ] || { diff <(printf '%s\n' "$expected_tsv") <(printf '%s\n' "$grid") >&2 || true; fail "Zendri's grid changed"; }
echo "Zendri's grid is unchanged"
echo "PASS"
