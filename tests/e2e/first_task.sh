#!/usr/bin/env bash
# A newcomer's first task on a laptop screen, as a user does it, on an X server of
# its own of the given size and display scale under openbox, against a third-party
# Tk form (record_form.py) that Zendri's window covers:
#   - the window: the toolbar on one line, ten data rows, every control used here
#     whole on the screen (screenshots kept in $shots);
#   - a paste onto the note row says that row is never run (undone), then 10 rows
#     pasted into A1;
#   - events set in the header: A-C "(셀)복사/붙여넣기", D "클릭", short delays;
#   - the start with no position names the columns without one beside its box;
#   - "위치 잡기" captures the four positions one after another with taps on the
#     form and the capture key (`), with no window switched by hand;
#   - B's event changed to "붙여넣기" by mistake: the start warns that nothing
#     copies for it; the question is declined, nothing typed; B set right again;
#   - the run: 10 records exact; the profile saved, Zendri closed and started
#     again, the profile loaded, a second run: 10 more records exact.
# Usage: first_task.sh /path/to/zendri WIDTHxHEIGHT SCALE
#   (needs Xvfb, openbox, xdotool, xclip, xwininfo, import, python3 with tkinter)
set -euo pipefail
zendri="$1" screen="$2" scale="$3"
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools --own-display Xvfb openbox xdotool xclip xwininfo xdpyinfo import python3
own_folders
records="$work/records.txt"
fail() {
  echo "FAIL ($screen @ $scale): $*" >&2
  shot failure
  [ -f "$log" ] && tail -n 30 "$log" >&2
  [ -f "$records" ] && { echo "--- records" >&2; cat "$records" >&2; }
  exit 1
}
step() { echo "$screen @ $scale: $*"; }

# A screen of its own and a window manager on it.
own_display 130 "$screen"
start_wm
screen_w=${screen%x*} screen_h=${screen#*x}

decline_box() { xdotool mousemove --window "$1" 20 20; sleep 0.2; xdotool key Escape; sleep 0.3; }
gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1 || ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# The form, right of the middle, where Zendri's window will cover it.
RECORD_FORM_EVENTS="$work/form-events.txt" start_form record_form.py RecordForm "$records" \
  $((screen_w * 3 / 5)) $((screen_h / 3))

zpid=""
start_zendri() {
  rm -f "$controls"
  QT_SCALE_FACTOR="$scale" ZENDRI_CONTROL_MAP="$controls" "$zendri" >>"$work/zendri.log" 2>&1 &
  zpid=$!
  pids+=($zpid)
  win=$(wait_window "Zendri" 30) || fail "Zendri did not open"
  control_at execute_button 10 >/dev/null || fail "no control map"
  sleep 1
}

# Every control a newcomer uses here is whole: inside the window and the screen.
check_whole() {
  local name x y w h wx wy ww wh
  read -r _ wx wy ww wh < <(awk '$1 == "window"' "$controls")
  [ "$wx" -ge 0 ] && [ "$wy" -ge 0 ] && [ $((wx + ww)) -le "$screen_w" ] && [ $((wy + wh)) -le "$screen_h" ] ||
    fail "the window is not wholly on the screen: $wx,$wy ${ww}x$wh"
  for name in "$@"; do
    read -r _ x y w h < <(awk -v n="$name" '$1 == n' "$controls") || fail "$name is not in view"
    [ -n "${x:-}" ] || fail "$name is not in view"
    [ "$x" -ge "$wx" ] && [ "$y" -ge "$wy" ] && [ $((x + w)) -le $((wx + ww)) ] && [ $((y + h)) -le $((wy + wh)) ] ||
      fail "$name is cut: $x,$y ${w}x$h in the window $wx,$wy ${ww}x$wh"
  done
}

start_zendri
step "window $(awk '$1 == "window" {print $4 "x" $5}' "$controls")"
# The map is written once the layout settles.
sleep 1
check_whole clear_all clear_coordinates add_column add_rows align_left align_center align_right start_coord \
  start_event screen_wait row_check_toggle window_wait run_pace capture_all position_preview execute_button \
  stop_button pause_button profile_name_entry profile_save profile_delete profile_export profile_import \
  open_file_button profile_listbox run_log settings coord_A coord_D event_D delay_D note_A cell_A1
# One toolbar line: no taller than its tallest button and the group's frame.
read -r _ _ _ _ bar_h < <(awk '$1 == "toolbar"' "$controls")
read -r _ _ _ _ button_h < <(awk '$1 == "clear_all"' "$controls")
[ "$bar_h" -lt $((button_h * 2)) ] || fail "the toolbar takes two lines (${bar_h} px, a button ${button_h} px)"
# Ten data rows whole in the grid's view.
read -r _ _ gy _ gh < <(awk '$1 == "sheet_container"' "$controls")
whole_rows=$(awk -v top="$gy" -v bottom=$((gy + gh)) '$1 ~ /^cell_A[0-9]+$/ && $3 >= top && $3 + $5 <= bottom' "$controls" | wc -l)
[ "$whole_rows" -ge 10 ] || fail "only $whole_rows data rows in view"
step "toolbar one line, $whole_rows data rows in view, every control whole"
shot 1-start

# --- the rows: first onto the note row by mistake, then into A1 ------------------
tsv=""
for r in $(seq 1 10); do tsv+="고객$r"$'\t'"010-$(printf %04d "$r")"$'\t'"메모 $r"$'\n'; done
printf '%s' "$tsv" | xclip -selection clipboard
ready=0
for _ in $(seq 1 15); do
  mark=$(log_lines)
  click_control note_A
  xdotool key ctrl+a
  if wait_log_text_after "$mark" "상태: 현재 셀이 비어 있어" 2; then ready=1; break; fi
done
[ "$ready" -eq 1 ] || fail "Zendri's grid never answered a click and Ctrl+A"
mark=$(log_lines)
xdotool key ctrl+v
wait_log_text_after "$mark" "비고 행은 실행되지 않습니다" 5 || fail "a paste onto the note row was not named"
shot 2-note-paste
mark=$(log_lines)
xdotool key ctrl+z
wait_log_text_after "$mark" "상태: 실행 취소: " 5 || fail "the paste onto the note row was not undone"
step "a paste onto the note row names that row as never run; undone"
sleep 0.6  # another click this soon on the grid would be a double click
click_control cell_A1
mark=$(log_lines)
xdotool key ctrl+v
wait_log_text_after "$mark" "10행 × 3열을 붙여넣었습니다" 5 || fail "the rows were not pasted"

# --- events and delays in the header -------------------------------------------
pick_event() {  # column, entries down the list
  local mark
  mark=$(log_lines)
  click_control "event_$1"
  sleep 0.3
  xdotool key Home
  for _ in $(seq 1 "$2"); do xdotool key Down; done
  xdotool key Return
  wait_log_after "$mark" "상태: $1열 이벤트: " 5 || fail "column $1's event was not set"
}
set_delay() {
  click_control "delay_$1"
  xdotool key ctrl+a
  xdotool type "0.1"
  xdotool key Tab
  sleep 0.2
}
pick_event A 1   # (셀)복사/붙여넣기
pick_event B 1
pick_event C 1
pick_event D 4   # 클릭
for c in A B C D; do set_delay "$c"; done
shot 3-events

# --- the start with no position: the cause beside the box ----------------------
mark=$(log_lines)
click_control execute_button
box=$(wait_window "경고" 10) || fail "no box at a start with no position"
wait_log_after "$mark" "위치가 없어 실행에서 빠진 열: A열, B열, C열, D열" 5 ||
  wait_log_after "$mark" "위치가 없어 실행에서 빠진 열: A열, C열, D열" 1 ||
  fail "the columns without a position were not named"
shot 4-no-positions
answer_box "$box"
step "a start with no position names the columns without one"

# --- 위치 잡기: one click in Zendri, then only the form ---------------------------
mark=$(log_lines)
click_control capture_all
wait_log_after "$mark" "상태: 좌표 입력 모드: A열" 10 || fail "위치 잡기 did not start with column A"
wait_window "Zendri 위치 잡기" 5 >/dev/null || fail "no capture bar"
shot 5-capture-bar
take() {  # column x y how(tap|key)
  local before
  before=$(log_lines)
  xdotool mousemove "$2" "$3"
  sleep 0.3
  if [ "$4" = tap ]; then xdotool click 1; else xdotool key grave; fi
  wait_log_after "$before" "상태: 좌표 입력 완료: $1열 = \\(x:$2, y:$3\\)" 10 || fail "column $1 was not captured at $2,$3"
}
take A "$FIELD1_X" "$FIELD1_Y" tap
take B "$FIELD2_X" "$FIELD2_Y" tap
take C "$FIELD3_X" "$FIELD3_Y" tap
take D "$SAVE_X" "$SAVE_Y" key  # the capture key on the save button: no record saved
wait_log_after "$mark" "상태: 위치 잡기 완료: A열, B열, C열, D열 \(4개\)" 5 || fail "the sequence did not end after D"
[ ! -s "$records" ] || fail "a capture saved a record"
deadline=$((SECONDS + 5))
while [ $SECONDS -lt $deadline ] && [ -z "$(xdotool search --onlyvisible --name '^Zendri$' 2>/dev/null | head -n 1)" ]; do
  sleep 0.05
done
sleep 0.8
shot 6-positions
step "위치 잡기: positions taken on the form, no window switched by hand"

# --- B's event changed to the plain paste by mistake: warned, declined ----------
pick_event B 3   # 붙여넣기, one entry below 복사
mark=$(log_lines)
click_control execute_button
box=$(wait_window "확인" 10) || fail "no confirmation question"
wait_log_text_after "$mark" "B열 '붙여넣기'는 Ctrl+V만 누릅니다" 5 || fail "the unfed plain paste was not named"
shot 7-plain-paste-warning
decline_box "$box"
sleep 1
[ ! -s "$records" ] || fail "a declined run typed"
step "a plain paste nothing copies for is named at the start; declined"
pick_event B 1

# --- the run ----------------------------------------------------------------------
run_and_check() {  # what the records file must hold afterwards
  local box
  click_control execute_button
  box=$(wait_window "확인" 10) || fail "no confirmation question"
  answer_box "$box"
  box=$(wait_window "완료" 90) || fail "the run did not finish"
  shot "$2"
  answer_box "$box"
  local got
  got=$(cat "$records" 2>/dev/null || true)
  if [ "$got" != "$1" ]; then
    diff <(printf '%s\n' "$1") <(printf '%s\n' "$got") >&2 || true
    fail "the form did not save the expected records"
  fi
}
expected=$(for r in $(seq 1 10); do printf '고객%s|010-%04d|메모 %s\n' "$r" "$r" "$r"; done)
run_and_check "$expected" 8-run-end
grep -q "완료: 성공 10, 오류 0" "$log" || fail "the run log has no completion line"
step "run: 10 records exact"

# --- save, close, start again, load, run again -----------------------------------
click_control profile_name_entry
xdotool key ctrl+a
xdotool type "first task"
mark=$(log_lines)
click_control profile_save
box=$(wait_window "완료" 10) || fail "no box after the save"
answer_box "$box"
wait_log_text_after "$mark" "프로파일 'first task' 저장 완료" 5 || fail "the profile was not saved"
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key alt+F4
deadline=$((SECONDS + 10))
while [ $SECONDS -lt $deadline ] && kill -0 "$zpid" 2>/dev/null; do sleep 0.1; done
kill -0 "$zpid" 2>/dev/null && fail "Zendri did not close"
step "profile saved, Zendri closed"

start_zendri
sleep 1
[ -z "$(xdotool search --onlyvisible --name '^이전 작업 복구$' 2>/dev/null)" ] || fail "a normal close left work to recover"
check_whole profile_0 execute_button
mark=$(log_lines)
click_control profile_0 2
box=$(wait_window "완료" 10) || fail "the profile did not load"
answer_box "$box"
wait_log_text_after "$mark" "first task" 5 || fail "no line for the loaded profile"
shot 9-loaded
run_and_check "$expected"$'\n'"$expected" 10-second-run
step "after a restart: loaded, 10 more records exact"
echo "PASS"
