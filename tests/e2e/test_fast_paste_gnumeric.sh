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
rows=${ZENDRI_GNUMERIC_ROWS:-100}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/row_times.sh"
need_tools xdotool xclip xwininfo openbox
command -v gnumeric >/dev/null || { echo "SKIP: no gnumeric"; exit 0; }
own_folders
fail() { echo "FAIL: $*" >&2; shot failure; [ -f "$log" ] && tail -n 40 "$log" >&2; exit 1; }


# --- a desktop with a window manager ---------------------------------------------
start_wm
wm_running || fail "openbox did not start"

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
start_zendri
load_profile 0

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
press_start
wait_whole_run "$lines_before" "$rows"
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
