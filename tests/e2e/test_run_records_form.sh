#!/usr/bin/env bash
# The run records of real runs (started from the command line) against a form that
# saves each record, under openbox: each run's folder in the data folder (this user
# only), its report.csv (a mark, a line per row with Korean outcomes, times, the
# picture's name, no cell text) and its pictures of the form: after every row in
# one run; after the failed row only in another, where the form takes no paste
# into its second field for its second record.
# Usage: test_run_records_form.sh /path/to/zendri   (needs DISPLAY, xdotool,
# python3 with tkinter, openbox, xprop, xwininfo, ImageMagick's identify and convert)
set -euo pipefail
zendri="$1"
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool python3 openbox xprop xwininfo identify convert
own_folders
fail() {
  echo "FAIL: $*" >&2
  shot failure
  [ -f "$work/run.out" ] && cat "$work/run.out" >&2
  for f in "$data"/records/*/report.csv; do [ -f "$f" ] && { echo "$f" >&2; cat "$f" >&2; }; done
  exit 1
}

start_wm

# The form anew, with no record saved yet.
open_form() {
  [ -n "${form_pid:-}" ] && { kill "$form_pid" 2>/dev/null || true; wait "$form_pid" 2>/dev/null || true; }
  : >"$work/records.txt"
  start_form record_form.py RecordForm "$work/records.txt" 400 300
  read -r cx cy < <(origin_of "$form")
  program=$(program_of "$form")
}

# A profile of three pasted fields and the save button, bound to the form, with its
# choice of pictures.
write_profile() {
  python3 - "$data/event_profiles.json" "$1" "$program" "$cx" "$cy" \
    "$FIELD1_X,$FIELD1_Y" "$FIELD2_X,$FIELD2_Y" "$FIELD3_X,$FIELD3_Y" "$SAVE_X,$SAVE_Y" <<'PY'
import json, sys
path, evidence, program, cx, cy = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
points = [tuple(map(int, p.split(","))) for p in sys.argv[6:10]]
bind = lambda x, y: {"program": program, "class": "Tk", "title": "RecordForm", "offset_x": x - cx, "offset_y": y - cy}
paste = "(셀)복사/붙여넣기"
rows = 3
record = {
    "max_rows": rows + 1, "max_cols": 4,
    "coordinates": {str(c + 1): f"{x},{y}" for c, (x, y) in enumerate(points)},
    "events": {"1": paste, "2": paste, "3": paste, "4": "클릭"},
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 0.3},
    "modes": {str(c): "coord" for c in range(1, 5)},
    "sheet_data": {str(r + 1): {"1": f"김고객{r}", "2": f"010-9{r:03d}-7{r:03d}", "3": "메모"} for r in range(1, rows + 1)},
    "start_coordinate": "", "start_event": "",
    "window_bindings": {str(c + 1): bind(x, y) for c, (x, y) in enumerate(points)},
    "window_wait_seconds": 1.0,
    "evidence_pictures": evidence,
}
json.dump({"기록": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY
}

run() {
  : >"$work/run.out"
  set +e
  timeout 120 "$zendri" --run "기록" >"$work/run.out" 2>&1
  code=$?
  set -e
}
latest_run() { ls -d "$data"/records/*/ 2>/dev/null | sort | tail -n 1; }
# "row:outcome:picture" of each line of a report, on one line.
report_summary() { tail -n +2 "$1" | tr -d '\r' | awk -F, '{printf "%s%s:%s:%s", (NR > 1 ? " " : ""), $1, $2, $NF}'; }
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6; }

# --- after every row ----------------------------------------------------------------
open_form
write_profile every_row
run
[ "$code" -eq 0 ] || fail "the run gave exit code $code"
[ "$(wc -l <"$work/records.txt")" -eq 3 ] || fail "the form did not save three records"
folder=$(latest_run)
[ -n "$folder" ] || fail "no run folder"
[ "$(stat -c %a "$folder")" = "700" ] || fail "the run folder is open to others: $(stat -c %a "$folder")"
[ "$(stat -c %a "$data/records")" = "700" ] || fail "the records folder is open to others"
report="$folder/report.csv"
head -c 3 "$report" | od -An -tx1 | grep -q "ef bb bf" || fail "the report has no byte order mark"
[ "$(head -n 1 "$report" | tr -d '\r' | tail -c +4)" = "행,결과,시작,끝,오류,사진" ] || fail "the report's title line"
[ "$(report_summary "$report")" = "1:완료:row00001.png 2:완료:row00002.png 3:완료:row00003.png" ] ||
  fail "the report: $(report_summary "$report")"
stamp='20[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
if tail -n +2 "$report" | tr -d '\r' | cut -d, -f3,4 | grep -vqE "^$stamp,$stamp\$"; then fail "a row without its times"; fi
if grep -qE "김고객|010-9|7001" "$report"; then fail "a cell text in the report"; fi
# Each picture is the form with room for its title bar and frame: the form's
# background near the client's top-left corner.
width=$(xwininfo -id "$form" | awk '/Width:/ {print $2}')
height=$(xwininfo -id "$form" | awk '/Height:/ {print $2}')
for r in 1 2 3; do
  png="$folder/row0000$r.png"
  [ -f "$png" ] || fail "no picture of row $r"
  size=$(identify -format "%wx%h" "$png")
  [ "$size" = "$((width + 16))x$((height + 40))" ] || fail "the picture of row $r is $size, the form ${width}x${height}"
  [ "$(pixel "$png" 35 35)" = "D9D9D9" ] || fail "the picture of row $r does not show the form: $(pixel "$png" 35 35)"
done
echo "every row: three lines and three pictures of the form"

# --- after the failed row only ---------------------------------------------------------
kill "$form_pid" 2>/dev/null || true
wait "$form_pid" 2>/dev/null || true
form_pid=""
export RECORD_FORM_NO_PASTE_AT=2
open_form
unset RECORD_FORM_NO_PASTE_AT
write_profile failed_rows
run
[ "$code" -eq 1 ] || fail "the run with a refused paste gave exit code $code"
second=$(latest_run)
[ "$second" != "$folder" ] || fail "the second run has no folder of its own"
report="$second/report.csv"
summary=$(report_summary "$report")
case "$summary" in
  "1:완료: 2:실패:row00002.png 3:실행 안 됨:") ;;
  *) fail "the report of the refused paste: $summary" ;;
esac
grep -q "붙여넣기" "$report" || fail "the failed row's error is not in the report"
[ -f "$second/row00002.png" ] || fail "no picture of the failed row"
[ ! -f "$second/row00001.png" ] || fail "a picture of a row done"
[ -d "$folder" ] || fail "the first run's records went"
shot records
echo "PASS"
