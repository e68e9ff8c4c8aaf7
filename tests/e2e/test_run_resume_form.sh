#!/usr/bin/env bash
# Stopped and resumed many times against a form that saves each record, driven
# from outside like a user, with a window manager (openbox) as on a desktop.
# Columns A, C and E paste the row's cells where the keyboard focus is (input
# mode), B and D press Tab, F clicks the form's save button. The run is stopped
# with ESC over and over (right after a save click, right after a field was
# filled, at random moments) and resumed each time with "이어서 실행" from the
# keyboard focus left on Zendri; once it is paused with the button and continued
# with the button, the next action being an input-mode paste. In the end the form
# must have saved every record exactly once with no field holding doubled text,
# and Zendri's grid must hold what it held before.
# Usage: test_run_resume_form.sh /path/to/zendri   (needs DISPLAY, xdotool, xclip,
# python3 with tkinter, openbox)
set -euo pipefail
zendri="$1"
rows=${ZENDRI_FORM_ROWS:-20}
trials=${ZENDRI_FORM_TRIALS:-22}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool xclip python3 openbox
own_folders
fail() { echo "FAIL: $*" >&2; [ -n "$shots" ] && [ -f "$log" ] && { mkdir -p "$shots"; cp "$log" "$shots/app.log"; }; [ -f "$log" ] && tail -n 40 "$log" >&2; [ -f "$work/records.txt" ] && cat "$work/records.txt" >&2; exit 1; }

start_wm

# --- the form -----------------------------------------------------------------------
start_form record_form.py RecordForm "$work/records.txt" 1410 560

# --- the profile: the sheet and the six columns -----------------------------------
python3 - "$data/event_profiles.json" "$rows" "$SAVE_X" "$SAVE_Y" <<'EOF'
import sys
import profile_store
path, rows, sx, sy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cols = 6
paste, tab = "(셀)복사/붙여넣기", "Tab"
events = {"1": paste, "2": tab, "3": paste, "4": tab, "5": paste, "6": "클릭"}
sheet = {}
for r in range(1, rows + 1):
    sheet[str(r + 1)] = {"1": f"고객{r}", "2": "-", "3": f"010-{r:04d}", "4": "-", "5": f"메모 {r}", "6": "-"}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): "" for c in range(1, cols)} | {"6": f"{sx},{sy}"},
    "events": events,
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 0.1, "5": 0.1, "6": 0.4},
    "modes": {str(c): "input" for c in range(1, cols)} | {"6": "coord"},
    "sheet_data": sheet,
    "start_coordinate": "", "start_event": "",
}
profile_store.write(path, "폼", record | profile_store.window_look(rows, cols))
EOF

# --- Zendri -----------------------------------------------------------------------
start_zendri
load_profile 0
expected_tsv=$(python3 -c "
rows=$rows
print('\n'.join('\t'.join([f'고객{r}','-',f'010-{r:04d}','-',f'메모 {r}','-']) for r in range(1,rows+1)))")

# The user works in the form, then starts the run from Zendri.
click_screen "$FIELD1_X" "$FIELD1_Y"
lines_before=$(log_lines)
press_start
shot start

finished=0
stops=0
for trial in $(seq 1 "$trials"); do
  n=$(log_lines)
  case $((trial % 3)) in
    0) wait_log_after "$n" "F[0-9]+: 클릭" 30 || break ;;          # right after a save click
    1) wait_log_after "$n" "A[0-9]+: 붙여넣기 '" 30 || break ;;  # right after a field was filled
    2) wait_log_after "$n" "(붙여넣기 '|키 Tab)" 30 || break
       sleep "0.$((RANDOM % 10))$((RANDOM % 10))" ;;                 # some moment
  esac
  if [ "$trial" -eq 10 ]; then
    # Pause with the button right after a save click: the keyboard focus comes to
    # Zendri; "계속" by the button too, and the next action pastes where the focus is.
    wait_log_after "$(log_lines)" "F[0-9]+: 클릭" 30 || fail "no save click to pause after"
    click_control pause_button
    wait_log_after "$n" "일시정지" 10 || fail "the pause button did not pause the run"
    shot paused
    sleep 1
    p=$(log_lines)
    click_control pause_button
    wait_log_after "$p" "다시 시작" 10 || fail "the pause button did not go on"
    wait_log_after "$p" "A[0-9]+: 붙여넣기 '" 15 || fail "no paste after going on"
    echo "trial $trial: paused and continued by the button"
    continue
  fi
  xdotool keydown Escape; sleep 0.05; xdotool keyup Escape
  if box=$(wait_window "중단됨" 5); then
    answer_box "$box"
    stops=$((stops + 1))
  elif box=$(wait_window "완료" 3); then
    finished=1; answer_box "$box"; break
  else
    fail "no 중단됨 box after ESC in trial $trial"
  fi
  shot "stopped-$trial"
  sleep 0.3
  lines_before=$(log_lines)
  click_control resume_button
  box=$(wait_window "확인" 10) || fail "이어서 실행 asked no question in trial $trial"
  answer_box "$box"
  echo "trial $trial: stopped and resumed"
done
[ "$stops" -ge 20 ] || fail "only $stops stops: the sheet ran out before the trials"
if [ "$finished" -eq 0 ]; then
  box=$(wait_window "완료" 180) || fail "the last run did not finish"
  shot finished
  answer_box "$box"
fi

# --- what the form saved -------------------------------------------------------------
expected=$(python3 -c "
rows=$rows
print('\n'.join(f'고객{r}|010-{r:04d}|메모 {r}' for r in range(1,rows+1)))")
got=$(cat "$work/records.txt")
if [ "$got" != "$expected" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true
  fail "the form did not save every record exactly once"
fi
echo "the form saved $rows records, each once, no doubled field"

# --- Zendri's grid is what it was ------------------------------------------------------
click_control cell_A1
xdotool key ctrl+a ctrl+c
sleep 0.5
grid=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
[ "$grid" = "$expected_tsv" ] || { diff <(printf '%s\n' "$expected_tsv") <(printf '%s\n' "$grid") >&2 || true; fail "Zendri's grid changed"; }
echo "Zendri's grid is unchanged"
echo "PASS"
