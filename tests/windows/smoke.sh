#!/usr/bin/env bash
# Smoke tests of the Windows program under Wine and Xvfb:
#   1. zendri.exe from the program folder starts, shows its window (screenshot in
#      the build folder), writes its data folder under %LOCALAPPDATA% of the Wine
#      prefix and closes cleanly on a close request; prints wine_startup_ms.
#   2. End to end (tests/e2e/test_run_flow.sh --wine): the Win32 backend types rows into
#      Wine's notepad at a position captured by a real click; ESC stops a run with
#      no key left down.
#   3. The installer installs silently into Program Files with a Start-menu entry
#      and an uninstaller; the installed program starts; the uninstaller removes the
#      program and leaves the per-user data folder as it was.
# Usage: tests/windows/smoke.sh DIST INSTALLER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"

dist=$(realpath "$1")
installer=$(realpath "$2")
out="$(dirname "$dist")/smoke"
cache="${ZENDRI_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zendri-windows}"
wine_loader=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver
say() { echo "windows-smoke: $*" >&2; }
fail() { say "FAIL: $*"; exit 1; }

mkdir -p "$out"
# A Korean Windows (code page 949).
locales=$(zendri_korean_locale "$cache") || fail "no Korean locale for Wine"
# A fresh prefix each time: what the program writes is all there is to find.
export WINEPREFIX="$out/prefix"
rm -rf "$WINEPREFIX"
# Wine's menu builder would copy Start-menu entries into the Linux desktop menu.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine in a Korean locale; the shell itself keeps its own.
wine() { env LOCPATH="$locales" LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8 "$wine_loader" "$@"; }

trap 'zendri_stop_xvfb; "$wine_server" -k 2>/dev/null || true' EXIT
unset DISPLAY
zendri_start_xvfb
wine wineboot -i >/dev/null 2>&1 || true
"$wine_server" -w
# Hangul fonts for Wine: Debian's Noto CJK, linked into the prefix's font folder.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for f in /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc; do
  [ -f "$f" ] && ln -sf "$f" "$fonts/"
done

users_dir="$WINEPREFIX/drive_c/users/$(id -un)"
data_dir="$users_dir/AppData/Local/Zendri/Zendri데이터"

# Waits for a visible top-level window named "Zendri"; prints its id.
wait_window() {
  local deadline=$(( $(date +%s%N) + $1 * 1000000000 )) wid
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    wid=$(xdotool search --onlyvisible --name '^Zendri$' 2>/dev/null | head -n1) || true
    if [ -n "$wid" ]; then echo "$wid"; return 0; fi
    sleep 0.02
  done
  return 1
}

# Starts a program, waits for its window, takes a screenshot (when named), asks it
# to close. STARTUP_MS: from the start to the window shown.
run_and_close() {
  local exe="$1" shot="${2:-}" pid wid start_ns shown_ns
  start_ns=$(date +%s%N)
  (cd "$(dirname "$exe")" && wine "$exe") >"$out/program.log" 2>&1 &
  pid=$!
  wid=$(wait_window 60) || fail "no window from $exe"
  shown_ns=$(date +%s%N)
  STARTUP_MS=$(( (shown_ns - start_ns) / 1000000 ))
  sleep 2
  [ -z "$shot" ] || import -window root "$shot"
  # A close request as the title bar's close button sends it (Alt+F4).
  xdotool windowactivate --sync "$wid" 2>/dev/null || true
  xdotool key --window "$wid" alt+F4
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "$exe did not close on a close request"; fi
  wait "$pid" || fail "$exe ended with status $?"
}

# 1. The program folder.
# The first start pays for Wine's own set-up of the prefix; the figure is a second start.
run_and_close "$dist/zendri.exe" "$out/first-start.png"
[ -d "$data_dir" ] || fail "no data folder under %LOCALAPPDATA% ($data_dir)"
[ -f "$data_dir/logs/app.log" ] || fail "no log file in the data folder"
# The start-up traces on standard output (UTF-8; a few lines may come in the
# ANSI code page, 949 here).
traces() { cat "$out/program.log"; iconv -c -f CP949 -t UTF-8 "$out/program.log" 2>/dev/null || true; }
traces | grep -aq "mainloop 종료" || fail "the program's trace does not show a clean end"
if traces | grep -aq "아이콘.*실패"; then fail "the window icon could not be set"; fi
# The start-up figure: the median of five starts, with Wine's desktop process
# running as a Windows session always has its shell (Wine otherwise starts it
# with the first program and ends it after the last, ~0.5 s more here). The
# start right after the desktop's own is not counted.
wine explorer.exe /desktop >/dev/null 2>&1 &
sleep 2
times=()
for i in 0 1 2 3 4 5; do
  run_and_close "$dist/zendri.exe" "$([ "$i" -eq 5 ] && echo "$out/window.png")"
  [ "$i" -eq 0 ] || times+=("$STARTUP_MS")
done
STARTUP_MS=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
echo "wine_startup_ms: $STARTUP_MS"
say "program folder: window shown in ${times[*]} ms (median $STARTUP_MS), data folder $data_dir, closed cleanly"

# 2. End to end against Wine's notepad.
LOCPATH="$locales" bash "$ZENDRI_ROOT/tests/e2e/test_run_flow.sh" --wine "$dist" || fail "the end-to-end run under Wine"
"$wine_server" -k 2>/dev/null || true  # notepad, the desktop and what else the run left in the prefix
sleep 1

# 3. The installer.
echo "profile kept" >"$data_dir/keep-me.txt"
wine "$installer" /S || fail "the silent install failed"
"$wine_server" -w
installed="$WINEPREFIX/drive_c/Program Files/Zendri"
[ -f "$installed/zendri.exe" ] || fail "zendri.exe not installed in Program Files"
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zendri"
[ -f "$start_menu/Zendri.lnk" ] || fail "no Start-menu entry"
run_and_close "$installed/zendri.exe" "$out/installed.png"
wine "$installed/uninstall.exe" /S || fail "the silent uninstall failed"
"$wine_server" -w
for _ in $(seq 1 50); do [ -f "$installed/zendri.exe" ] || break; sleep 0.2; done
[ ! -f "$installed/zendri.exe" ] || fail "the uninstaller left zendri.exe"
[ ! -d "$start_menu" ] || fail "the uninstaller left the Start-menu entry"
[ -f "$data_dir/keep-me.txt" ] || fail "the uninstaller touched the per-user data folder"
say "installer: installed, started from Program Files, removed; per-user data kept"
say "screenshots in $out"
