# The pieces every end-to-end script shares: a work folder and the processes that
# end with it, waiting (bounded) for a window or for a line of the program's log,
# and screenshots. Sourced after the script has checked its tools; the script sets
# `log` (the program's log file) and, for screenshots, `shots` (a folder or empty).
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
