#!/usr/bin/env bash
# Both paces of the Windows program under Wine into Wine's notepad, each as a
# command-line run of a profile: the start action clicks notepad's empty text,
# column A pastes the row's cell (input mode), column B presses Enter; every delay
# 0. At 표준 and at 빠르게 notepad must hold every row exactly, in order, none
# merged or lost, although at 빠르게 each paste waits only for notepad's read of
# the clipboard (Wine's delayed rendering) and the keys only for their short
# settles. Prints notepad_standard_row_ms and notepad_fast_row_ms (median per row,
# from the run's log lines as they arrived).
# Usage: fast_pace_notepad.sh DIST   (needs DISPLAY, WINEPREFIX set up by
# tests/windows/smoke.sh, its locales in LOCPATH; xdotool, xclip, python3).
# ZENDRI_NOTEPAD_ROWS sets the rows of each run (40).
set -euo pipefail
dist=$(realpath "$1")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wine_loader=/usr/lib/wine/wine64
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then echo "needs WINEPREFIX and DISPLAY" >&2; exit 1; fi
wine() { env LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8 "$wine_loader" "$@"; }
rows=${ZENDRI_NOTEPAD_ROWS:-40}
source "$here/../e2e/lib.sh"
source "$here/../e2e/row_times.sh"
users_dir="$WINEPREFIX/drive_c/users/$(id -un)"
data="$users_dir/AppData/Local/Zendri/Zendri데이터"
log="$data/logs/app.log"
mkdir -p "$data"
fail() {
  echo "FAIL: $*" >&2
  local keep="${ZENDRI_E2E_ARTIFACTS:-$(mktemp -d /tmp/zendri-wine-pace.XXXXXX)}"
  mkdir -p "$keep"
  import -window root "$keep/failure.png" 2>/dev/null || true
  cp "$work"/*.out "$work"/*.txt "$keep/" 2>/dev/null || true
  [ -f "$log" ] && cp "$log" "$keep/app.log" && tail -n 20 "$log" >&2
  echo "kept for this failure: $keep" >&2
  exit 1
}

# --- notepad, tall enough for every line -----------------------------------------
wine notepad >/dev/null 2>&1 &
pad=""
for _ in $(seq 1 300); do
  pad=$(xdotool search --onlyvisible --name "메모장|Notepad" 2>/dev/null | head -n 1 || true)
  [ -n "$pad" ] && break
  sleep 0.05
done
[ -n "$pad" ] || fail "notepad did not open"
pids+=("$(xdotool getwindowpid "$pad")")
for _ in $(seq 1 40); do
  xdotool windowmove "$pad" 600 50 windowsize "$pad" 900 900
  sleep 0.25
  read -r x y < <(xwininfo -id "$pad" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  [ "$x" -ge 600 ] && [ "$x" -le 610 ] && [ "$y" -ge 50 ] && [ "$y" -le 90 ] && break
done
# A point in the text area: the first click of a run there puts the text cursor
# at the end of the (empty) text.
pad_x=$((x + 450)); pad_y=$((y + 400))
window_text() {
  xdotool mousemove "$pad_x" "$pad_y" click 1
  sleep 0.3
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true
}
clear_window() { xdotool mousemove "$pad_x" "$pad_y" click 1; sleep 0.2; xdotool key ctrl+a Delete; sleep 0.2; }

# --- the profiles: the same rows at both paces -------------------------------------------
# The start position is bound to notepad's window (its offset from the client area,
# about 25 px below the window's top, under the menu): the run brings notepad to
# the front and clicks there.
python3 - "$data/event_profiles.json" "$rows" "$pad_x,$pad_y" "$(xdotool getwindowname "$pad")" 450 375 <<'PY'
import json, sys
path, rows, point, title, dx, dy = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6])
bind = {"program": "notepad.exe", "class": "Notepad", "title": title, "offset_x": dx, "offset_y": dy}
def record(pace):
    return {
        "max_rows": rows + 1, "max_cols": 2,
        "coordinates": {"1": "", "2": ""},
        "events": {"1": "(셀)복사/붙여넣기", "2": "Enter"},
        "delays": {"1": 0, "2": 0},
        "modes": {"1": "input", "2": "input"},
        "sheet_data": {str(r + 1): {"1": f"고객{r} 010-5{r:03d}-{r:04d} 메모 {r} 끝"} for r in range(1, rows + 1)},
        "start_coordinate": point, "start_event": "클릭", "start_window": bind, "window_wait_seconds": 1.0,
        "pace": pace,
    }
json.dump({"메모장 표준": record("표준"), "메모장 빠르게": record("빠르게")}, open(path, "w", encoding="utf-8"),
          ensure_ascii=False)
PY
expected=$(python3 -c "
print('\n'.join(f'고객{r} 010-5{r:03d}-{r:04d} 메모 {r} 끝' for r in range(1, $rows + 1)))")

run_pace() {  # pace name: leaves the median per row in `row_ms`
  clear_window
  row_times_start "$work/stamps-$1.txt"
  set +e
  (cd "$dist" && timeout 300 env LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8 "$wine_loader" zendri.exe --run "메모장 $1") \
    >"$work/run-$1.out" 2>&1
  local code=$?
  set -e
  [ "$code" -eq 0 ] || fail "$1: exit code $code ($(tr -d '\r' <"$work/run-$1.out" | tail -n 3))"
  row_ms=$(row_ms_median)
  local got
  got=$(window_text)
  if [ "$got" != "$expected" ]; then
    printf '%s\n' "$got" >"$work/notepad-$1.txt"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") | head -n 20 >&2 || true
    fail "$1: notepad does not hold every row exactly once, in order"
  fi
}
run_pace 표준
standard_ms=$row_ms
run_pace 빠르게
fast_ms=$row_ms
echo "notepad_standard_row_ms: ${standard_ms:-0}"
echo "notepad_fast_row_ms: ${fast_ms:-0}"
echo "notepad holds all $rows rows exactly at both paces"
echo "PASS"
