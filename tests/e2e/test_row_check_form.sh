#!/usr/bin/env bash
# The after-row check (행 확인) against a form that refuses some records
# (refusing_form.py), with a window manager (openbox). Columns A-C click a field
# and paste the row's name, phone and memo; D clicks 저장. Row 3 repeats row 1's
# name (the form opens its modal box "이미 등록된 이름입니다"), row 6's phone is
# malformed (a red line under the field).
#   1. Check on (A's "화면 확인" spot, 3 s): exactly rows 3 and 6 fail, the run
#      pauses at row 3 with nothing typed into the box; the box closed and the
#      form cleared, the pause key goes on; the same at row 6; the other six records are
#      saved exactly, in order.
#   2. Check off: the same rows, the end box counts every row as done, and the
#      records are wrong (the test can tell).
# Usage: test_row_check_form.sh /path/to/zendri   (needs DISPLAY, xdotool,
# python3 with tkinter, openbox, ImageMagick)
set -euo pipefail
zendri="$1"
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool python3 openbox import convert xprop xwininfo
own_folders
records="$work/records.txt" refusals="$work/refusals.txt" box_input="$work/refusals.txt.box-input"
fail() {
  echo "FAIL: $*" >&2
  shot failure
  [ -f "$log" ] && tail -n 40 "$log" >&2
  for f in "$records" "$refusals" "$box_input"; do [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  exit 1
}

start_wm

# --- the form ----------------------------------------------------------------------
start_form refusing_form.py RefusingForm "$records" "$refusals" 1338 560
form_win=$form

# Column A's "화면 확인" patch, as the toggle takes it: the 48 x 48 square around
# where A clicks into the first field of the ready form (near its left edge, where
# a name shows), the form in front with the focus.
screen_patch "$form_win" "$FIELD1_X" "$FIELD1_Y" "$work/patch.png"

# Rows: 3 repeats row 1's name, 6 has a malformed phone.
rows=8
write_store() {  # check on (1) or off (0)
  python3 - "$data/event_profiles.json" "$work/patch.png" "$1" "$FIELD1_X,$FIELD1_Y" "$FIELD2_X,$FIELD2_Y" \
    "$FIELD3_X,$FIELD3_Y" "$SAVE_X,$SAVE_Y" <<'PY'
import base64, json, sys
path, patch, on, f1, f2, f3, save = sys.argv[1], sys.argv[2], sys.argv[3] == "1", *sys.argv[4:8]
def row(r):
    name = "고객1" if r == 3 else f"고객{r}"
    phone = "010-16" if r == 6 else f"010-10{r:02d}-20{r:02d}"
    return {"1": name, "2": phone, "3": f"메모 {r}"}
paste = "(셀)복사/붙여넣기"
record = {
    "max_rows": 9, "max_cols": 4,
    "coordinates": {"1": f1, "2": f2, "3": f3, "4": save},
    "events": {"1": paste, "2": paste, "3": paste, "4": "클릭"},
    "delays": {"1": 0.2, "2": 0.2, "3": 0.2, "4": 0.3},
    "modes": {str(c): "coord" for c in range(1, 5)},
    "sheet_data": {str(r + 1): row(r) for r in range(1, 9)},
}
if on:
    record["screen_checks"] = {"1": base64.b64encode(open(patch, "rb").read()).decode()}
    record["row_check"] = {"enabled": True, "seconds": 3}
json.dump({"폼": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY
}
expected=$(printf '%s\n' "고객1|010-1001-2001|메모 1" "고객2|010-1002-2002|메모 2" "고객4|010-1004-2004|메모 4" \
  "고객5|010-1005-2005|메모 5" "고객7|010-1007-2007|메모 7" "고객8|010-1008-2008|메모 8")

start_run() {
  : >"$records"; : >"$refusals"; : >"$box_input"
  click_screen "$FIELD1_X" "$FIELD1_Y"
  press_start
}
saved() { wc -l <"$records"; }

# --- 1. check on ---------------------------------------------------------------------
write_store 1
open_profile
n=$(log_lines)
start_run
wait_log_text_after "$n" "행 3 오류: 행 확인 실패: A열 위치 화면이 3초 안에 돌아오지 않았습니다" 40 ||
  fail "row 3 did not fail its check"
wait_log_text_after "$n" "일시정지" 5 || fail "the run did not pause at row 3"
box_win=$(wait_window "RefusingFormBox" 2) || fail "the duplicate box is not open"
sleep 1.5
shot paused-at-box
[ "$(saved)" -eq 2 ] || fail "records were saved past the refused one"
[ ! -s "$box_input" ] || fail "input went into the box"
grep -qx "duplicate 고객1" "$refusals" || fail "the form did not refuse the duplicate"
# The user closes the box, clears the refused record and goes on.
# shellcheck disable=SC1091
source "$work/form.sh.box"
xdotool mousemove "$BOX_OK_X" "$BOX_OK_Y"; sleep 0.1; xdotool click 1; sleep 0.3
xdotool getwindowname "$box_win" >/dev/null 2>&1 && fail "the box did not close"
kill -USR1 "$form_pid"; sleep 0.3
m=$(log_lines)
xdotool key grave
wait_log_text_after "$m" "다시 시작" 8 || fail "the pause key did not go on"
wait_log_text_after "$m" "행 6 오류: 행 확인 실패: A열 위치 화면이 3초 안에 돌아오지 않았습니다" 40 ||
  fail "row 6 did not fail its check"
wait_log_text_after "$m" "행 7: 일시정지" 5 || fail "the run did not pause at row 6"
sleep 1
shot paused-at-red-line
grep -qx "phone 010-16" "$refusals" || fail "the form did not refuse the phone"
[ "$(saved)" -eq 4 ] || fail "records were saved past the malformed phone"
kill -USR1 "$form_pid"; sleep 0.3
m=$(log_lines)
xdotool key grave
box=$(wait_window "완료" 40) || fail "the run with the check did not finish"
shot check-on-end
answer_box "$box"
got=$(cat "$records")
if [ "$got" != "$expected" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true
  fail "with the check on, the saved records are not exactly the accepted ones"
fi
grep -q "완료: 성공 6, 오류 2" "$log" || fail "the end did not count 6 done and 2 failed"
failed=$(tail -n +"$((n + 1))" "$log" | grep -oE "^\[[^]]*\] \[INFO\] 행 [0-9]+ 오류" | grep -oE "행 [0-9]+" | sort -u | tr '\n' ' ')
[ "$failed" = "행 3 행 6 " ] || fail "other rows failed: $failed"
[ "$(cat "$box_input")" = "button 1" ] || fail "input went into the box besides the click that closed it"
echo "check on: rows 3 and 6 failed and paused the run, nothing typed into the box, 6 records exact"
stop_zendri

# --- 2. check off -------------------------------------------------------------------
write_store 0
open_profile
n=$(log_lines)
start_run
box=$(wait_window "완료" 60) || fail "the run without the check did not finish"
shot check-off-end
answer_box "$box"
tail -n +"$((n + 1))" "$log" | grep -q "완료: 성공 $rows, 오류 0" || fail "without the check the run did not call every row done"
got=$(cat "$records")
[ "$got" != "$expected" ] || fail "without the check every record still came out right: the test cannot tell"
echo "check off: every row counted done, $(saved) records saved, $(wc -l <"$box_input") inputs went into the box"
stop_zendri
# Close a box left open for the next test's form.
if box_win=$(wait_window "RefusingFormBox" 1); then
  xdotool windowactivate --sync "$box_win" 2>/dev/null || true; xdotool key Return
fi
echo "PASS"
