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
rows=${ZENDRI_FAST_ROWS:-100}
blocked=$((rows - 3))  # the row whose second field takes no paste
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool xclip python3 openbox
own_folders
fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && tail -n 40 "$log" >&2; [ -f "$work/records.txt" ] && tail -n 20 "$work/records.txt" >&2; exit 1; }

start_wm

# --- the form -----------------------------------------------------------------------
RECORD_FORM_NO_PASTE_AT=$blocked start_form record_form.py RecordForm "$work/records.txt" 1410 560

# --- the profile -----------------------------------------------------------------------
python3 - "$data/event_profiles.json" "$rows" "$FIELD1_X,$FIELD1_Y" "$FIELD2_X,$FIELD2_Y" "$FIELD3_X,$FIELD3_Y" \
  "$SAVE_X,$SAVE_Y" <<'PY'
import sys
import profile_store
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
    "modes": {str(c): "coord" for c in range(1, cols + 1)},
    "sheet_data": sheet,
    "start_coordinate": "", "start_event": "",
    "pace": "빠르게",
}
profile_store.write(path, "폼", record | profile_store.window_look(rows, cols))
PY

# --- Zendri -----------------------------------------------------------------------
start_zendri
load_profile 0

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
click_screen "$FIELD1_X" "$FIELD1_Y"
lines_before=$(log_lines)
press_start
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
