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
for tool in xdotool python3 openbox import convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rows=${ZENDRI_SLOW_ROWS:-6}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
zpid=""
trap '[ -n "$zpid" ] && kill "$zpid" 2>/dev/null; e2e_cleanup' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset LOCALAPPDATA APPDATA
data="$XDG_DATA_HOME/Zendri/Zendri데이터"
log="$data/logs/app.log"
mkdir -p "$data"
fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && tail -n 30 "$log" >&2; [ -f "$work/records.txt" ] && cat "$work/records.txt" >&2; exit 1; }

answer_box() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.2
  xdotool key Return
  local deadline=$((SECONDS + 5))
  while [ $SECONDS -lt $deadline ] && xdotool getwindowname "$1" >/dev/null 2>&1; do sleep 0.05; done
}

# --- a desktop with a window manager ----------------------------------------------
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
fi

# --- the slow form -------------------------------------------------------------------
export SLOW_FORM_HOLD="$work/hold"
python3 "$here/slow_form.py" "$work/records.txt" "$work/form.sh" 1340 600 25 "$work/busy.txt" >"$work/form.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -f "$work/form.sh" ] && break; sleep 0.05; done
[ -f "$work/form.sh" ] || fail "the form did not open"
# shellcheck disable=SC1091
source "$work/form.sh"
sleep 0.5
form_win=$(wait_window "SlowForm" 10) || fail "no form window"

# The patch of column A, as "화면 확인" takes it: the 48 x 48 square around the
# first field of the ready form.
xdotool windowactivate --sync "$form_win" 2>/dev/null || true
sleep 0.5
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "48x48+$((FIELD1_X - 24))+$((FIELD1_Y - 24))" +repage -strip "png24:$work/patch.png"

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

START=(1248 64); PROFILE_FIRST=(1200 437)
start_zendri() {
  "$zendri" >"$work/zendri.log" 2>&1 &
  zpid=$!
  win=$(wait_window "Zendri" 30) || fail "Zendri did not open"
  # The Zendri stopped by a signal before left its work to be offered back; not
  # wanted here ("복구하지 않음", Escape).
  if offer=$(wait_window "이전 작업 복구" 3); then
    xdotool windowactivate --sync "$offer" 2>/dev/null || true; sleep 0.2; xdotool key Escape; sleep 0.3
  fi
  xdotool windowmove "$win" 0 0
  sleep 1
  ox=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
  oy=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
  xdotool mousemove $((ox + PROFILE_FIRST[0])) $((oy + PROFILE_FIRST[1])); sleep 0.1
  xdotool click --repeat 2 --delay 80 1
  box=$(wait_window "완료" 10) || { shot profile; fail "the profile did not load"; }
  answer_box "$box"
}
stop_zendri() { kill "$zpid" 2>/dev/null || true; wait "$zpid" 2>/dev/null || true; zpid=""; sleep 0.5; }
start_run() {
  # The user works in the form, then starts the run from Zendri.
  xdotool mousemove "$FIELD1_X" "$FIELD1_Y"; sleep 0.1; xdotool click 1; sleep 0.3
  xdotool mousemove $((ox + START[0])) $((oy + START[1])); sleep 0.1; xdotool click 1
  box=$(wait_window "확인" 10) || fail "no confirmation question"
  answer_box "$box"
}
expected=$(python3 -c "print('\n'.join(f'고객{r}|010-{r:04d}' for r in range(1, $rows + 1)))")

# --- 1. checks on, delays 0: every row exact --------------------------------------------
write_store 1
start_zendri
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
start_zendri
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
start_zendri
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
