#!/usr/bin/env bash
# The first whole run, driven from outside like a user: paste 20 rows into the
# grid, set column A to paste each cell into a text editor at a position captured
# by a real click, column B to press Enter, run, and compare what the editor
# received; then run again and stop half-way with a real ESC key press, with no
# key left down afterwards; then move the editor and run once more: the captured
# position is bound to the editor's window and follows it, every row exact.
# Usage:
#   test_run_flow.sh /path/to/zendri   the Linux program against Mousepad
#                                      (needs DISPLAY, xdotool, xclip, mousepad)
#   test_run_flow.sh --wine DIST       the Windows program folder under Wine against
#                                      Wine's notepad, through the Win32 backend
#                                      (needs the prefix of tests/windows/smoke.sh
#                                      in WINEPREFIX, its locales in LOCPATH)
set -euo pipefail
wine_dist=""
if [ "${1:-}" = "--wine" ]; then
  wine_dist=$(realpath "$2")
  wine_loader=/usr/lib/wine/wine64
  [ -n "${WINEPREFIX:-}" ] || { echo "no WINEPREFIX" >&2; exit 1; }
  target_name="notepad"
else
  zendri="$1"
  target_name="Mousepad"
fi
tools=(xdotool xclip python3)
[ -n "$wine_dist" ] || tools+=(mousepad)
# A Korean Windows under Wine (code page 949).
wine() { env LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8 "$wine_loader" "$@"; }

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools "${tools[@]}"
if [ -n "$wine_dist" ]; then
  log="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Zendri/Zendri데이터/logs/app.log"
else
  own_folders
fi
# Every failure keeps what shows its cause: a screenshot of the whole screen, the
# program's log and its standard output, in ZENDRI_E2E_ARTIFACTS (or a new folder
# under /tmp), named in the message.
fail() {
  echo "FAIL: $*" >&2
  local keep="${ZENDRI_E2E_ARTIFACTS:-}"
  [ -n "$keep" ] || keep=$(mktemp -d /tmp/zendri-e2e-failure.XXXXXX)
  mkdir -p "$keep"
  import -window root "$keep/failure.png" 2>/dev/null || true
  [ -f "$log" ] && cp "$log" "$keep/app.log"
  cp "$work/zendri.log" "$keep/program-output.log" 2>/dev/null || true
  cp "$work/target.log" "$keep/target-output.log" 2>/dev/null || true
  echo "kept for this failure: $keep (failure.png, app.log, program-output.log)" >&2
  [ -f "$log" ] && tail -n 30 "$log" >&2
  exit 1
}

# Presses Return in a message box: keyboard focus follows the pointer here (under
# Wine too, where lib.sh's answer_box has not been tried).
answer_box() {
  local id="$1"
  xdotool mousemove --window "$id" 20 20
  sleep 0.2
  xdotool key Return
}
# Keys and buttons down right now, from XQueryKeymap (printed as key codes).
keys_down() {
  python3 - <<'PY'
import ctypes, ctypes.util
x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
d = x.XOpenDisplay(None)
keys = (ctypes.c_char * 32)()
x.XQueryKeymap(ctypes.c_void_p(d), keys)
print(" ".join(str(i * 8 + b) for i in range(32) for b in range(8) if keys.raw[i] >> b & 1))
PY
}
pad_text() {
  if [ -n "$wine_dist" ]; then
    # Wine keeps the keyboard focus where its windows put it: a click gives it to
    # notepad (below the last line, where the text cursor goes anyway).
    xdotool mousemove "$pad_x" "$pad_y" click 1
    sleep 0.3
  else
    xdotool mousemove "$pad_x" "$pad_y"
    sleep 0.2
  fi
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  xclip -o -selection clipboard 2>/dev/null || true
}
# Does one step of the set-up and waits (bounded) for the status text it shows,
# which the program also writes to its log ("상태: ...").
step() {  # status pattern, what the step is, command...
  local pattern="$1" what="$2" mark
  shift 2
  mark=$(log_lines)
  "$@"
  wait_log_text_after "$mark" "상태: $pattern" 20 || fail "$what: the status never said \"$pattern\""
}
# Waits (bounded) until a window has the given position (and size).
wait_geometry() {  # id x y [w h [bound in seconds; 0: look once]]
  local deadline=$((SECONDS + ${6:-20})) X Y WIDTH HEIGHT
  while true; do
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || true
    if [ "${X:-}" = "$2" ] && [ "${Y:-}" = "$3" ] &&
       { [ -z "${4:-}" ] || { [ "${WIDTH:-}" = "$4" ] && [ "${HEIGHT:-}" = "$5" ]; }; }; then
      return 0
    fi
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# --- the target program -------------------------------------------------------
if [ -n "$wine_dist" ]; then
  wine notepad >"$work/target.log" 2>&1 &
  pad_name="메모장|Notepad"
else
  mousepad "$work/target.txt" >"$work/target.log" 2>&1 &
  pad_name="Mousepad"
fi
pids+=($!)
pad=""
for _ in $(seq 1 300); do
  pad=$(xdotool search --onlyvisible --name "$pad_name" 2>/dev/null | head -n 1 || true)
  [ -n "$pad" ] && break
  sleep 0.05
done
[ -n "$pad" ] || fail "$target_name did not open"
# Tall enough for every row without scrolling; the captured position lies below
# the last line, so each click there puts the text cursor at the end.
pad_x=1200; pad_y=900
# Asked again until it holds: an editor may restore a size of its own once shown.
placed=0
for _ in $(seq 1 20); do
  xdotool windowmove "$pad" 1000 180
  xdotool windowsize "$pad" 590 800
  if wait_geometry "$pad" 1000 180 590 800 1; then placed=1; break; fi
done
[ "$placed" -eq 1 ] || fail "$target_name did not take its place and size"

# --- Zendri ---------------------------------------------------------------------
# The control map's file by the name the program knows it (Wine's Z: is /).
if [ -n "$wine_dist" ]; then
  (cd "$wine_dist" && ZENDRI_CONTROL_MAP="Z:${controls//\//\\}" wine zendri.exe) >"$work/zendri.log" 2>&1 &
else
  ZENDRI_CONTROL_MAP="$controls" "$zendri" >"$work/zendri.log" 2>&1 &
fi
pids+=($!)
win=$(wait_window "Zendri" 60) || fail "Zendri did not open"
# Asked again until it holds: the window may still be placing itself once shown
# (under Wine it can be put back a moment after it got there), so it must stay
# put for half a second.
moved=0
for _ in $(seq 1 20); do
  xdotool windowmove "$win" 0 0
  if wait_geometry "$win" 0 0 "" "" 1; then
    sleep 0.5
    if wait_geometry "$win" 0 0 "" "" 0; then moved=1; break; fi
  fi
done
[ "$moved" -eq 1 ] || fail "Zendri's window did not move to 0,0"
# The editor stays on top of Zendri's right column below the run buttons, clear of
# everything used here.
xdotool windowraise "$pad"

# 1. 20 rows of two columns through the clipboard and Ctrl+V on the grid.
long25="ABCDEFGHIJKLMNOPQRSTUVWXY"
rows=()
for i in $(seq 1 20); do
  case $i in
    1) a="안녕하세요 첫 번째 줄" ;;
    2) a="   " ;;
    3) a="$long25" ;;
    *) a="한글 데이터 $i번" ;;
  esac
  rows+=("$a")
done
tsv=""
for i in $(seq 0 19); do tsv+="${rows[$i]}"$'\t'"b$((i + 1))"$'\n'; done
printf '%s' "$tsv" | xclip -selection clipboard
# The window takes input once it answers: Ctrl+A on the empty first cell says so
# in the status bar (a loaded machine may need a while after the window shows).
ready=0
for _ in $(seq 1 15); do
  mark=$(log_lines)
  click_control cell_A1
  xdotool key ctrl+a
  if wait_log_text_after "$mark" "상태: 현재 셀이 비어 있어" 2; then ready=1; break; fi
done
[ "$ready" -eq 1 ] || fail "Zendri's grid never answered a click and Ctrl+A"
# A1 is the current cell now (another click so soon would be a double click,
# which opens the cell's editor).
step "20행 × 2열을 붙여넣었습니다" "pasting the rows" xdotool key ctrl+v

# 2. Column A: cell copy-paste at a position captured by a real click on the editor.
pick_event() {  # the event box's name, then how many entries down
  click_control "$1"
  sleep 0.3
  for _ in $(seq 1 "$2"); do xdotool key Down; done
  xdotool key Return
}
step "A열 이벤트: (셀)복사/붙여넣기" "column A's event" pick_event event_A 1
step "좌표 입력 모드: A열" "arming column A's capture" click_control coord_A  # never captured itself
capture_press() {
  xdotool mousemove "$pad_x" "$pad_y"
  sleep 0.1
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
}
step "좌표 입력 완료: A열 = (x:$pad_x, y:$pad_y) - 창에 고정" "the captured press (bound to the editor)" capture_press
# Column B: Enter, in input mode.
step "B열: 입력 모드로 변경" "column B's mode" click_control mode_B
step "B열 이벤트: Enter" "column B's event" pick_event event_B 8
# Short delays for both columns.
# The entry commits when the focus leaves it.
set_delay() { click_control "$1"; xdotool key ctrl+a; xdotool type "0.1"; xdotool key Tab; }
step "A열 대기시간: 0.1초" "column A's delay" set_delay delay_A
step "B열 대기시간: 0.1초" "column B's delay" set_delay delay_B

# 3. Run, confirm, wait for the end, compare.
click_control execute_button
box=$(wait_window "확인" 10) || fail "no confirmation question"
answer_box "$box"
box=$(wait_window "완료" 120) || fail "the run did not finish"
answer_box "$box"
expected=""
for r in "${rows[@]}"; do expected+="$r"$'\n'; done
got=$(pad_text; echo x); got=${got%x}
if [ "$got" != "$expected" ]; then
  diff <(printf '%s' "$expected") <(printf '%s' "$got") >&2 || true
  fail "$target_name did not receive the rows exactly"
fi
grep -q "완료: 성공 20, 오류 0" "$log" || fail "the run log has no completion line"
echo "first run: $target_name received all 20 rows exactly"

# 4. Again, stopped half-way with a real ESC press.
xdotool key ctrl+a Delete
sleep 0.2
lines_before=$(wc -l <"$log")
click_control execute_button
box=$(wait_window "확인" 10) || fail "no confirmation question (second run)"
answer_box "$box"
wait_log_text_after "$lines_before" "행 6 완료" 60 || fail "the second run did not get half-way"
pressed=$(date +%s.%N)
# A real press is held for a moment; the run samples the key every 10 ms.
xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
box=$(wait_window "중단됨" 5) || fail "no 중단됨 box after ESC"
shown=$(date +%s.%N)
down=$(keys_down)
answer_box "$box"
[ -z "$down" ] || fail "keys still down after the stop: $down"
last=$(tail -n +"$((lines_before + 1))" "$log")
grep -q "완료: 성공" <<<"$last" && fail "the stopped run logged a completion"
done_rows=$(grep -c "행 [0-9]* 완료" <<<"$last" || true)
[ "$done_rows" -ge 6 ] && [ "$done_rows" -lt 20 ] || fail "the stopped run did $done_rows rows"
got=$(pad_text; echo x); got=${got%x}
prefix=""
for r in "${rows[@]:0:$done_rows}"; do prefix+="$r"$'\n'; done
[ "${got:0:${#prefix}}" = "$prefix" ] || fail "$target_name lost rows before the stop"
printf 'second run: stopped after %s rows; ESC to box %.0f ms; no key down\n' "$done_rows" \
  "$(echo "($shown - $pressed) * 1000" | bc -l 2>/dev/null || echo 0)"

# 5. The editor 300 px left and 100 px up, over Zendri's window: the run finds it
#    by its program and class, brings it to the front and clicks at its new place.
xdotool key ctrl+a Delete
sleep 0.2
placed=0
for _ in $(seq 1 20); do
  xdotool windowmove "$pad" 700 80
  if wait_geometry "$pad" 700 80 590 800 1; then placed=1; break; fi
done
[ "$placed" -eq 1 ] || fail "$target_name did not move to 700,80"
pad_x=$((pad_x - 300)); pad_y=$((pad_y - 100))
lines_before=$(wc -l <"$log")
click_control execute_button
box=$(wait_window "확인" 10) || fail "no confirmation question (third run)"
answer_box "$box"
box=$(wait_window "완료" 120) || fail "the run after the move did not finish"
answer_box "$box"
got=$(pad_text; echo x); got=${got%x}
if [ "$got" != "$expected" ]; then
  diff <(printf '%s' "$expected") <(printf '%s' "$got") >&2 || true
  fail "$target_name did not receive the rows exactly at its new place"
fi
tail -n +"$((lines_before + 1))" "$log" | grep -q "완료: 성공 20, 오류 0" ||
  fail "the run after the move has no completion line"
echo "third run: $target_name moved 300 px left and 100 px up, all 20 rows exact"
echo "PASS"
