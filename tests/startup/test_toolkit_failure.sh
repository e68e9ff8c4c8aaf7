#!/usr/bin/env bash
# Start-up when the toolkit cannot start: no display at all, a display nobody
# serves, and a platform plugin that does not exist. Each time the program must
# end by itself with "Tk 초기화 오류: ..." and the prompt on its console output,
# a failure exit status and no abort, and must not wait for an answer when its
# input is not a console.
# Usage: test_toolkit_failure.sh /path/to/zendri
set -euo pipefail
zendri="$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset LOCALAPPDATA APPDATA
status=0

# Runs the program with the given environment changes; checks how it ended.
check() {
  local name="$1"
  shift
  local out="$work/$name.out" err="$work/$name.err" rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 20 "$zendri" <"/dev/null" >"$out" 2>"$err" || rc=$?
  local problems=()
  [ "$rc" -eq 1 ] || problems+=("exit status $rc, expected 1 (124: hung, 134: aborted)")
  grep -q '^Tk 초기화 오류: ..*' "$out" || problems+=("no 'Tk 초기화 오류: {e}' line on the console output")
  grep -q '엔터를 눌러 종료하세요\.\.\.' "$out" || problems+=("no prompt on the console output")
  grep -q '^\[DBG\] main() 시작$' "$err" || problems+=("no start trace on standard error")
  if grep -q 'Tk 초기화 완료' "$err"; then problems+=("traced a toolkit that did not start"); fi
  if [ ${#problems[@]} -gt 0 ]; then
    status=1
    echo "FAIL $name:" >&2
    printf '  %s\n' "${problems[@]}" >&2
    echo "  --- stdout" >&2; sed 's/^/  /' "$out" >&2
    echo "  --- stderr" >&2; sed 's/^/  /' "$err" >&2
  else
    echo "ok $name: $(grep '^Tk 초기화 오류' "$out" | head -n 1)"
  fi
}

check no_display
check unserved_display DISPLAY=:97 QT_QPA_PLATFORM=xcb
check missing_plugin QT_QPA_PLATFORM=zendri-no-such-platform

# A run from the command line (a scheduler without the desktop's display): "could
# not start", exit code 3, the cause on the console and no prompt.
for case in "no_display" "unserved_display DISPLAY=:97 QT_QPA_PLATFORM=xcb"; do
  set -- $case
  name="run_$1"
  shift
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 20 "$zendri" --run "업무" <"/dev/null" \
    >"$work/$name.out" 2>"$work/$name.err" || rc=$?
  if [ "$rc" -ne 3 ] || ! grep -q '^Tk 초기화 오류: ..*' "$work/$name.out" ||
     grep -q '엔터를 눌러 종료하세요' "$work/$name.out"; then
    status=1
    echo "FAIL $name: exit status $rc (expected 3), output:" >&2
    sed 's/^/  /' "$work/$name.out" >&2
  else
    echo "ok $name: exit 3 without a prompt"
  fi
done
exit $status
