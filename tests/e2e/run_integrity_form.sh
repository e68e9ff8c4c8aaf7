#!/usr/bin/env bash
# A run never leaves a record doubled, mixed or half saved, against a form that
# saves each record (record_form.py), on an X server of its own, without a window
# manager ("bare") or with openbox ("wm"). Columns A, C and E paste the row's
# cells where the keyboard focus is, B and D press Tab, F clicks the form's save
# button (bound to the form's window).
#  1. Two stops per resume: ESC after a field, "이어서 실행", then a second stop
#     (ESC in the new lead-in, ESC after its next field, or the pause key in the
#     lead-in and ESC while paused, in turn), "이어서 실행" again; 20 trials
#     (ZENDRI_E2E_TRIALS).
#  2. A row that fails in its middle: the form moves off the screen after the row's last
#     field, the save click finds no window, the row fails and the run pauses
#     instead of typing the next record into the half-filled form; after ESC,
#     "오류 행만" goes on at the save click and "이어서 실행" does the rest.
#  3. Undo after a stop: a pasted block, a run stopped inside its second row, the
#     paste undone (the grid holds the old rows again), the form cleared: the
#     rest of the run enters no row of the undone block from its middle.
# The form must have saved every record exactly once, every field whole.
# Usage: run_integrity_form.sh bare|wm /path/to/zendri
#   (needs Xvfb, xdotool, xclip, xwininfo, python3 with tkinter; openbox for wm)
set -euo pipefail
mode="$1"
zendri="$2"
rows=9
trials=${ZENDRI_E2E_TRIALS:-20}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools --own-display Xvfb xdotool xclip xwininfo xdpyinfo python3
[ "$mode" = bare ] || need_tools --own-display openbox
own_folders
fail() {
  echo "FAIL ($mode): $*" >&2
  shot failure
  [ -f "$log" ] && tail -n 40 "$log" >&2
  [ -f "$work/records.txt" ] && { echo "--- saved records:" >&2; cat "$work/records.txt" >&2; }
  exit 1
}

# --- a screen of its own, with or without a window manager -----------------------
own_display 132
[ "$mode" = wm ] && start_wm

esc() { xdotool keydown Escape; sleep 0.05; xdotool keyup Escape; }
stopped() {  # ESC, then the 중단됨 box
  esc
  local box
  box=$(wait_window "중단됨" 5) || fail "no 중단됨 box after ESC ($1)"
  answer_box "$box"
}
ask_and_go() {  # a button that asks first (by name): click it, answer the question
  click_control "$1" || fail "no control named $1"
  local box
  box=$(wait_window "확인" 10) || fail "no question after a click on $1"
  answer_box "$box"
}
finished() {
  local box
  box=$(wait_window "완료" "${1:-60}") || fail "the run did not finish"
  answer_box "$box"
}

# --- the form -----------------------------------------------------------------------
start_form record_form.py RecordForm "$work/records.txt" 1410 560
read -r fx fy < <(origin_of "$form")

# --- the profile ----------------------------------------------------------------------
python3 - "$data/event_profiles.json" "$rows" "$fx" "$fy" "$SAVE_X" "$SAVE_Y" <<'PY'
import sys
import profile_store
path, rows, fx, fy, sx, sy = sys.argv[1], int(sys.argv[2]), *map(int, sys.argv[3:7])
cols = 6
paste, tab = "(셀)복사/붙여넣기", "Tab"
sheet = {str(r + 1): {"1": f"고객{r}", "2": "-", "3": f"010-{r:04d}", "4": "-", "5": f"메모 {r}", "6": "-"}
         for r in range(1, rows + 1)}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): "" for c in range(1, cols)} | {"6": f"{sx},{sy}"},
    "events": {"1": paste, "2": tab, "3": paste, "4": tab, "5": paste, "6": "클릭"},
    # After the last field a while, so that the form can go away before the save.
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 0.1, "5": 0.8, "6": 0.3},
    "modes": {str(c): "input" for c in range(1, cols)} | {"6": "coord"},
    "sheet_data": sheet,
    "start_coordinate": "", "start_event": "",
    "window_bindings": {"6": {"program": "", "class": "Tk", "title": "RecordForm",
                              "offset_x": sx - fx, "offset_y": sy - fy}},
    "window_wait_seconds": 1.0,
}
profile_store.write(path, "폼", record | profile_store.window_look(rows, cols))
PY

# --- Zendri -----------------------------------------------------------------------
start_zendri
load_profile 0
expect() {  # first last [name prefix]
  python3 -c "import sys; p=sys.argv[3]; print('\n'.join(f'{p}{r}|010-{r:04d}|메모 {r}' for r in range(int(sys.argv[1]), int(sys.argv[2]) + 1)))" "$1" "$2" "${3:-고객}"
}
saved_count() { if [ -f "$work/records.txt" ]; then wc -l <"$work/records.txt"; else echo 0; fi; }

# --- 1. two stops per resume --------------------------------------------------------
click_screen "$FIELD1_X" "$FIELD1_Y"
ask_and_go execute_button
stops=0
for cycle in $(seq 1 "$trials"); do
  m=$(log_lines)
  wait_log_after "$m" "[A-F][0-9]+: (붙여넣기 '|키 Tab|클릭)" 30 || fail "no action sent in trial $cycle"
  stopped "trial $cycle, first stop"
  ask_and_go resume_button
  case $((cycle % 3)) in
    1) sleep 0.5; kind="ESC in the lead-in" ;;
    2)
      m=$(log_lines)
      wait_log_after "$m" "붙여넣기 '|키 Tab|[A-F][0-9]+: 클릭" 15 || fail "the resumed run sent nothing in trial $cycle"
      kind="ESC after the next action"
      ;;
    0)
      m=$(log_lines)
      sleep 0.3
      xdotool key grave
      wait_log_after "$m" "일시정지" 10 || fail "the pause key did not pause trial $cycle"
      kind="pause, then ESC"
      ;;
  esac
  stopped "trial $cycle, second stop ($kind)"
  ask_and_go resume_button
  stops=$((stops + 2))
  echo "trial $cycle: stopped twice ($kind), resumed"
done
echo "part 1: $trials trials, $stops stops ($SECONDS s so far)"

# --- 2. a row failing in its middle -------------------------------------------------
m=$(log_lines)
wait_log_after "$m" "E[0-9]+: 붙여넣기 '" 30 || fail "no last field before the failure"
xdotool windowmove "$form" 1700 1100  # off the screen
wait_log_after "$m" "입력된 채 오류" 10 || fail "the half-entered row did not pause the run"
broken=$(tail -n +"$((m + 1))" "$log" | grep -oE "행 [0-9]+: [A-Z]+열까지 입력된 채 오류" | head -n 1)
echo "failed and paused: $broken"
wait_log_after "$m" "일시정지" 5 || fail "the run did not pause after the failure"
before=$(saved_count)
sleep 1.5
[ "$(saved_count)" -eq "$before" ] || fail "a record was saved while paused"
xdotool windowmove "$form" "$fx" "$fy"
sleep 0.5
stopped "in the pause after the failure"
ask_and_go failed_rows_button  # goes on at the save click
finished 30
ask_and_go resume_button
finished 90

got=$(cat "$work/records.txt")
[ "$got" = "$(expect 1 "$rows")" ] || { diff <(expect 1 "$rows") <(printf '%s\n' "$got") >&2 || true; fail "parts 1-2: not every record once and whole"; }
echo "parts 1-2: $rows records, each once and whole"

# --- 3. undo after a stop ---------------------------------------------------------------
printf '새1\t-\t010-0001\t-\t메모 1\t-\n새2\t-\t010-0002\t-\t메모 2\t-\n' | xclip -selection clipboard
click_control cell_A1
xdotool key ctrl+v
sleep 0.5
click_screen "$FIELD1_X" "$FIELD1_Y"
: >"$work/records.txt"
ask_and_go execute_button
m=$(log_lines)
wait_log_after "$m" "C2: 붙여넣기 '" 30 || fail "row 2 was not reached"
stopped "inside the pasted block's second row"
click_control cell_A1
xdotool key ctrl+z
sleep 0.5
kill -USR1 "$form_pid"  # the user empties the half-entered record
sleep 0.3
ask_and_go resume_button
finished 60
got=$(cat "$work/records.txt")
want=$(printf '새1|010-0001|메모 1\n%s' "$(expect 3 "$rows")")
[ "$got" = "$want" ] || { diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") >&2 || true; fail "part 3: a row of the undone paste was entered from its middle"; }
echo "part 3: the undone rows' marks ended; the rest entered whole"
echo "PASS ($mode)"
