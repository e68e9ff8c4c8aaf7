#!/usr/bin/env bash
# Runs started from the command line, as a scheduler or a batch file starts them,
# against a form that saves each record (openbox as the desktop): a saved profile
# with a CP949 CSV written by iconv in place of its sheet, its title row left out;
# the profile's own sheet from a given row; each exit code (0 all done, 1 some rows
# failed, 2 stopped with ESC, 3 could not start: no such profile, a bad data file,
# the target window not there) and the report of each run. A Zendri the user has
# open meanwhile is not disturbed.
# Usage: test_command_line_run.sh /path/to/zendri   (needs DISPLAY, xdotool,
# python3 with tkinter, openbox, iconv)
set -euo pipefail
zendri="$1"
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool python3 openbox iconv xprop
own_folders
fail() {
  echo "FAIL: $*" >&2
  shot failure
  [ -f "$log" ] && tail -n 40 "$log" >&2
  [ -f "$work/run.out" ] && cat "$work/run.out" >&2
  [ -f "$work/records.txt" ] && cat "$work/records.txt" >&2
  exit 1
}

# --- a desktop with a window manager ---------------------------------------------
start_wm

start_form record_form.py RecordForm "$work/records.txt" 1410 560
read -r cx cy < <(origin_of "$form")
program=$(program_of "$form")

# --- the profile: three fields pasted, the save button clicked, bound to the form --
python3 - "$data/event_profiles.json" "$program" "$cx" "$cy" \
  "$FIELD1_X,$FIELD1_Y" "$FIELD2_X,$FIELD2_Y" "$FIELD3_X,$FIELD3_Y" "$SAVE_X,$SAVE_Y" <<'PY'
import json, sys
path, program, cx, cy = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
points = [tuple(map(int, p.split(","))) for p in sys.argv[5:9]]
paste = "(셀)복사/붙여넣기"
bind = lambda x, y: {"program": program, "class": "Tk", "title": "RecordForm", "offset_x": x - cx, "offset_y": y - cy}
rows = 3
record = {
    "max_rows": rows + 1, "max_cols": 4,
    "coordinates": {str(c + 1): f"{x},{y}" for c, (x, y) in enumerate(points)},
    "events": {"1": paste, "2": paste, "3": paste, "4": "클릭"},
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 0.2},
    "modes": {str(c): "coord" for c in range(1, 5)},
    "sheet_data": {str(r + 1): {"1": f"원래{r}", "2": f"02-{r:04d}", "3": "시트", "4": "-"} for r in range(1, rows + 1)},
    "start_coordinate": "", "start_event": "",
    "window_bindings": {str(c + 1): bind(x, y) for c, (x, y) in enumerate(points)},
    "window_wait_seconds": 1.0,
}
json.dump({"폼 입력": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY

# The user's own Zendri, open all along.
"$zendri" >"$work/first.log" 2>&1 &
first_pid=$!
pids+=($first_pid)
first=$(wait_window "Zendri" 30) || fail "the first Zendri did not open"
xdotool windowminimize "$first" 2>/dev/null || true

# Runs the command line; leaves its exit code in `code`.
run() {
  : >"$work/run.out"
  set +e
  timeout 120 "$zendri" "$@" >"$work/run.out" 2>&1
  code=$?
  set -e
}
records() { cat "$work/records.txt" 2>/dev/null || true; }
report_rows() { tail -n +2 "$1" | tr -d '\r'; }
# "row:outcome" of each line of a report, on one line.
report_summary() { report_rows "$1" | awk -F, '{printf "%s%s:%s", (NR > 1 ? " " : ""), $1, $2}'; }

# --- 3: could not start ---------------------------------------------------------------
run --run "없는 프로필"
[ "$code" -eq 3 ] || fail "a profile that does not exist gave exit code $code"
grep -q "찾을 수 없습니다" "$work/run.out" || fail "no message for the missing profile"
printf '\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1old workbook' >"$work/old.xls"
run --run "폼 입력" --data "$work/old.xls"
[ "$code" -eq 3 ] || fail "an old .xls gave exit code $code"
grep -q "xlsx" "$work/run.out" || fail "no message for the .xls"
[ -z "$(records)" ] || fail "a run that could not start entered something"
echo "exit 3 for a missing profile and a bad data file"

# --- 0: a CP949 CSV with a title row in place of the sheet --------------------------
printf '이름,전화,메모\n' >"$work/data.csv"
for r in 1 2 3 4 5; do printf '고객%d,010-%04d,"메모, %d"\n' "$r" "$r" "$r" >>"$work/data.csv"; done
iconv -f UTF-8 -t CP949 "$work/data.csv" >"$work/data-cp949.csv"
run --run "폼 입력" --data "$work/data-cp949.csv" --header --report "$work/report1.csv"
[ "$code" -eq 0 ] || fail "the data file run gave exit code $code"
expected=$(for r in 1 2 3 4 5; do printf '고객%d|010-%04d|메모, %d\n' "$r" "$r" "$r"; done)
[ "$(records)" = "$expected" ] || { diff <(echo "$expected") <(records) >&2 || true; fail "the form did not get the data file's rows"; }
head -c 3 "$work/report1.csv" | od -An -tx1 | grep -q "ef bb bf" || fail "the report has no byte order mark"
[ "$(report_summary "$work/report1.csv")" = "1:완료 2:완료 3:완료 4:완료 5:완료" ] ||
  { cat "$work/report1.csv" >&2; fail "the report does not list five rows done"; }
echo "exit 0: five rows of a CP949 CSV entered, report written"

# --- 0: the profile's own sheet from row 2 -----------------------------------------------
: >"$work/records.txt"
run --run "폼 입력" --from 2 --report "$work/report2.csv"
[ "$code" -eq 0 ] || fail "the run from row 2 gave exit code $code"
[ "$(records)" = "$(printf '원래2|02-0002|시트\n원래3|02-0003|시트')" ] || fail "the run from row 2 entered $(records)"
[ "$(report_summary "$work/report2.csv")" = "2:완료 3:완료" ] || fail "the report of the run from row 2: $(report_summary "$work/report2.csv")"
echo "exit 0: the profile's own sheet from row 2"

# --- 2: stopped with ESC ------------------------------------------------------------------
: >"$work/records.txt"
printf '고객%d,010-%04d,긴 목록\n' $(for r in $(seq 1 40); do echo "$r $r"; done) >"$work/long.csv"
timeout 120 "$zendri" --run "폼 입력" --data "$work/long.csv" --report "$work/report3.csv" >"$work/run.out" 2>&1 &
run_pid=$!
for _ in $(seq 1 300); do [ "$(records | wc -l)" -ge 2 ] && break; sleep 0.05; done
[ "$(records | wc -l)" -ge 2 ] || fail "the long run entered nothing"
xdotool keydown Escape; sleep 0.05; xdotool keyup Escape
set +e; wait "$run_pid"; code=$?; set -e
[ "$code" -eq 2 ] || fail "a run stopped with ESC gave exit code $code"
saved=$(records | wc -l)
[ "$saved" -lt 40 ] || fail "ESC did not stop the run"
[ "$(report_rows "$work/report3.csv" | wc -l)" -eq 40 ] || fail "the report does not list all 40 rows"
report_rows "$work/report3.csv" | grep -Eq ',(중단됨|실행 안 됨),' || fail "the report does not say the run stopped"
[ "$(report_rows "$work/report3.csv" | grep -c ',완료,')" -eq "$saved" ] || fail "the report's done rows are not the saved records"
echo "exit 2: stopped with ESC after $saved rows"

# --- 1: the form goes away during the run; 3: the form is not there at all ----------------
: >"$work/records.txt"
timeout 120 "$zendri" --run "폼 입력" --data "$work/long.csv" --report "$work/report4.csv" >"$work/run.out" 2>&1 &
run_pid=$!
for _ in $(seq 1 300); do [ "$(records | wc -l)" -ge 2 ] && break; sleep 0.05; done
kill "$form_pid"
set +e; wait "$run_pid"; code=$?; set -e
[ "$code" -eq 1 ] || fail "a run whose form went away gave exit code $code"
report_rows "$work/report4.csv" | grep -q ',실패,' || fail "the report names no failed row"
report_rows "$work/report4.csv" | grep -q ',완료,' || fail "the report names no row done"
run --run "폼 입력" --report "$work/report5.csv"
[ "$code" -eq 3 ] || fail "a run without its target window gave exit code $code"
echo "exit 1 when the form went away, exit 3 without it"

# --- the user's own Zendri is still there --------------------------------------------------
kill -0 "$first_pid" 2>/dev/null || fail "the first Zendri is gone"
xdotool getwindowname "$first" >/dev/null 2>&1 || fail "the first Zendri's window is gone"
echo "PASS"
