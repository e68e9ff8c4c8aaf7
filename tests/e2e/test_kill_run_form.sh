#!/usr/bin/env bash
# Zendri killed (SIGKILL) in the middle of a run into a form that saves each
# record, then started again: the offer brings back the sheet and the marks, and
# "이어서 실행" goes on where the run was. In the end the form holds every record
# exactly once, except at most the one row Zendri names "확인 필요".
# Usage: test_kill_run_form.sh /path/to/zendri   (needs DISPLAY, xdotool, xclip,
# python3 with tkinter, openbox)
set -euo pipefail
zendri="$1"
for tool in xdotool xclip python3 openbox xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rows=${ZENDRI_FORM_ROWS:-12}
shots=${ZENDRI_E2E_SHOTS:-}

source "$here/lib.sh"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset LOCALAPPDATA APPDATA
data="$XDG_DATA_HOME/Zendri/Zendri데이터"
log="$data/logs/app.log"
mkdir -p "$data"
fail() { echo "FAIL: $*" >&2; [ -n "$shots" ] && [ -f "$log" ] && { mkdir -p "$shots"; cp "$log" "$shots/app.log"; }; [ -f "$log" ] && tail -n 40 "$log" >&2; [ -f "$work/records.txt" ] && cat "$work/records.txt" >&2; exit 1; }
answer_box() {  # the default answer of a box
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.2
  xdotool key Return
  local deadline=$((SECONDS + 5))
  while [ $SECONDS -lt $deadline ] && xdotool getwindowname "$1" >/dev/null 2>&1; do sleep 0.05; done
}

if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
fi

python3 "$here/record_form.py" "$work/records.txt" "$work/form.sh" 1410 560 >"$work/form.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -f "$work/form.sh" ] && break; sleep 0.05; done
[ -f "$work/form.sh" ] || fail "the form did not open"
# shellcheck disable=SC1091
source "$work/form.sh"
form=$(wait_window "RecordForm" 10) || fail "no form window"

# The profile: A, C and E paste the row's cells where the focus is, B and D press
# Tab, F clicks the form's save button.
python3 - "$data/event_profiles.json" "$rows" "$SAVE_X" "$SAVE_Y" <<'PY'
import json, sys
path, rows, sx, sy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cols = 6
paste, tab = "(셀)복사/붙여넣기", "Tab"
sheet = {str(r + 1): {"1": f"고객{r}", "2": "-", "3": f"010-{r:04d}", "4": "-", "5": f"메모 {r}", "6": "-"}
         for r in range(1, rows + 1)}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): "" for c in range(1, cols)} | {"6": f"{sx},{sy}"},
    "events": {"1": paste, "2": tab, "3": paste, "4": tab, "5": paste, "6": "클릭"},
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
PY
store_before=$(md5sum "$data/event_profiles.json")

START=(1248 64); RESUME=(1161 103); PROFILE_FIRST=(1200 437)
open_zendri() {
  "$zendri" >>"$work/zendri.log" 2>&1 &
  zpid=$!
  pids+=($zpid)
  win=$(wait_window "Zendri" 30) || fail "Zendri did not open"
  xdotool windowmove "$win" 0 0
  sleep 1
  ox=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
  oy=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
}
at() { xdotool mousemove $((ox + $1)) $((oy + $2)); sleep 0.1; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.2; }

# --- the first run, cut off ------------------------------------------------------
open_zendri
at "${PROFILE_FIRST[@]}"; xdotool click --repeat 2 --delay 80 1
box=$(wait_window "완료" 10) || { shot profile; fail "the profile did not load"; }
answer_box "$box"
click "$FIELD1_X" "$FIELD1_Y"
click "${START[@]}"
box=$(wait_window "확인" 10) || fail "no confirmation question"
answer_box "$box"
kill_after=$((3 + RANDOM % 4))
for _ in $(seq 1 600); do
  [ -f "$work/records.txt" ] && [ "$(wc -l <"$work/records.txt")" -ge "$kill_after" ] && break
  sleep 0.05
done
sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
kill -9 "$zpid"
wait "$zpid" 2>/dev/null || true
saved_at_kill=$(wc -l <"$work/records.txt")
# A process killed between pressing and releasing a key (Ctrl of a paste) leaves
# it down in the X server; the user's next touch of the key lets it go.
xdotool keyup ctrl shift alt 2>/dev/null || true
echo "killed after $saved_at_kill saved records"

# --- the start after it: the offer -----------------------------------------------
lines_before=$(log_lines)
open_zendri
box=$(wait_window "이전 작업 복구" 15) || { shot no-offer; fail "no offer after the kill"; }
shot offer
answer_box "$box"  # "복구"
wait_log_text_after "$lines_before" "이전 작업 복구: " 10 || fail "the work was not restored"
restored=$(tail -n +"$((lines_before + 1))" "$log" | grep -F "이전 작업 복구: " | tail -n 1)
echo "$restored"
check=$(sed -n 's/.*확인 필요: \([0-9]*\)행.*/\1/p' <<<"$restored")
shot restored
# The user looks at the form once (its caret stays where it was), then goes on.
xdotool windowactivate --sync "$form"; sleep 0.3
xdotool windowactivate --sync "$win"; sleep 0.3
click "${RESUME[@]}"
box=$(wait_window "확인" 10) || fail "이어서 실행 asked no question"
answer_box "$box"
# The resumed run ends, or it pauses on a paste the form did not take (where the
# form's caret was left by the crash is not known): then the user stops it, and
# nothing may have been entered twice or half.
partial=0
deadline=$((SECONDS + 120))
while :; do
  if box=$(wait_window "완료" 1); then shot finished; answer_box "$box"; break; fi
  if [ "$(count_log_after "$lines_before" "붙여넣기가 대상에 전달되지 않았습니다")" -gt 0 ]; then
    shot paused-unread
    sleep 0.5
    xdotool keydown Escape; sleep 0.05; xdotool keyup Escape
    box=$(wait_window "중단됨" 10) || fail "no 중단됨 box after ESC"
    answer_box "$box"
    partial=1
    echo "the resumed run paused on an unread paste and was stopped"
    break
  fi
  [ $SECONDS -lt $deadline ] || { shot unfinished; fail "the resumed run did not finish"; }
done

# --- what the form saved ----------------------------------------------------------
python3 - "$work/records.txt" "$rows" "${check:-0}" "$partial" <<'PY' || fail "the form's records are wrong"
import sys
path, rows, check, partial = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1"
lines = open(path, encoding="utf-8").read().splitlines()
bad = []
for r in range(1, rows + 1):
    n = lines.count(f"고객{r}|010-{r:04d}|메모 {r}")
    if r != check and n != 1 and not (partial and r > check and n == 0):
        bad.append(f"record {r} saved {n} times")
# The row to check is the one whose last action may or may not have arrived: sent
# again, it may leave a field twice, or a record of none of its fields (the save
# click sent again to an emptied form). Its fields hold only its own values.
own = [f"고객{check}", f"010-{check:04d}", f"메모 {check}"]
def own_field(index, field):
    value = own[index] if index < len(own) else None
    return value is not None and field == value * (len(field) // len(value)) if field else True
for line in lines:
    exact = any(line == f"고객{r}|010-{r:04d}|메모 {r}" for r in range(1, rows + 1))
    fields = line.split("|")
    if not exact and not (check and len(fields) == 3 and all(own_field(i, f) for i, f in enumerate(fields))):
        bad.append("unexpected record: " + line)
if bad:
    print("\n".join(bad), file=sys.stderr)
    sys.exit(1)
print(f"every record once" + (f", row {check} to check: {sum(1 for l in lines if f'고객{check}' in l)} line(s)" if check else ""))
PY
[ "$(md5sum "$data/event_profiles.json")" = "$store_before" ] || fail "the profile store changed"
echo "PASS"
