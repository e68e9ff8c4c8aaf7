#!/usr/bin/env bash
# "위치 잡기" as a newcomer uses it, under a window manager (openbox) with a
# third-party Tk form that Zendri's window covers: a profile with events in A-E
# and no positions (E is Tab: it needs none), 위치 잡기 pressed once, and the
# four positions taken one after another without any window switching: Zendri's
# window steps aside at once (the form shows), a bar above every window names the
# column and the next one, A-C are taken with taps (press and release at once,
# as a touchpad sends them) on the form's fields, D with the capture key (`) on
# the save button, so that no click saves a record. Zendri comes back where it
# was, and a run enters every record exactly. Then ESC, pressed while the form
# has the focus, ends a new sequence and brings the window back; 위치 보기 marks
# the four positions with a bar to close it above every window, and ESC pressed
# while the form has the focus closes both.
# With ZENDRI_E2E_BARE=1 the same without a window manager (the desktop as it is:
# test_capture_sequence_bare.sh).
# Usage: test_capture_sequence.sh /path/to/zendri   (needs DISPLAY, xdotool,
# python3 with tkinter, openbox, x11-utils)
set -euo pipefail
zendri="$1"
shots=${ZENDRI_E2E_SHOTS:-}
rows=4

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool xprop xwininfo python3 openbox
own_folders
fail() { echo "FAIL: $*" >&2; shot failure; [ -f "$log" ] && tail -n 30 "$log" >&2; [ -f "$work/records.txt" ] && cat "$work/records.txt" >&2; exit 1; }
# Whether Zendri's main window shows (looked up by its name every time). Without a
# window manager it steps aside below the other windows instead (nothing hides a
# window there): "shows" then always holds, and the captures bound to the form
# (the window at each point) prove the form was in front.
zendri_shows() {
  [ -n "${ZENDRI_E2E_BARE:-}" ] && return 1
  [ -n "$(xdotool search --onlyvisible --name '^Zendri$' 2>/dev/null | head -n 1)" ]
}
zendri_back() { [ -n "$(xdotool search --onlyvisible --name '^Zendri$' 2>/dev/null | head -n 1)" ]; }

[ -n "${ZENDRI_E2E_BARE:-}" ] || start_wm

# The form where Zendri's window will cover it.
RECORD_FORM_EVENTS="$work/form-events.txt" start_form record_form.py RecordForm "$work/records.txt" 700 300

# The profile: events set, no positions.
python3 - "$data/event_profiles.json" "$rows" <<'PY'
import json, sys
path, rows = sys.argv[1], int(sys.argv[2])
paste = "(셀)복사/붙여넣기"
record = {
    "max_rows": rows + 1, "max_cols": 5,
    "coordinates": {},
    "events": {"1": paste, "2": paste, "3": paste, "4": "클릭", "5": "Tab"},
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 0.3, "5": 0.1},
    "modes": {str(c): "coord" for c in range(1, 6)},
    "sheet_data": {str(r + 1): {"1": f"고객{r}", "2": f"010-{r:04d}", "3": f"메모 {r}", "4": "-", "5": "-"} for r in range(1, rows + 1)},
    "start_coordinate": "", "start_event": "",
}
json.dump({"첫 양식": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY

start_zendri
xdotool windowactivate --sync "$win" 2>/dev/null || true
read -r ox oy < <(origin_of "$win")

load_profile 0
shot covered

# --- 위치 잡기: one click in Zendri, then only the form --------------------------
n=$(log_lines)
click_control capture_all
wait_log_after "$n" "상태: 좌표 입력 모드: A열" 10 || fail "위치 잡기 did not start with column A"
deadline=$((SECONDS + 5))
while [ $SECONDS -lt $deadline ] && zendri_shows; do sleep 0.05; done
zendri_shows && fail "Zendri's window did not step aside"
bar=$(wait_window "Zendri 위치 잡기" 5) || fail "no capture bar"
shot bar-a
take() {  # column x y how(tap|key) next-column
  local before
  before=$(log_lines)
  xdotool mousemove "$2" "$3"
  sleep 0.3
  if [ "$4" = tap ]; then xdotool click 1; else xdotool key grave; fi
  local how=""
  [ "$4" = key ] && how=' \(` 키\)'
  wait_log_after "$before" "상태: 좌표 입력 완료: $1열 = \\(x:$2, y:$3\\)$how - 창에 고정: RecordForm" 10 ||
    fail "column $1 was not captured at $2,$3 ($4)"
  if [ -n "$5" ]; then
    wait_log_after "$before" "상태: 좌표 입력 모드: $5열" 5 || fail "column $5 did not follow $1"
    zendri_shows && fail "Zendri's window came back in the middle of the sequence"
  fi
  echo "$1: captured at $2,$3 by $4"
}
take A "$FIELD1_X" "$FIELD1_Y" tap B
shot bar-b
take B "$FIELD2_X" "$FIELD2_Y" tap C
take C "$FIELD3_X" "$FIELD3_Y" tap D
: >"$work/form-events.txt"
take D "$SAVE_X" "$SAVE_Y" key ""
wait_log_after "$n" "상태: 위치 잡기 완료: A열, B열, C열, D열 \(4개\)" 5 || fail "the sequence did not end after D"
[ "$(count_log_after "$n" "좌표 입력 모드: E열")" -eq 0 ] || fail "column E (Tab) was asked for a position"
sleep 0.5
grep -q "key grave" "$work/form-events.txt" && fail "the capture key reached the form"
[ ! -s "$work/records.txt" ] || fail "a capture saved a record"
deadline=$((SECONDS + 5))
while [ $SECONDS -lt $deadline ] && ! zendri_back; do sleep 0.05; done
zendri_back || fail "Zendri's window did not come back"
visible "$bar" && fail "the capture bar stayed"
win=$(wait_window "Zendri" 5)
sleep 0.5
read -r bx by < <(origin_of "$win")
[ "$bx,$by" = "$ox,$oy" ] || fail "Zendri came back at $bx,$by instead of $ox,$oy"
shot back
echo "위치 잡기: four positions, no window switched by hand, Zendri back at $bx,$by"

# --- the run ------------------------------------------------------------------
click_control execute_button
box=$(wait_window "확인" 10) || fail "no confirmation question"
answer_box "$box"
box=$(wait_window "완료" 60) || fail "the run did not finish"
answer_box "$box"
expected=$(python3 -c "import sys; print('\n'.join(f'고객{r}|010-{r:04d}|메모 {r}' for r in range(1, int(sys.argv[1]) + 1)))" "$rows")
got=$(cat "$work/records.txt" 2>/dev/null || true)
if [ "$got" != "$expected" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true
  fail "the form did not save the expected records"
fi
echo "run: records 1-$rows saved exactly"

# --- ESC from the form ends a sequence ------------------------------------------
n=$(log_lines)
click_control capture_all
wait_log_after "$n" "상태: 좌표 입력 모드: A열" 10 || fail "the second 위치 잡기 did not start"
deadline=$((SECONDS + 5))
while [ $SECONDS -lt $deadline ] && zendri_shows; do sleep 0.05; done
xdotool windowactivate --sync "$form" 2>/dev/null || true
sleep 0.3
xdotool key Escape
wait_log_after "$n" "상태: 위치 잡기를 취소했습니다. 위치는 그대로입니다." 5 || fail "ESC in the form did not end the sequence"
deadline=$((SECONDS + 5))
while [ $SECONDS -lt $deadline ] && ! zendri_back; do sleep 0.05; done
zendri_back || fail "Zendri's window did not come back after ESC"
sleep 0.8  # restored and in front before the next click
echo "ESC in the form: sequence ended, window back"

# --- 위치 보기, closed by ESC while the form has the focus ------------------------
win=$(wait_window "Zendri" 5)
read -r ox oy < <(origin_of "$win")
n=$(log_lines)
click_control position_preview
wait_log_after "$n" "상태: 위치 보기: 4개 표시" 5 || fail "위치 보기 did not show the four positions"
preview_bar=$(wait_window "Zendri 위치 보기" 5) || fail "no bar to close 위치 보기"
xdotool windowactivate --sync "$form" 2>/dev/null || true
sleep 0.5
shot preview
visible "$preview_bar" || fail "the bar of 위치 보기 went behind the form"
xdotool key Escape
deadline=$((SECONDS + 5))
while [ $SECONDS -lt $deadline ] && visible "$preview_bar"; do sleep 0.05; done
visible "$preview_bar" && fail "ESC in the form did not close 위치 보기"
echo "위치 보기: shown with its bar, closed by ESC from the form"
echo "PASS"
