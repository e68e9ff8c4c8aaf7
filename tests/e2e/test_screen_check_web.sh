#!/usr/bin/env bash
# "화면 확인" on a web form in Chromium (web_form.py: Enter in 전화 saves and puts the
# focus back into 이름), first on a bare X server, then with openbox. Column A pastes
# the row's name into 이름 (a coordinate with "화면 확인", turned on through its
# toggle while Zendri holds the focus), B presses Tab, C pastes the phone, D presses
# Enter. Every delay is 0. On each desktop every record is saved exactly once, in
# order, and no row waits out the check ("화면이 준비되지 않았습니다"): the patch
# shows the field as the run meets it, focused.
# Usage: test_screen_check_web.sh /path/to/zendri   (needs DISPLAY, xdotool,
# xwininfo, python3, chromium, openbox, ImageMagick)
set -euo pipefail
zendri="$1"
rows=${ZENDRI_WEB_ROWS:-8}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool xwininfo python3 openbox convert
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "SKIP: no chromium"; exit 0; }
own_folders
fail() { echo "FAIL: $*" >&2; shot failure; [ -f "$log" ] && tail -n 30 "$log" >&2; [ -f "$work/records.txt" ] && cat "$work/records.txt" >&2; exit 1; }

if wm_running; then
  echo "SKIP: a window manager already runs on $DISPLAY; this test starts on a bare server"
  exit 0
fi
boxes_must_close=1

# --- the page's server ----------------------------------------------------------------
python3 "$here/web_form.py" "$work/records.txt" "$work/url" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -f "$work/url" ] && break; sleep 0.05; done
[ -f "$work/url" ] || fail "the page's server did not start"
url=$(cat "$work/url")

# The browser in the strip below Zendri's window, so that nothing covers the field.
browser_pid=""
open_browser() {
  "$browser" --no-sandbox --test-type --user-data-dir="$work/browser-$1" --no-first-run --no-default-browser-check \
    --disable-gpu --password-store=basic --app="$url" --window-position=1000,850 --window-size=600,150 \
    >"$work/browser-$1.log" 2>&1 &
  browser_pid=$!
  pids+=("$browser_pid")
  page=$(wait_window "WebForm" 60) || fail "$1: the browser did not show the page"
  # The page's top-left corner: its magenta mark on the screen.
  local at=""
  for _ in $(seq 1 40); do
    sleep 0.25
    import -window root "$work/screen.png"
    at=$(convert "$work/screen.png" rgb:- | python3 -c '
import sys
data = sys.stdin.buffer.read(); w = int(sys.argv[1]); i = 0
while True:
    i = data.find(b"\xff\x00\xff", i)
    if i < 0: break
    if i % 3 == 0:
        print((i // 3) % w, (i // 3) // w); break
    i += 1
' "$(identify -format %w "$work/screen.png")")
    [ -n "$at" ] && break
  done
  [ -n "$at" ] || fail "$1: the page's mark is not on the screen"
  read -r px py <<<"$at"
  # 20 px into 이름, in the middle of its height.
  field_x=$((px + 60)); field_y=$((py + 55))
}

write_store() {
  python3 - "$data/event_profiles.json" "$rows" "$field_x" "$field_y" <<'PY'
import json, sys
path, rows, fx, fy = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
cols = 4
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {"1": f"{fx},{fy}", "2": "", "3": "", "4": ""},
    "events": {"1": "(셀)복사/붙여넣기", "2": "Tab", "3": "(셀)복사/붙여넣기", "4": "Enter"},
    "delays": {str(c): 0 for c in range(1, cols + 1)},
    "modes": {"1": "coord", "2": "input", "3": "input", "4": "input"},
    "sheet_data": {str(r + 1): {"1": f"고객{r}", "2": "-", "3": f"010-{r:04d}", "4": "-"} for r in range(1, rows + 1)},
}
json.dump({"웹": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY
}

open_zendri() {
  # Each start is a fresh one: the work of the Zendri ended by a signal before is
  # not offered back.
  rm -rf "$data/recovery"
  start_zendri
  load_profile 0
}
expected=$(python3 -c "print('\n'.join(f'고객{r}|010-{r:04d}' for r in range(1, $rows + 1)))")

desktop() {  # name
  open_browser "$1"
  write_store
  open_zendri
  # The check turned on while Zendri has the focus and the pointer is on its toggle.
  n=$(log_lines)
  click_control screen_A || fail "$1: no 화면 button in column A"
  wait_log_text_after "$n" "A열 화면 확인: 지금 좌표 주변 화면을 기억했습니다" 15 || fail "$1: the check was not turned on"
  sleep 0.5
  shot "taken-$1"
  : >"$work/records.txt"
  n=$(log_lines)
  # The user works in the page, then starts the run from Zendri.
  xdotool mousemove "$field_x" "$field_y"; sleep 0.1; xdotool click 1; sleep 0.3
  press_start
  local b
  b=$(wait_window "완료" $((rows * 12 + 20))) || fail "$1: the run did not finish"
  shot "done-$1"
  answer_box "$b"
  sleep 0.5
  got=$(cat "$work/records.txt")
  if [ "$got" != "$expected" ]; then
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true
    fail "$1: the page did not save every record exactly once"
  fi
  timeouts=$(count_log_after "$n" "화면이 준비되지 않았습니다")
  [ "$timeouts" -eq 0 ] || fail "$1: $timeouts rows waited out the check"
  echo "$1: $rows records exact, no row waited out the check"
  stop_zendri
  kill "$browser_pid" 2>/dev/null || true
  wait "$browser_pid" 2>/dev/null || true
}

desktop bare
start_wm
wm_running || fail "openbox did not start"
desktop openbox
echo "PASS"
