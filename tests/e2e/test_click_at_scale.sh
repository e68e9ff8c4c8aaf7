#!/usr/bin/env bash
# Positions stay in screen pixels at a display scale of 150 %: the window drawn at
# QT_SCALE_FACTOR=1.5 on an X server of its own, a position captured by a real
# click on a target window, a run that clicks there; the target (xev, which prints
# every press with its screen position) must see the run's click on exactly the
# captured pixel. Also checks the window opens wholly on the screen at that scale.
# Usage: test_click_at_scale.sh /path/to/zendri   (needs Xvfb, xdotool, xev)
set -euo pipefail
zendri="$1"
for tool in Xvfb xdotool xev xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset LOCALAPPDATA APPDATA
log="$XDG_DATA_HOME/Zendri/Zendri데이터/logs/app.log"
fail() {
  echo "FAIL: $*" >&2
  [ -f "$log" ] && tail -n 20 "$log" >&2
  import -window root "$work/../zendri-scale-fail.png" 2>/dev/null && echo "screenshot: $work/../zendri-scale-fail.png" >&2
  exit 1
}

# A screen of its own, 1920 x 1080.
n=120
while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"

answer_box() { xdotool mousemove --window "$1" 20 20; sleep 0.2; xdotool key Return; }

# The target: xev's window, bottom right, clear of Zendri's controls used here.
stdbuf -oL xev -geometry 400x300+1480+740 -event button >"$work/xev.txt" 2>&1 &
pids+=($!)
xev_win=$(wait_window "Event Tester" 10) || fail "xev did not open"

QT_SCALE_FACTOR=1.5 "$zendri" >"$work/zendri.log" 2>&1 &
pids+=($!)
win=$(wait_window "Zendri" 30) || fail "Zendri did not open"
sleep 1.5
xdotool windowraise "$xev_win"  # the target in front of Zendri's grid
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1920 ] && [ $((Y + HEIGHT)) -le 1080 ] ||
  fail "the window is not wholly on the screen: $X,$Y ${WIDTH}x$HEIGHT"
echo "window at 150 %: $X,$Y ${WIDTH}x$HEIGHT"
ox=$X; oy=$Y; w=$WIDTH
# Window coordinates are logical points times 1.5: column A's header cell starts
# 62 points from the left; the start button sits in the right column.
at() { xdotool mousemove $((ox + $1 * 3 / 2)) $((oy + $2 * 3 / 2)); sleep 0.15; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.3; }

# Column A: 클릭 (the fourth entry of the event list) with a short delay.
click 122 94
xdotool key Down Down Down Down Return
sleep 0.3
click 104 152; xdotool key ctrl+a; xdotool type "0.1"; xdotool key Return
# Capture: arm on A's coordinate entry, then a real press on the target.
target_x=1631; target_y=893
click 140 67
xdotool mousemove "$target_x" "$target_y"; sleep 0.2
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
sleep 0.5
presses_before=$(grep -c "ButtonPress" "$work/xev.txt" || true)
[ "$presses_before" -ge 1 ] || fail "the capture's press did not reach the target"
# Zendri comes back in front once the capture is written: the target in front again.
xdotool windowraise "$xev_win"
sleep 0.3

# Run (one row: no column takes cell texts) and wait for its end.
xdotool mousemove 10 10
logical_w=$((w * 2 / 3))
click $((logical_w - 12 - 140)) 64
box=$(wait_window "확인" 10) || fail "no confirmation question"
answer_box "$box"
box=$(wait_window "완료" 30) || fail "the run did not finish"
answer_box "$box"
sleep 0.3

# The run's press reached the target at the captured screen pixel.
run_presses=$(grep -A2 "ButtonPress" "$work/xev.txt" | grep -o "root:([0-9]*,[0-9]*)" | tail -n +"$((presses_before + 1))" || true)
[ -n "$run_presses" ] || fail "the run's click did not reach the target"
[ "$run_presses" = "root:($target_x,$target_y)" ] || fail "the run clicked at $run_presses, captured ($target_x,$target_y)"
echo "PASS: captured and clicked at ($target_x,$target_y) at 150 %"
