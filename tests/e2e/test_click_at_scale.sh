#!/usr/bin/env bash
# Positions stay in screen pixels at a display scale of 150 %: the window drawn at
# QT_SCALE_FACTOR=1.5 on an X server of its own, a position captured by a real
# click on a target window, a run that clicks there; the target (xev, which prints
# every press with its screen position) must see the run's click on exactly the
# captured pixel. Also checks the window opens wholly on the screen at that scale.
# Usage: test_click_at_scale.sh /path/to/zendri   (needs Xvfb, xdotool, xev)
set -euo pipefail
zendri="$1"

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools --own-display Xvfb xdotool xev xdpyinfo
own_folders
fail() {
  echo "FAIL: $*" >&2
  [ -f "$log" ] && tail -n 20 "$log" >&2
  import -window root "$work/../zendri-scale-fail.png" 2>/dev/null && echo "screenshot: $work/../zendri-scale-fail.png" >&2
  exit 1
}

# A screen of its own, 1920 x 1080.
own_display 120 1920x1080

# The target: xev's window, bottom right, clear of Zendri's controls used here.
stdbuf -oL xev -geometry 400x300+1480+740 -event button >"$work/xev.txt" 2>&1 &
pids+=($!)
xev_win=$(wait_window "Event Tester" 10) || fail "xev did not open"

QT_SCALE_FACTOR=1.5 ZENDRI_CONTROL_MAP="$controls" "$zendri" >"$work/zendri.log" 2>&1 &
pids+=($!)
win=$(wait_window "Zendri" 30) || fail "Zendri did not open"
sleep 1.5
xdotool windowraise "$xev_win"  # the target in front of Zendri's grid
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1920 ] && [ $((Y + HEIGHT)) -le 1080 ] ||
  fail "the window is not wholly on the screen: $X,$Y ${WIDTH}x$HEIGHT"
echo "window at 150 %: $X,$Y ${WIDTH}x$HEIGHT"
# The control map tells screen pixels: 1.5 times the window's own points.
click() { point_at_control "$1" || fail "no control named $1"; sleep 0.05; xdotool click 1; sleep 0.3; }

# Column A: 클릭 (the fourth entry of the event list) with a short delay.
click event_A
xdotool key Down Down Down Down Return
sleep 0.3
click delay_A; xdotool key ctrl+a; xdotool type "0.1"; xdotool key Return
# Capture: arm on A's coordinate entry, then a real press on the target.
target_x=1631; target_y=893
click coord_A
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
click execute_button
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
