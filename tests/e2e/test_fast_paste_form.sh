#!/usr/bin/env bash
# The fast pace against a form that saves each record, on a desktop with a window
# manager, while a clipboard manager (a second X client) reads every text Zendri
# puts on the clipboard. Columns A, B and C click a field of the form and paste the
# row's cell there, D clicks save; pace 빠르게, every delay 0. At one row the second
# field takes no paste: that row must fail with "붙여넣기가 대상에 전달되지
# 않았습니다" although the clipboard manager read the text, and the run must pause
# there; ESC then ends it. Every record before it must be saved exactly, in order,
# none merged, and the clipboard must hold again what it held before the run.
# Usage: test_fast_paste_form.sh /path/to/zendri   (needs DISPLAY, xdotool, xclip,
# python3 with tkinter, openbox). ZENDRI_FAST_ROWS sets the rows (100).
set -euo pipefail
zendri="$1"
for tool in xdotool xclip python3 openbox; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rows=${ZENDRI_FAST_ROWS:-100}
blocked=$((rows - 3))  # the row whose second field takes no paste
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset LOCALAPPDATA APPDATA
data="$XDG_DATA_HOME/Zendri/Zendri데이터"
log="$data/logs/app.log"
mkdir -p "$data"
fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && tail -n 40 "$log" >&2; [ -f "$work/records.txt" ] && tail -n 20 "$work/records.txt" >&2; exit 1; }

answer_box() {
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
RECORD_FORM_NO_PASTE_AT=$blocked python3 "$here/record_form.py" "$work/records.txt" "$work/form.sh" 1410 560 \
  >"$work/form.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -f "$work/form.sh" ] && break; sleep 0.05; done
[ -f "$work/form.sh" ] || fail "the form did not open"
# shellcheck disable=SC1091
source "$work/form.sh"

# --- the profile -----------------------------------------------------------------------
python3 - "$data/event_profiles.json" "$rows" "$FIELD1_X,$FIELD1_Y" "$FIELD2_X,$FIELD2_Y" "$FIELD3_X,$FIELD3_Y" \
  "$SAVE_X,$SAVE_Y" <<'PY'
import json, sys
path, rows = sys.argv[1], int(sys.argv[2])
at = sys.argv[3:7]
cols = 4
paste = "(셀)복사/붙여넣기"
sheet = {str(r + 1): {"1": f"고객{r}", "2": f"010-{r:04d}", "3": f"메모 {r}", "4": "-"} for r in range(1, rows + 1)}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): at[c - 1] for c in range(1, cols + 1)},
    "events": {"1": paste, "2": paste, "3": paste, "4": "클릭"},
    "delays": {str(c): 0 for c in range(1, cols + 1)},
    "repeat_modes": {str(c): False for c in range(1, cols + 1)},
    "repeat_counts": {str(c): 1 for c in range(1, cols + 1)},
    "increment_modes": {str(c): False for c in range(1, cols + 1)},
    "modes": {str(c): "coord" for c in range(1, cols + 1)},
    "headers": {}, "sheet_data": sheet, "alignments": {"rows": {}, "columns": {}, "cells": {}},
    "column_widths": {str(c): 120 for c in range(1, cols + 1)},
    "row_heights": {str(r): 24 for r in range(1, rows + 2)},
    "start_coordinate": "", "start_event": "",
    "pace": "빠르게",
}
json.dump({"폼": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY

# --- Zendri -----------------------------------------------------------------------
"$zendri" >"$work/zendri.log" 2>&1 &
pids+=($!)
win=$(wait_window "Zendri" 30) || fail "Zendri did not open"
xdotool windowmove "$win" 0 0
sleep 1
ox=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
oy=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
at() { xdotool mousemove $((ox + $1)) $((oy + $2)); sleep 0.1; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.2; }
START=(1248 64); PROFILE_FIRST=(1200 437)

at "${PROFILE_FIRST[@]}"; xdotool click --repeat 2 --delay 80 1
box=$(wait_window "완료" 10) || { shot profile; fail "the profile did not load"; }
answer_box "$box"

# What the clipboard holds before the run, served by another program.
printf '이전 클립보드' | xclip -selection clipboard -i >/dev/null 2>&1 &
pids+=($!)
sleep 0.3
[ "$(xclip -selection clipboard -o 2>/dev/null)" = "이전 클립보드" ] || fail "the clipboard was not set up"

# A clipboard manager: another client that reads the clipboard again and again.
( while true; do xclip -selection clipboard -o >/dev/null 2>&1 || true; sleep 0.005; done ) &
manager=$!
pids+=($manager)

# The user works in the form, then starts the run from Zendri.
click "$FIELD1_X" "$FIELD1_Y"
lines_before=$(log_lines)
click "${START[@]}"
box=$(wait_window "확인" 10) || fail "no confirmation question"
answer_box "$box"
started=$SECONDS

wait_log_text_after "$lines_before" "붙여넣기가 대상에 전달되지 않았습니다: B$blocked" 120 ||
  { shot no-failure; fail "row $blocked did not fail on its unread paste"; }
elapsed=$((SECONDS - started))
# The row had begun (A went in): it stands as a half-entered row, and the run pauses.
wait_log_text_after "$lines_before" "⏸️ 일시정지됨" 10 || fail "the run did not pause"
sleep 1
# Paused: nothing of the next row is entered.
[ "$(count_log_after "$lines_before" "A$((blocked + 1)): ")" -eq 0 ] || fail "the run went on after the lost paste"
shot paused
kill "$manager" 2>/dev/null || true
xdotool keydown Escape; sleep 0.05; xdotool keyup Escape
box=$(wait_window "중단됨" 10) || fail "ESC did not end the paused run"
answer_box "$box"

# --- what the form saved -------------------------------------------------------------
expected=$(python3 -c "
print('\n'.join(f'고객{r}|010-{r:04d}|메모 {r}' for r in range(1, $blocked)))")
got=$(cat "$work/records.txt")
if [ "$got" != "$expected" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true
  fail "the form did not save every record before row $blocked exactly once"
fi
echo "the form saved $((blocked - 1)) records exactly at the fast pace (about ${elapsed}s with the lead-in)"

# --- the clipboard holds what it held before -----------------------------------------
sleep 0.3
clip=$(xclip -selection clipboard -o 2>/dev/null || true)
[ "$clip" = "이전 클립보드" ] || fail "the clipboard holds '$clip' after the run"
echo "the clipboard holds its text of before the run"
echo "PASS"
