# The pieces every end-to-end script shares: a work folder and the processes that
# end with it, waiting (bounded) for a window or for a line of the program's log,
# screenshots, Zendri's controls by name, and the set-up most scripts do (below).
# Sourced first; the script then checks its tools (need_tools) and has `log` (the
# program's log file, set by own_folders) and, for screenshots, `shots` (a folder
# or empty). A script defines `fail` (a message, then exit 1) before it sets up.
# `here`: this folder, where the forms and helpers are.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The scripts' Python finds profile_store.py here (and leaves no compiled copy).
export PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1
work=$(mktemp -d)
pids=()
# Ends every process in `pids` (hard when it is still there after 3 s: a program
# may answer the signal with a question of its own) and removes the work folder,
# unless KEEP_WORK is set.
e2e_cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for _ in $(seq 1 30); do
    local alive=0
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ "$alive" -eq 0 ] && break
    sleep 0.1
  done
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work" 2>/dev/null || true
}
trap e2e_cleanup EXIT

# A visible window named exactly $1, within $2 seconds (20); prints its id.
wait_window() {
  local name="$1" bound="${2:-20}" id=""
  local deadline=$((SECONDS + bound))
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# The log's length now, to wait for what comes after it.
log_lines() { if [ -f "$log" ]; then wc -l <"$log"; else echo 0; fi; }
# A log line after the first $2 lines that matches $3, within $4 seconds; $1 is
# grep's kind of pattern (-E or -F).
_wait_log_grep() {
  local deadline=$((SECONDS + $4))
  while [ $SECONDS -lt $deadline ]; do
    tail -n +"$(($2 + 1))" "$log" 2>/dev/null | grep -q "$1" -- "$3" && return 0
    sleep 0.02
  done
  return 1
}
# A log line after the first $1 lines that matches $2 (an extended regular
# expression), within $3 seconds.
wait_log_after() { _wait_log_grep -E "$@"; }
# The same for a line that holds the text $2 as it stands.
wait_log_text_after() { _wait_log_grep -F "$@"; }
# The number of log lines after the first $1 that match $2 (extended).
count_log_after() { tail -n +"$(($1 + 1))" "$log" 2>/dev/null | grep -cE -- "$2" || true; }

# A screenshot of the whole screen as $shots/$1.png, when shots are kept.
shot() { [ -n "${shots:-}" ] && { mkdir -p "$shots"; import -window root "$shots/$1.png" 2>/dev/null || true; }; return 0; }

# Zendri's controls by name: a script starts the program with
# ZENDRI_CONTROL_MAP="$controls", and the program keeps that file telling where
# each visible control is ("name x y width height", screen pixels).
controls="$work/controls.txt"
# The centre of the control named $1 on the screen, as "x y", within $2 seconds (10).
control_at() {
  local name="$1" bound="${2:-10}" line=""
  local deadline=$((SECONDS + bound))
  while [ $SECONDS -lt $deadline ]; do
    line=$(awk -v n="$name" '$1 == n {print $2 + int($4 / 2), $3 + int($5 / 2); exit}' "$controls" 2>/dev/null || true)
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.05
  done
  echo "no control named $name in view" >&2
  return 1
}
# The pointer onto the control named $1.
point_at_control() {
  local x y
  read -r x y < <(control_at "$1") || return 1
  [ -n "$x" ] || return 1
  xdotool mousemove "$x" "$y"
  sleep 0.1
}
# A click on the control named $1 ($2: how many clicks, 1).
click_control() {
  point_at_control "$1" || return 1
  xdotool click --repeat "${2:-1}" --delay 80 1
  sleep 0.2
}

# --- set-up most scripts share ----------------------------------------------------

# Exits unless every tool named is on the PATH and a display is set (unless the
# first word is --own-display: the script starts its own, see own_display).
need_tools() {
  local tool display=1
  [ "${1:-}" = --own-display ] && { display=0; shift; }
  for tool in "$@"; do command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }; done
  [ "$display" = 0 ] || [ -n "${DISPLAY:-}" ] || { echo "no DISPLAY" >&2; exit 1; }
}
# An X server of the script's own (Xvfb, $2 or 1600x1000 pixels) on the first
# free display from :$1 on; DISPLAY names it. It ends with the script.
own_display() {
  local n="$1"
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${2:-1600x1000}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
}

# A home, data, config and cache folder of this run's own under the work folder,
# so that Zendri sees none of the user's profiles, settings or logs. Sets `data`
# (Zendri's data folder, made here) and `log` (its log file).
own_folders() {
  export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  unset LOCALAPPDATA APPDATA
  data="$XDG_DATA_HOME/Zendri/Zendri데이터"
  log="$data/logs/app.log"
  mkdir -p "$data"
}

# Whether a window manager runs (the window it names on the root is there).
wm_running() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
  [ -n "$id" ] && xprop -id "$id" >/dev/null 2>&1
}
# Starts openbox, unless a window manager runs already; it ends with the script.
start_wm() {
  wm_running && return 0
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    wm_running && return 0
    sleep 0.05
  done
}

# Starts a form of this folder (python3 $1 with the arguments after $2) that writes
# its fields' places to a shell file, given as its second argument: waits for that
# file and reads it (FIELD1_X...), then for the form's window named $2 (10 s).
# Sets `form` (its window id) and `form_pid`; its output goes to $work/form.log.
start_form() {
  local script="$1" name="$2"
  shift 2
  rm -f "$work/form.sh"
  python3 "$here/$script" "$1" "$work/form.sh" "${@:2}" >"$work/form.log" 2>&1 &
  form_pid=$!
  pids+=($form_pid)
  for _ in $(seq 1 200); do [ -f "$work/form.sh" ] && break; sleep 0.05; done
  [ -f "$work/form.sh" ] || fail "the form did not open"
  # shellcheck disable=SC1091
  source "$work/form.sh"
  form=$(wait_window "$name" 10) || fail "no form window"
}

# Starts Zendri ($zendri, with the arguments given) with the control map, its
# output added to $work/zendri.log, and waits for its window (30 s), which goes to the
# top-left corner of the screen. Sets `zpid` (also in `pids`), `win` and, where
# the window's client area begins, `ox` and `oy`.
start_zendri() {
  rm -f "$controls"
  ZENDRI_CONTROL_MAP="$controls" "$zendri" "$@" >>"$work/zendri.log" 2>&1 &
  zpid=$!
  pids+=($zpid)
  win=$(wait_window "Zendri" 30) || fail "Zendri did not open"
  xdotool windowmove "$win" 0 0
  sleep 1
  read -r ox oy < <(origin_of "$win")
}

# Presses Return in the box $1 (its default answer) and waits (5 s) for it to close;
# with `boxes_must_close` set, a box still open then fails the script. Without a
# window manager the keyboard focus follows the pointer: it goes onto the box first.
answer_box() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  if wm_running; then
    sleep 0.2
  else
    local bx by
    read -r bx by < <(origin_of "$1")
    xdotool mousemove $((bx + 20)) $((by + 20))
    sleep 0.3
  fi
  xdotool key Return
  local deadline=$((SECONDS + 5))
  while [ $SECONDS -lt $deadline ] && xdotool getwindowname "$1" >/dev/null 2>&1; do sleep 0.05; done
  if [ -n "${boxes_must_close:-}" ] && xdotool getwindowname "$1" >/dev/null 2>&1; then
    fail "a message box did not close"
  fi
  # The window below takes clicks again a moment after its box closed.
  sleep 0.3
}

# Loads the profile in row $1 of the list (0, the first) with a double click and
# closes the box that says it is loaded.
load_profile() {
  click_control "profile_${1:-0}" 2 || fail "no profile in row ${1:-0} of the list"
  local box
  box=$(wait_window "완료" 10) || { shot profile; fail "the profile did not load"; }
  answer_box "$box"
}

# Where the client area of window $1 begins on the screen, "x y" (under a window
# manager xdotool's geometry tells the frame's).
origin_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
# Whether window $1 is on the screen (mapped, and its parents too).
visible() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }

# Ends Zendri (started by start_zendri), waits for it and forgets it.
stop_zendri() {
  [ -n "${zpid:-}" ] || return 0
  kill "$zpid" 2>/dev/null || true
  wait "$zpid" 2>/dev/null || true
  local kept=() p
  for p in "${pids[@]}"; do [ "$p" = "$zpid" ] || kept+=("$p"); done
  pids=("${kept[@]}")
  zpid=""
  sleep 0.5
}
# Declines the offer to recover the last work (ESC) when it shows within 3 s.
decline_recovery() {
  local offer
  if offer=$(wait_window "이전 작업 복구" 3); then
    xdotool windowactivate --sync "$offer" 2>/dev/null || true
    sleep 0.2
    xdotool key Escape
    sleep 0.3
  fi
}
# start_zendri, decline_recovery and load_profile 0: Zendri with the first profile.
open_profile() {
  start_zendri
  decline_recovery
  load_profile 0
}
# Presses 실행 and answers the question before the run with its default.
press_start() {
  click_control execute_button || fail "no start button"
  local box
  box=$(wait_window "확인" 10) || fail "no confirmation question"
  answer_box "$box"
}

# The 48 x 48 square of the screen around ($2, $3), as "화면 확인" takes it, in the
# PNG file $4, with window $1 in front and given the focus first.
screen_patch() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.5
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "48x48+$(($2 - 24))+$(($3 - 24))" +repage -strip "png24:$4"
}
# A click at ($1, $2) on the screen (into another program's window), then a pause.
click_screen() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.3; }
# The program of window $1 as the window system names it: the executable of the
# process its _NET_WM_PID names; nothing when it has none.
program_of() {
  local pid
  pid=$(xprop -id "$1" _NET_WM_PID 2>/dev/null | awk '/= / {print $3}')
  if [ -n "$pid" ] && [ -e "/proc/$pid/exe" ]; then basename "$(readlink "/proc/$pid/exe")"; fi
  return 0
}

# The end of a run begun after log line $1 that must do all its $2 rows with no
# pause (a row that failed) on the way: within 30 s and a second a row. Sets `box`
# to the end box, still open.
wait_whole_run() {
  local deadline=$((SECONDS + 30 + $2))
  box=""
  while [ $SECONDS -lt $deadline ]; do
    box=$(wait_window "완료" 1) && break
    [ "$(count_log_after "$1" "⏸️ 일시정지됨")" -eq 0 ] || { shot paused; fail "the run paused"; }
  done
  [ -n "$box" ] || { shot no-end; fail "the run did not finish"; }
  grep -q "완료: 성공 $2, 오류 0" <(tail -n +"$(($1 + 1))" "$log") || fail "the run did not do every row"
}
