#!/usr/bin/env bash
# Zendri's own window takes none of a run's input and none of the user's commands
# while the run types, against a form that saves each record (record_form.py), on
# an X server of its own, without a window manager ("bare") or with openbox
# ("wm"). Columns A, B and C click the form's fields and paste the row's cells, D
# clicks the save button and waits 1.2 s: in that wait the test clicks into Zendri.
#  1. While the run types: a cell, "＋ 행 추가", the row index's menu, a row
#     dragged by its index. No dialog or menu opens, the run goes on.
#  2. The pause key in the form: paused, a click into the grid and "＋ 행 추가"
#     open its dialog as usual; the pause key again (the dialog still open): the
#     run goes on, the dialog is cancelled, no row added; then clicks into Zendri
#     again while it types.
# In the end the form has saved every record exactly once, every field whole, no
# row failed, and Zendri's grid holds what it held before.
# Usage: run_lock_form.sh bare|wm /path/to/zendri
#   (needs Xvfb, xdotool, xclip, xwininfo, python3 with tkinter; openbox for wm)
set -euo pipefail
mode="$1"
zendri="$2"
rows=8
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

gone() {  # the window $1 is gone within $2 seconds
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}

# --- the form -----------------------------------------------------------------------
start_form record_form.py RecordForm "$work/records.txt" 1410 560

# --- the profile: every column clicks where it acts --------------------------------
python3 - "$data/event_profiles.json" "$rows" "$FIELD1_X,$FIELD1_Y" "$FIELD2_X,$FIELD2_Y" "$FIELD3_X,$FIELD3_Y" "$SAVE_X,$SAVE_Y" <<'PY'
import sys
import profile_store
path, rows, *points = sys.argv[1], int(sys.argv[2]), *sys.argv[3:7]
cols = 4
paste = "(셀)복사/붙여넣기"
sheet = {str(r + 1): {"1": f"고객{r}", "2": f"010-{r:04d}", "3": f"메모 {r}", "4": "-"} for r in range(1, rows + 1)}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): points[c - 1] for c in range(1, cols + 1)},
    "events": {"1": paste, "2": paste, "3": paste, "4": "클릭"},
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 1.2},
    "modes": {str(c): "coord" for c in range(1, cols + 1)},
    "sheet_data": sheet,
    "start_coordinate": "", "start_event": "",
}
profile_store.write(path, "폼", record | profile_store.window_look(rows, cols))
PY
expected=$(python3 -c "import sys; print('\n'.join(f'고객{r}|010-{r:04d}|메모 {r}' for r in range(1, int(sys.argv[1]) + 1)))" "$rows")
expected_tsv=$(python3 -c "import sys; print('\n'.join(f'고객{r}\t010-{r:04d}\t메모 {r}\t-' for r in range(1, int(sys.argv[1]) + 1)))" "$rows")

# --- Zendri -----------------------------------------------------------------------
start_zendri
load_profile 0

# Into Zendri in the wait after a save click: the run's next click is in the form.
into_zendri() {
  local m
  m=$(log_lines)
  wait_log_after "$m" "D[0-9]+: 클릭" 30 || fail "no save click before '$1'"
  case "$1" in
    cell) click_control cell_C7 ;;
    add_rows) click_control add_rows ;;
    row_menu) point_at_control row_3; xdotool click 3; sleep 0.2 ;;
    row_drag) point_at_control row_3; xdotool mousedown 1; point_at_control row_9; xdotool mouseup 1; sleep 0.2 ;;
  esac
  if wait_window "행 추가" 1 >/dev/null; then fail "'$1' during the run opened a dialog"; fi
  echo "into Zendri while the run types: $1"
}

# --- 1. while the run types ---------------------------------------------------------
click_screen "$FIELD1_X" "$FIELD1_Y"
press_start
run_start=$(log_lines)
for what in cell add_rows row_menu row_drag; do into_zendri "$what"; done

# --- 2. the pause key, a dialog opened while paused, the pause key again -----------
m=$(log_lines)
wait_log_after "$m" "B[0-9]+: 붙여넣기 '" 30 || fail "no field before the pause"
xdotool key grave
wait_log_after "$m" "일시정지" 10 || fail "the pause key did not pause the run"
click_control cell_C7
click_control add_rows
wait_window "행 추가" 5 >/dev/null || fail "paused, '＋ 행 추가' opened no dialog"
m=$(log_lines)
xdotool key grave
gone "행 추가" 3 || fail "the run went on with the dialog still open"
wait_log_after "$m" "다시 시작" 10 || fail "the pause key did not end the pause"
echo "paused by the key, a dialog opened, going on by the key cancelled it"
into_zendri cell
into_zendri add_rows
box=$(wait_window "완료" 60) || fail "the run did not finish"
answer_box "$box"

# --- the records, the log and Zendri's grid -------------------------------------------
got=$(cat "$work/records.txt")
[ "$got" = "$expected" ] || { diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true; fail "not every record once and whole"; }
failed=$(count_log_after "$run_start" "행 [0-9]+ 오류|입력을 받았습니다")
[ "$failed" -eq 0 ] || fail "$failed log lines of failed rows or refused input"
click_control cell_A1
xdotool key ctrl+a ctrl+c
sleep 0.5
grid=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
[ "$grid" = "$expected_tsv" ] || { diff <(printf '%s\n' "$expected_tsv") <(printf '%s\n' "$grid") >&2 || true; fail "Zendri's grid changed"; }
echo "$rows records, each once and whole; no row failed; Zendri's grid unchanged ($SECONDS s)"
echo "PASS ($mode)"
