#!/usr/bin/env bash
# A run stopped and resumed, driven from outside like a user: paste 8 rows, set
# column A to paste each cell into Mousepad at a captured position and column B to
# press Enter, run; pause with a real tap of the pause key (`, the default) and go on with another; stop
# with ESC in the wait after row 6's Enter; then "이어서 실행". Row 6 sent its
# last action before the stop, so it is done: Mousepad must hold every row once.
# Usage: test_run_resume.sh /path/to/zendri   (needs DISPLAY, xdotool, xclip, mousepad)
set -euo pipefail
zendri="$1"

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool xclip mousepad
own_folders
fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && tail -n 30 "$log" >&2; exit 1; }

# --- the target program -------------------------------------------------------
mousepad "$work/target.txt" >"$work/mousepad.log" 2>&1 &
pids+=($!)
pad=$(xdotool search --sync --onlyvisible --name "Mousepad" | head -n 1) || fail "Mousepad did not open"
xdotool windowmove "$pad" 1000 180
xdotool windowsize "$pad" 590 800
pad_x=1200; pad_y=900

# --- Zendri ---------------------------------------------------------------------
start_zendri
xdotool windowraise "$pad"

rows=()
for i in $(seq 1 8); do rows+=("줄 $i 데이터"); done
tsv=""
for r in "${rows[@]}"; do tsv+="$r"$'\n'; done
printf '%s' "$tsv" | xclip -selection clipboard
click_control cell_A1
xdotool key ctrl+v
sleep 0.5
click_control event_A
sleep 0.3
xdotool key Down Return
sleep 0.2
click_control coord_A
xdotool mousemove "$pad_x" "$pad_y"
sleep 0.1
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
sleep 0.3
click_control mode_B
click_control event_B
sleep 0.3
xdotool key Down Down Down Down Down Down Down Down Return
sleep 0.2
# Enter waits 1.5 s, long enough to stop in that wait every time.
click_control delay_A; xdotool key ctrl+a; xdotool type "0.1"
click_control delay_B; xdotool key ctrl+a; xdotool type "1.5"

# 1. Run; pause with one tap of the pause key (press and release at once, as keyboards
#    send it) while Mousepad has the focus; nothing is typed while paused.
lines_before=$(wc -l <"$log")
press_start
wait_log_text_after "$lines_before" "행 2 완료" 60 || fail "the run did not reach row 2"
xdotool key grave
wait_log_text_after "$lines_before" "일시정지" 5 || fail "the pause key did not pause the run"
paused_at=$(wc -l <"$log")
sleep 1.5
if tail -n +"$((paused_at + 1))" "$log" | grep -q -e "키 Enter" -e "붙여넣기 '"; then
  fail "input was sent while paused"
fi
xdotool key grave
wait_log_text_after "$paused_at" "다시 시작" 8 || fail "the second pause key tap did not resume the run"
echo "paused by a tap of the pause key, nothing sent for 1.5 s, resumed by another tap"

# 2. ESC in the wait after row 6's Enter.
wait_log_text_after "$lines_before" "B6: 키 Enter" 60 || fail "the run did not reach row 6"
xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
box=$(wait_window "중단됨" 5) || fail "no 중단됨 box after ESC"
answer_box "$box"
first=$(tail -n +"$((lines_before + 1))" "$log")
grep -q "행 6 완료" <<<"$first" || fail "row 6, whose Enter was sent, was not counted as done"
grep -q "A7: " <<<"$first" && fail "the stop came too late: row 7 started"

# 3. "이어서 실행": rows 7 to 8.
sleep 0.5
lines_before=$(wc -l <"$log")
click_control resume_button
box=$(wait_window "확인" 10) || fail "이어서 실행 asked no question"
answer_box "$box"
box=$(wait_window "완료" 90) || fail "the resumed run did not finish"
answer_box "$box"
second=$(tail -n +"$((lines_before + 1))" "$log")
grep -q "완료: 성공 2, 오류 0" <<<"$second" || fail "the resumed run did not complete rows 7 and 8"
grep -q "A6: " <<<"$second" && fail "the resumed run went back to row 6"

# 4. Mousepad: rows 1-8, each once.
xdotool mousemove "$pad_x" "$pad_y"
sleep 0.2
xdotool key ctrl+a ctrl+c
sleep 0.3
got=$(xclip -o -selection clipboard 2>/dev/null; echo x); got=${got%x}
expected=""
for r in "${rows[@]}"; do expected+="$r"$'\n'; done
if [ "$got" != "$expected" ]; then
  diff <(printf '%s' "$expected") <(printf '%s' "$got") >&2 || true
  fail "Mousepad did not receive rows 1-8 exactly once"
fi
echo "resumed from row 7: Mousepad holds rows 1-8 exactly once"
echo "PASS"
