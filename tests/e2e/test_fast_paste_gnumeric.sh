#!/usr/bin/env bash
# The fast pace into a spreadsheet: Gnumeric on a desktop with a window manager.
# Column A pastes the row's name into the current cell, B presses Tab, C pastes
# the phone number, D Tab, E pastes the memo, F Home and G ↓ go to the next row's
# first cell (input mode: the keys go to the window that had the focus before the
# run). Pace 빠르게, every delay 0. Every pasted cell must hold its exact text, in
# order, none merged or lost, although each paste only waits for Gnumeric's own
# read of the clipboard; the clipboard must hold again what it held before the
# run. Prints gnumeric_fast_row_ms (median per row, from the run's log lines as
# they arrived).
# Usage: test_fast_paste_gnumeric.sh /path/to/zendri   (needs DISPLAY, xdotool,
# xclip, gnumeric, openbox). ZENDRI_GNUMERIC_ROWS sets the rows (100).
set -euo pipefail
zendri="$1"
for tool in xdotool xclip xwininfo openbox; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
command -v gnumeric >/dev/null || { echo "SKIP: no gnumeric"; exit 0; }
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY" >&2; exit 1; }
rows=${ZENDRI_GNUMERIC_ROWS:-100}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/row_times.sh"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset LOCALAPPDATA APPDATA
data="$XDG_DATA_HOME/Zendri/Zendri데이터"
log="$data/logs/app.log"
mkdir -p "$data"
fail() { echo "FAIL: $*" >&2; shot failure; [ -f "$log" ] && tail -n 40 "$log" >&2; exit 1; }

answer_box() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.2
  xdotool key Return
  local deadline=$((SECONDS + 5))
  while [ $SECONDS -lt $deadline ] && xdotool getwindowname "$1" >/dev/null 2>&1; do sleep 0.05; done
}
origin_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }

# --- a desktop with a window manager ---------------------------------------------
# The root window's mark of a window manager stays behind one that ended: its
# check window must still be there.
wm_running() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
  [ -n "$id" ] && xprop -id "$id" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}
if ! wm_running; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    wm_running && break
    sleep 0.05
  done
  wm_running || fail "openbox did not start"
fi

# --- the spreadsheet, below right of Zendri's buttons and profile list (raised over
# Zendri's window whenever the user works in it) ------------------------------------
GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 gnumeric --no-splash --geometry=700x480+890+500 >"$work/gnumeric.log" 2>&1 &
pids+=($!)
sheet=$(wait_window "Book1.gnumeric - Gnumeric" 60) || fail "Gnumeric did not open"
sleep 1
read -r gx gy < <(origin_of "$sheet")
# A point inside the grid, well below the toolbars.
cell_x=$((gx + 350)); cell_y=$((gy + 330))

# --- the profile -----------------------------------------------------------------------
python3 - "$data/event_profiles.json" "$rows" <<'PY'
import json, sys
path, rows = sys.argv[1], int(sys.argv[2])
paste = "(셀)복사/붙여넣기"
events = [paste, "Tab", paste, "Tab", paste, "Home", "↓"]
cols = len(events)
sheet = {str(r + 1): {"1": f"고객{r}", "3": f"010-5{r:03d}-{r:04d}", "5": f"메모 {r} 끝"} for r in range(1, rows + 1)}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): "" for c in range(1, cols + 1)},
    "events": {str(c): e for c, e in enumerate(events, 1)},
    "delays": {str(c): 0 for c in range(1, cols + 1)},
    "modes": {str(c): "input" for c in range(1, cols + 1)},
    "sheet_data": sheet,
    "pace": "빠르게",
}
json.dump({"시트": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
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
START=(1248 64); PROFILE_FIRST=(1200 437)

at "${PROFILE_FIRST[@]}"; xdotool click --repeat 2 --delay 80 1
box=$(wait_window "완료" 10) || fail "the profile did not load"
answer_box "$box"

printf '이전 클립보드' | xclip -selection clipboard -i >/dev/null 2>&1 &
pids+=($!)
sleep 0.3

# The user puts the spreadsheet's cursor on A1, then starts the run from Zendri:
# the lead-in gives the focus back to the spreadsheet.
xdotool windowactivate --sync "$sheet" 2>/dev/null || true
xdotool mousemove "$cell_x" "$cell_y" click 1
sleep 0.3
xdotool key ctrl+Home
sleep 0.3
row_times_start "$work/stamps.txt"
lines_before=$(log_lines)
click "${START[@]}"
box=$(wait_window "확인" 10) || fail "no confirmation question"
answer_box "$box"
# The end box, or a pause (a row that failed) at once.
deadline=$((SECONDS + 30 + rows))
box=""
while [ $SECONDS -lt $deadline ]; do
  box=$(wait_window "완료" 1) && break
  [ "$(count_log_after "$lines_before" "⏸️ 일시정지됨")" -eq 0 ] || { shot paused; fail "the run paused"; }
done
[ -n "$box" ] || { shot no-end; fail "the run did not finish"; }
grep -q "완료: 성공 $rows, 오류 0" <(tail -n +"$((lines_before + 1))" "$log") || fail "the run did not do every row"
row_ms=$(row_ms_median)
answer_box "$box"

# --- the clipboard holds what it held before -----------------------------------------
sleep 0.3
clip=$(xclip -selection clipboard -o 2>/dev/null || true)
[ "$clip" = "이전 클립보드" ] || fail "the clipboard holds '$clip' after the run"

# --- what the cells hold: the filled range, copied out as tab-separated text ----------
xdotool windowactivate --sync "$sheet" 2>/dev/null || true
xdotool mousemove "$cell_x" "$cell_y" click 1
sleep 0.3
xdotool key ctrl+Home shift+ctrl+End ctrl+c
sleep 0.5
got=$(timeout 10 xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null | tr -d '\r' || true)
expected=$(python3 -c "
print('\n'.join(f'고객{r}\t010-5{r:03d}-{r:04d}\t메모 {r} 끝' for r in range(1, $rows + 1)))")
if [ "$got" != "$expected" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") | head -n 20 >&2 || true
  fail "Gnumeric does not hold every record exactly once, in order"
fi
echo "gnumeric_fast_row_ms: ${row_ms:-0}"
echo "Gnumeric holds all $rows records exactly at the fast pace; the clipboard holds its text of before the run"
echo "PASS"
