#!/usr/bin/env bash
# Command-line runs of the Windows program under Wine, as a scheduled task starts
# them, into Wine's notepad at a position bound to notepad's window:
#   1. The files the Linux build opens (tests/unit/data/sheets), from a Korean
#      folder, in place of the profile's sheet: LibreOffice's xlsx (title row left
#      out), a CP949 CSV and Excel's UTF-16 text: notepad receives exactly the
#      Korean texts of each file, every row is 완료 in the report, exit code 0.
#   2. The window's identity: notepad closed, another program open at the same
#      place with the same window class and title (notepad copied as 메모.exe): the
#      run clicks and types nothing (its text stays empty, the pointer stays where
#      it was), every row fails with "대상 창을 찾을 수 없습니다", exit code 3.
# Usage: command_line_runs.sh DIST   (needs DISPLAY, WINEPREFIX set up by
# tests/windows/smoke.sh, its locales in LOCPATH; xdotool, xclip, python3)
set -euo pipefail
dist=$(realpath "$1")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sheets="$here/../unit/data/sheets"
wine_loader=/usr/lib/wine/wine64
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then echo "needs WINEPREFIX and DISPLAY" >&2; exit 1; fi
wine() { env LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8 "$wine_loader" "$@"; }
source "$here/../e2e/lib.sh"
users_dir="$WINEPREFIX/drive_c/users/$(id -un)"
data="$users_dir/AppData/Local/Zendri/Zendri데이터"
log="$data/logs/app.log"
fail() {
  echo "FAIL: $*" >&2
  local keep="${ZENDRI_E2E_ARTIFACTS:-$(mktemp -d /tmp/zendri-wine-cli.XXXXXX)}"
  mkdir -p "$keep"
  import -window root "$keep/failure.png" 2>/dev/null || true
  cp "$work"/*.out "$work"/*.csv "$keep/" 2>/dev/null || true
  [ -f "$log" ] && cp "$log" "$keep/app.log" && tail -n 20 "$log" >&2
  echo "kept for this failure: $keep" >&2
  exit 1
}

# The files, in a Korean folder of the user's documents.
docs="$users_dir/Documents/거래처 자료"
mkdir -p "$docs" "$data"
cp "$sheets/libreoffice.xlsx" "$sheets/korean-cp949.csv" "$sheets/korean-utf16le.txt" "$docs/"
win_docs="C:\\users\\$(id -un)\\Documents\\거래처 자료"

# --- notepad, the target -------------------------------------------------------
start_window() {  # program, name pattern; leaves the window in `target`, placed
  wine "$1" >/dev/null 2>&1 &
  target=""
  for _ in $(seq 1 300); do
    target=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -n 1 || true)
    [ -n "$target" ] && break
    sleep 0.05
  done
  [ -n "$target" ] || fail "$1 did not open"
  # Wine starts the program as a process of its own: ended with the script.
  target_pid=$(xdotool getwindowpid "$target")
  pids+=("$target_pid")
  # Its place as the X server has it (a window manager's frame lies around it).
  local x y w h
  for _ in $(seq 1 40); do
    xdotool windowmove "$target" 50 150 windowsize "$target" 1500 800
    sleep 0.25
    read -r x y w h < <(xwininfo -id "$target" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
      /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    if [ "$w,$h" = "1500,800" ] && [ "$x" -ge 50 ] && [ "$x" -le 60 ] && [ "$y" -ge 150 ] && [ "$y" -le 190 ]; then
      target_x=$x; target_y=$y
      return 0
    fi
  done
  fail "$1 did not take its place (50,150 1500x800: ${w}x$h+$x+$y)"
}
start_window notepad "메모장|Notepad"
pad_title=$(xdotool getwindowname "$target")
# The bound position lies low in notepad's text area, below every line the runs
# write, so each click there puts the text cursor at the end.
pad_x=$((target_x + 1450)); pad_y=$((target_y + 700))
# Everything in the window's text, through Wine's clipboard; an empty text copies
# nothing, which leaves the mark put there before.
empty_mark="(빈 창)"
window_text() {
  printf '%s' "$empty_mark" | xclip -selection clipboard >/dev/null 2>&1
  xdotool mousemove "$pad_x" "$pad_y" click 1
  sleep 0.3
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  xclip -o -selection clipboard 2>/dev/null || true
}
clear_window() { xdotool mousemove "$pad_x" "$pad_y" click 1; sleep 0.2; xdotool key ctrl+a Delete; sleep 0.2; }

# The profiles: a column pasted at the bound position for each column of a file,
# one more presses Enter. The binding's offset is from notepad's client area,
# about 25 px below the window's top (its menu): a few pixels either way land on
# the same text.
python3 - "$data/event_profiles.json" "$pad_title" 1450 $((700 - 25)) "$pad_x,$pad_y" <<'PY'
import json, sys
path, title, dx, dy, point = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
bind = {"program": "notepad.exe", "class": "Notepad", "title": title, "offset_x": dx, "offset_y": dy}
def record(cols):
    return {
        "max_rows": 10, "max_cols": cols + 1,
        "coordinates": {str(c): point for c in range(1, cols + 1)},
        "events": {**{str(c): "(셀)복사/붙여넣기" for c in range(1, cols + 1)}, str(cols + 1): "Enter"},
        "delays": {str(c): 0 for c in range(1, cols + 2)},
        "modes": {**{str(c): "coord" for c in range(1, cols + 1)}, str(cols + 1): "input"},
        "sheet_data": {},
        "start_coordinate": "", "start_event": "",
        "window_bindings": {str(c): bind for c in range(1, cols + 1)},
        "window_wait_seconds": 1.0,
    }
json.dump({"메모장 13열": record(13), "메모장 4열": record(4)}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY

run() {  # out name, profile, arguments...: leaves the exit code in `code`
  local name="$1" profile="$2"
  shift 2
  set +e
  (cd "$dist" && timeout 180 env LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8 "$wine_loader" zendri.exe --run "$profile" "$@") \
    >"$work/$name.out" 2>&1
  code=$?
  set -e
}
report_summary() { tail -n +2 "$1" | tr -d '\r' | awk -F, '{printf "%s%s:%s", (NR > 1 ? " " : ""), $1, $2}'; }
# What notepad must hold: each row's cells one after the other, then a line break.
expected_text() {  # csv of the texts the file shows, rows to leave out at the top
  python3 - "$1" "$2" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8", newline="")))[int(sys.argv[2]):]
sys.stdout.write("".join("".join(r) + "\n" for r in rows))
PY
}

# --- 1. the files -------------------------------------------------------------------
check_file() {  # file, profile, csv of its texts, rows left out, report wanted, extra arguments...
  local file="$1" profile="$2" shown="$3" skip="$4" want="$5" expected got
  shift 5
  clear_window
  run "$file" "$profile" --data "$win_docs\\$file" --report "$win_docs\\$file-결과.csv" "$@"
  [ "$code" -eq 0 ] || fail "$file: exit code $code ($(tr -d '\r' <"$work/$file.out" | tail -n 3))"
  expected=$(expected_text "$sheets/$shown" "$skip"; echo x); expected=${expected%x}
  got=$(window_text; echo x); got=${got%x}
  if [ "$got" != "$expected" ]; then
    diff <(printf '%s' "$expected") <(printf '%s' "$got") >&2 || true
    fail "$file: notepad did not receive the file's texts exactly"
  fi
  cp "$docs/$file-결과.csv" "$work/$file-report.csv"
  [ "$(report_summary "$work/$file-report.csv")" = "$want" ] || fail "$file: report $(report_summary "$work/$file-report.csv")"
  echo "$file: notepad received exactly $(printf '%s' "$expected" | wc -l) lines ($(printf '%s' "$expected" | head -n 1 | cut -c1-40)...), report $want"
}
check_file libreoffice.xlsx "메모장 13열" openpyxl-customers.csv 1 "1:완료 2:완료 3:완료" --header
check_file korean-cp949.csv "메모장 4열" korean-utf8.csv 0 "1:완료 2:완료 3:완료 4:완료"
check_file korean-utf16le.txt "메모장 4열" korean-utf8.csv 0 "1:완료 2:완료 3:완료 4:완료"

# --- 2. another program's window where notepad was -------------------------------------
kill "$target_pid"  # notepad would ask to save its text
for _ in $(seq 1 100); do
  [ -z "$(xdotool search --onlyvisible --name "메모장|Notepad" 2>/dev/null)" ] && break
  sleep 0.05
done
[ -z "$(xdotool search --onlyvisible --name "메모장|Notepad" 2>/dev/null)" ] || fail "notepad did not close"
# Another program at the same place, of the same window class and title: Wine's
# notepad under another name.
mkdir -p "$WINEPREFIX/drive_c/도구"
cp /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/notepad.exe "$WINEPREFIX/drive_c/도구/메모.exe" ||
  fail "no notepad.exe of Wine's to copy"
start_window 'C:\도구\메모.exe' "메모장|Notepad"
clear_window
# The pointer away from the bound position: a click there would move it.
xdotool mousemove 20 980
run identity "메모장 4열" --data "$win_docs\\korean-cp949.csv" --header --report "$win_docs\\창 없음.csv"
pointer=$(xdotool getmouselocation --shell | tr '\n' ' ')
[ "$code" -eq 3 ] || fail "the run without notepad gave exit code $code"
cp "$docs/창 없음.csv" "$work/identity-report.csv"
rows=$(tail -n +2 "$work/identity-report.csv" | tr -d '\r')
[ "$(report_summary "$work/identity-report.csv")" = "1:실패 2:실패 3:실패" ] ||
  fail "the run without notepad: report $(report_summary "$work/identity-report.csv")"
[ "$(grep -c "대상 창을 찾을 수 없습니다" <<<"$rows")" -eq 3 ] || fail "the rows do not fail for want of the window: $rows"
case "$pointer" in "X=20 Y=980 "*) ;; *) fail "the pointer moved during the run ($pointer)" ;; esac
got=$(window_text)
[ "$got" = "$empty_mark" ] || fail "the other program received \"$got\""
echo "notepad gone, 메모.exe (class Notepad, the same title) in its place: nothing sent, exit code 3, every row: $(sed -n 1p <<<"$rows" | cut -d, -f3-)"
echo "PASS"
