#!/usr/bin/env bash
# The fast pace into a web form in Chromium (its clipboard read is asynchronous),
# on a desktop with a window manager: columns A, B and C click a field of the form
# (tests/e2e/web_record_form.py) and paste the row's cell there, D clicks save;
# pace 빠르게, every delay 0. Every record the page sends must arrive exactly, in
# order, none merged or lost, although each paste only waits for the browser's
# own read of the clipboard; the clipboard must hold again what it held before
# the run. Prints chromium_fast_row_ms (median per row, from the run's log lines
# as they arrived).
# Usage: test_fast_paste_web.sh /path/to/zendri   (needs DISPLAY, xdotool, xclip,
# chromium, openbox, python3). ZENDRI_WEB_FAST_ROWS sets the rows (100).
set -euo pipefail
zendri="$1"
for tool in xdotool xclip xwininfo openbox; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "SKIP: no chromium"; exit 0; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY" >&2; exit 1; }
rows=${ZENDRI_WEB_FAST_ROWS:-100}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/row_times.sh"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset LOCALAPPDATA APPDATA
data="$XDG_DATA_HOME/Zendri/Zendri데이터"
log="$data/logs/app.log"
mkdir -p "$data"
fail() { echo "FAIL: $*" >&2; shot failure; [ -f "$log" ] && tail -n 40 "$log" >&2; [ -f "$work/records.txt" ] && tail -n 20 "$work/records.txt" >&2; exit 1; }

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

# --- the web form, right of Zendri's window ----------------------------------------------
python3 "$here/web_record_form.py" "$work/records.txt" "$work/url" "$work/form.sh" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -f "$work/url" ] && break; sleep 0.05; done
[ -f "$work/url" ] || fail "the form's server did not start"
"$browser" --no-sandbox --test-type --user-data-dir="$work/browser" --no-first-run --no-default-browser-check \
  --disable-gpu --password-store=basic --app="$(cat "$work/url")" --window-position=1405,560 --window-size=190,240 \
  >"$work/browser.log" 2>&1 &
pids+=($!)
page=$(wait_window "WebRecordForm" 60) || fail "the browser did not show the form"
read -r px py < <(origin_of "$page")
# The page tells where it lies from the first pointer movement over it.
for i in $(seq 1 40); do
  [ -f "$work/form.sh" ] && break
  xdotool mousemove $((px + 90 + i % 2)) $((py + 200))
  sleep 0.25
done
[ -f "$work/form.sh" ] || fail "the form did not tell where it is"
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
sheet = {str(r + 1): {"1": f"고객{r}", "2": f"010-5{r:03d}-{r:04d}", "3": f"메모 {r} 끝", "4": "-"} for r in range(1, rows + 1)}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): at[c - 1] for c in range(1, cols + 1)},
    "events": {"1": paste, "2": paste, "3": paste, "4": "클릭"},
    "delays": {str(c): 0 for c in range(1, cols + 1)},
    "modes": {str(c): "coord" for c in range(1, cols + 1)},
    "sheet_data": sheet,
    "pace": "빠르게",
}
json.dump({"웹": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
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

# The user works in the form, then starts the run from Zendri.
click_screen() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.3; }
click_screen "$FIELD1_X" "$FIELD1_Y"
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

# --- what the page sent -----------------------------------------------------------------
expected=$(python3 -c "
print('\n'.join(f'고객{r}|010-5{r:03d}-{r:04d}|메모 {r} 끝' for r in range(1, $rows + 1)))")
got=""
for _ in $(seq 1 50); do
  got=$(cat "$work/records.txt" 2>/dev/null || true)
  [ "$got" = "$expected" ] && break
  sleep 0.1
done
if [ "$got" != "$expected" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") | head -n 20 >&2 || true
  fail "the web form did not save every record exactly once, in order"
fi
echo "chromium_fast_row_ms: ${row_ms:-0}"
echo "the web form saved all $rows records exactly at the fast pace; the clipboard holds its text of before the run"
echo "PASS"
