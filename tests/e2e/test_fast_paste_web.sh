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
rows=${ZENDRI_WEB_FAST_ROWS:-100}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/row_times.sh"
need_tools xdotool xclip xwininfo openbox
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "SKIP: no chromium"; exit 0; }
own_folders
fail() { echo "FAIL: $*" >&2; shot failure; [ -f "$log" ] && tail -n 40 "$log" >&2; [ -f "$work/records.txt" ] && tail -n 20 "$work/records.txt" >&2; exit 1; }

# --- a desktop with a window manager ---------------------------------------------
start_wm
wm_running || fail "openbox did not start"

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
start_zendri
load_profile 0

printf '이전 클립보드' | xclip -selection clipboard -i >/dev/null 2>&1 &
pids+=($!)
sleep 0.3

# The user works in the form, then starts the run from Zendri.
click_screen "$FIELD1_X" "$FIELD1_Y"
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
