#!/usr/bin/env bash
# Waiting for the screen instead of the clock, against a form that is busy for a
# random 0.3-2 s after every save (slow_form.py), with a window manager (openbox).
# Column A pastes the row's name into the first field (a coordinate, with
# "화면 확인": its patch is the first field as the ready form shows it), B presses
# Tab, C pastes the phone, D presses Enter, which saves. Every delay is 0.
#   1. Checks on: every record saved exactly once, in order.
#   2. The same without the check: rows are lost (the test can tell).
#   3. Checks on, the form held busy after the first save: ESC during the wait
#      ends the run at once.
# Usage: test_screen_check_slow_form.sh /path/to/zendri   (needs DISPLAY, xdotool,
# python3 with tkinter, openbox, ImageMagick)
set -euo pipefail
zendri="$1"
rows=${ZENDRI_SLOW_ROWS:-6}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool python3 openbox import convert
own_folders
fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && tail -n 30 "$log" >&2; [ -f "$work/records.txt" ] && cat "$work/records.txt" >&2; exit 1; }
start_wm

# --- the slow form -------------------------------------------------------------------
export SLOW_FORM_HOLD="$work/hold"
start_form slow_form.py SlowForm "$work/records.txt" 1340 600 25 "$work/busy.txt"
form_win=$form

# The patch of column A, as "화면 확인" takes it: the 48 x 48 square around the
# first field of the ready form.
screen_patch "$form_win" "$FIELD1_X" "$FIELD1_Y" "$work/patch.png"

write_store() {  # checks on (1) or off (0)
  python3 - "$data/event_profiles.json" "$rows" "$FIELD1_X" "$FIELD1_Y" "$work/patch.png" "$1" <<'PY'
import base64, json, sys
path, rows, fx, fy, patch, checks = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6] == "1"
cols = 4
sheet = {str(r + 1): {"1": f"고객{r}", "2": "-", "3": f"010-{r:04d}", "4": "-"} for r in range(1, rows + 1)}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {"1": f"{fx},{fy}", "2": "", "3": "", "4": ""},
    "events": {"1": "(셀)복사/붙여넣기", "2": "Tab", "3": "(셀)복사/붙여넣기", "4": "Enter"},
    "delays": {str(c): 0 for c in range(1, cols + 1)},
    "modes": {"1": "coord", "2": "input", "3": "input", "4": "input"},
    "sheet_data": sheet,
}
if checks:
    record["screen_checks"] = {"1": base64.b64encode(open(patch, "rb").read()).decode()}
    record["screen_check_timeout"] = 10
json.dump({"폼": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY
}

start_run() {
  # The user works in the form, then starts the run from Zendri.
  click_screen "$FIELD1_X" "$FIELD1_Y"
  press_start
}
expected=$(python3 -c "print('\n'.join(f'고객{r}|010-{r:04d}' for r in range(1, $rows + 1)))")

# --- 1. checks on, delays 0: every row exact --------------------------------------------
write_store 1
open_profile
: >"$work/records.txt"
started=$SECONDS
start_run
box=$(wait_window "완료" $((rows * 15))) || { shot on; fail "the run with checks did not finish"; }
shot checks-on
answer_box "$box"
got=$(cat "$work/records.txt")
if [ "$got" != "$expected" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true
  fail "with checks on, the form did not save every record exactly once"
fi
grep -q "화면 대기" "$log" || fail "the run never waited for the screen"
echo "checks on: $rows records exact in $((SECONDS - started)) s (busy $(awk "{s+=\$1} END {printf \"%.1f\", s}" "$work/busy.txt") s)"
stop_zendri
sleep 2.5  # the last save's busy time

# --- 2. no check, delays 0: rows are lost --------------------------------------------------
# A paste the busy form never read is noticed: its row fails and the run pauses
# there; ESC ends it. Input that went nowhere otherwise (a Tab, an Enter) leaves
# records wrong all the same.
write_store 0
open_profile
: >"$work/records.txt"
n=$(log_lines)
start_run
deadline=$((SECONDS + rows * 15))
ended=""
while [ $SECONDS -lt $deadline ] && [ -z "$ended" ]; do
  if box=$(wait_window "완료" 1); then
    ended=finished
  elif [ "$(count_log_after "$n" "붙여넣기가 대상에 전달되지 않아 일시정지합니다")" -gt 0 ]; then
    ended=paused
  fi
done
[ -n "$ended" ] || fail "the run without checks neither finished nor paused on a lost paste"
if [ "$ended" = paused ]; then
  grep -q "붙여넣기가 대상에 전달되지 않았습니다: A" "$log" || fail "the pause named no lost paste"
  xdotool keydown Escape; sleep 0.05; xdotool keyup Escape
  box=$(wait_window "중단됨" 10) || fail "ESC did not end the paused run"
fi
answer_box "$box"
echo "checks off: the run $ended"
got=$(cat "$work/records.txt")
exact=$(grep -cxF -f <(printf '%s\n' "$expected") "$work/records.txt" || true)
[ "$got" != "$expected" ] || fail "without checks every record still came through: the test cannot tell"
echo "checks off: only $exact of $rows records exact"
stop_zendri
sleep 2.5

# --- 3. ESC while a check waits -------------------------------------------------------------
write_store 1
open_profile
: >"$work/records.txt"
touch "$SLOW_FORM_HOLD"  # busy for good after the first save
n=$(log_lines)
start_run
wait_log_after "$n" "A2: 화면 대기" 20 || fail "the second row did not wait for the screen"
sleep 0.5
shot waiting
t0=$(date +%s%N)
xdotool keydown Escape; sleep 0.05; xdotool keyup Escape
box=$(wait_window "중단됨" 5) || fail "ESC did not stop the waiting run"
t1=$(date +%s%N)
ms=$(((t1 - t0) / 1000000))
answer_box "$box"
rm -f "$SLOW_FORM_HOLD"
[ "$ms" -lt 1500 ] || fail "the stop took $ms ms"
[ "$(wc -l <"$work/records.txt")" -eq 1 ] || fail "rows went on past the stop"
echo "ESC during the wait: stopped in $ms ms"
stop_zendri
echo "PASS"
