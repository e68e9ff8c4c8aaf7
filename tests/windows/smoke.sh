#!/usr/bin/env bash
# Smoke tests of the Windows program under Wine and Xvfb:
#   1. zendri.exe from the program folder starts, shows its window wholly on the
#      screen, writes its data folder under %LOCALAPPDATA% of the Wine prefix and
#      closes cleanly on a close request; prints wine_startup_ms.
#   2. The window at 96, 120 and 144 dpi (Windows' 100, 125 and 150 % scaling) on
#      1366x768 and 1920x1080 screens: wholly on the screen each time (screenshots).
#   3. End to end (tests/e2e/test_run_flow.sh --wine): the Win32 backend types rows into
#      Wine's notepad at a position captured by a real click; ESC stops a run with
#      no key left down. Then both paces (tests/windows/fast_pace_notepad.sh): 표준
#      and 빠르게 into notepad, every row exact; prints notepad_standard_row_ms and
#      notepad_fast_row_ms.
#   4. Command-line runs (tests/windows/command_line_runs.sh): LibreOffice's xlsx, a
#      CP949 CSV and a UTF-16 text file from a Korean folder arrive in notepad as
#      their exact texts; notepad closed and another program of the same window
#      class and title at its place: nothing is sent, every row fails with
#      "대상 창을 찾을 수 없습니다".
#   5. The installer, silently: for the current user without administrator rights
#      (%LOCALAPPDATA%\Programs\Zendri, the user's Start menu, an uninstall entry
#      with publisher, version, size and icon under HKCU); installed again into
#      another folder, the first copy is removed; an all-users install replaces the
#      per-user one; the installed program starts; the silent uninstall returns when
#      the removal is done and leaves the per-user data folder as it was.
# Every failure keeps a screenshot and the program's logs in the smoke folder.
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

rm -rf "$out"
mkdir -p "$out"
# A Korean Windows (code page 949).
locales=$(zendri_korean_locale "$cache") || { say "FAIL: no Korean locale for Wine"; exit 1; }
# A fresh prefix each time: what the program writes is all there is to find.
export WINEPREFIX="$out/prefix"
# Wine's menu builder would copy Start-menu entries into the Linux desktop menu.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine in a Korean locale; the shell itself keeps its own.
wine() { env LOCPATH="$locales" LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8 "$wine_loader" "$@"; }

users_dir="$WINEPREFIX/drive_c/users/$(id -un)"
data_dir="$users_dir/AppData/Local/Zendri/Zendri데이터"
failures=0
# Keeps a screenshot, the program's standard output and its log for a failure.
fail() {
  say "FAIL: $*"
  failures=$((failures + 1))
  local keep="$out/failure-$failures"
  mkdir -p "$keep"
  import -window root "$keep/screen.png" 2>/dev/null || true
  cp "$out/program.log" "$keep/program-output.log" 2>/dev/null || true
  mv "$out"/stuck-* "$keep/" 2>/dev/null || true
  cp "$data_dir/logs/app.log" "$keep/app.log" 2>/dev/null || true
  say "kept for this failure: $keep"
  exit 1
}

trap 'zendri_stop_xvfb; "$wine_server" -k 2>/dev/null || true' EXIT
# The Linux desktop menu before: Wine must add nothing to it.
menu_before=$(find "$HOME/.local/share/applications" "$HOME/.config/menus" -path '*wine*' 2>/dev/null | sort || true)
unset DISPLAY
ZENDRI_XVFB_SCREEN=1920x1080x24 zendri_start_xvfb
wine wineboot -i >/dev/null 2>&1 || true
"$wine_server" -w
# Hangul fonts for Wine: Debian's Noto CJK, linked into the prefix's font folder.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for f in /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc; do
  [ -f "$f" ] && ln -sf "$f" "$fonts/"
done

# Waits (bounded, seconds) for a visible top-level window named exactly $2; prints its id.
wait_window() {
  local deadline=$(( $(date +%s%N) + $1 * 1000000000 )) wid
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    wid=$(xdotool search --onlyvisible --name "^${2:-Zendri}\$" 2>/dev/null | head -n1) || true
    if [ -n "$wid" ]; then echo "$wid"; return 0; fi
    sleep 0.02
  done
  return 1
}

# Fails unless the window lies wholly on the screen. Wine places a window once it
# is shown; the rectangle is read again until it stays the same for 0.5 s.
assert_on_screen() {  # window id, what
  local screen sw sh X Y WIDTH HEIGHT last="" same=0
  screen=$(xdotool getdisplaygeometry)
  sw=${screen% *}; sh=${screen#* }
  for _ in $(seq 1 100); do
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || true
    if [ "${X:-},${Y:-},${WIDTH:-},${HEIGHT:-}" = "$last" ]; then
      same=$((same + 1)); [ $same -ge 5 ] && break
    else
      same=0; last="${X:-},${Y:-},${WIDTH:-},${HEIGHT:-}"
    fi
    sleep 0.1
  done
  WINDOW_RECT="${WIDTH}x${HEIGHT}+${X}+${Y}"
  if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt "$sw" ] || [ $((Y + HEIGHT)) -gt "$sh" ]; then
    fail "$2: the window ($WINDOW_RECT) is not wholly on the ${sw}x${sh} screen"
  fi
}

# For a start that shows no window: the stacks of every Wine thread, twice 5 s
# apart (a hang shows the same frames twice), the X window tree and the load.
stuck_report() {  # file prefix
  { uptime; ps -eo pid,stat,pcpu,etime,args --sort=-pcpu | head -n 15; } >"$1-load.txt" 2>&1 || true
  xwininfo -root -tree >"$1-xwindows.txt" 2>&1 || true
  timeout 60 "$wine_loader" winedbg --command "bt all" >"$1-stacks-1.txt" 2>&1 || true
  sleep 5
  timeout 60 "$wine_loader" winedbg --command "bt all" >"$1-stacks-2.txt" 2>&1 || true
  say "kept the threads' stacks and the window tree in $1-*"
}

# Starts a program, waits for its window, checks it is wholly on the screen, takes
# a screenshot (when named), asks it to close. STARTUP_MS: from the start to the
# window shown.
run_and_close() {
  local exe="$1" shot="${2:-}" pid wid start_ns shown_ns
  start_ns=$(date +%s%N)
  (cd "$(dirname "$exe")" && wine "$exe") >"$out/program.log" 2>&1 &
  pid=$!
  if ! wid=$(wait_window 60); then
    # Slow or stuck: what every thread is doing now and a little later, the X
    # windows there are, then the failure says which, waiting on (bounded).
    stuck_report "$out/stuck-$(date +%s)"
    if wid=$(wait_window 180); then
      fail "no window from $exe within 60 s; it showed after $(( ($(date +%s%N) - start_ns) / 1000000000 )) s (a slow start)"
    fi
    fail "no window from $exe within 240 s; the program $(kill -0 "$pid" 2>/dev/null && echo "still runs" || echo "has ended")"
  fi
  shown_ns=$(date +%s%N)
  STARTUP_MS=$(( (shown_ns - start_ns) / 1000000 ))
  assert_on_screen "$wid" "$exe"
  [ -z "$shot" ] || import -window root "$shot"
  # A close request as the title bar's close button sends it (Alt+F4).
  xdotool windowactivate --sync "$wid" 2>/dev/null || true
  xdotool key --window "$wid" alt+F4
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "$exe did not close within 15 s of a close request"; fi
  wait "$pid" || fail "$exe ended with status $?"
}

# 1. The program folder.
# The first start pays for Wine's own set-up of the prefix; the figure is a later start.
run_and_close "$dist/zendri.exe" "$out/first-start.png"
say "first start (Wine sets up the prefix): window shown after $STARTUP_MS ms"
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
"$wine_server" -k 2>/dev/null || true
"$wine_server" -w 2>/dev/null || true

# 2. Display scaling: Wine's dpi setting, on a laptop screen and a full-HD one.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    fail "could not set Wine's dpi to $1"
  "$wine_server" -w
}
for screen in 1366x768 1920x1080; do
  zendri_stop_xvfb
  unset DISPLAY
  ZENDRI_XVFB_SCREEN="${screen}x24" zendri_start_xvfb
  for dpi in 96 120 144; do
    set_dpi "$dpi"
    run_and_close "$dist/zendri.exe" "$out/window-${screen}-${dpi}dpi.png"
    say "screen $screen at $dpi dpi: window $WINDOW_RECT, wholly on the screen, shown after $STARTUP_MS ms"
    "$wine_server" -k 2>/dev/null || true
    "$wine_server" -w 2>/dev/null || true
  done
done
set_dpi 96
zendri_stop_xvfb
unset DISPLAY
ZENDRI_XVFB_SCREEN=1600x1000x24 zendri_start_xvfb

# 3. End to end against Wine's notepad.
ZENDRI_E2E_ARTIFACTS="$out/failure-e2e" LOCPATH="$locales" \
  bash "$ZENDRI_ROOT/tests/e2e/test_run_flow.sh" --wine "$dist" || fail "the end-to-end run under Wine"
"$wine_server" -k 2>/dev/null || true  # notepad, the desktop and what else the run left in the prefix
"$wine_server" -w 2>/dev/null || true
ZENDRI_E2E_ARTIFACTS="$out/failure-pace" LOCPATH="$locales" \
  bash "$ZENDRI_ROOT/tests/windows/fast_pace_notepad.sh" "$dist" || fail "both paces into notepad under Wine"
"$wine_server" -k 2>/dev/null || true
"$wine_server" -w 2>/dev/null || true

# 4. Command-line runs into notepad (tests/windows/command_line_runs.sh), with a
#    window manager, which Wine asks to bring a window to the front: the sheet
#    files the Linux build opens arrive exactly; with notepad gone and another
#    program in its place, nothing is sent and every row fails.
openbox --sm-disable >"$out/openbox.log" 2>&1 &
openbox_pid=$!
ZENDRI_E2E_ARTIFACTS="$out/failure-command-line" LOCPATH="$locales" \
  bash "$ZENDRI_ROOT/tests/windows/command_line_runs.sh" "$dist" || fail "the command-line runs under Wine"
kill "$openbox_pid" 2>/dev/null || true
wait "$openbox_pid" 2>/dev/null || true
"$wine_server" -k 2>/dev/null || true
"$wine_server" -w 2>/dev/null || true
# The end-to-end script ends its Zendri hard, which leaves that window's work to be
# offered back at the next start, as after a crash; the installed program's starts
# below are first starts.
rm -rf "$data_dir/recovery"

# 5. The installer.
reg_value() {  # key, value name: the value's data, or nothing
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Zendri'
# The silent uninstall as the uninstall entry gives it; returns when it has ended.
quiet_uninstall() {  # HKCU or HKLM
  local command exe args
  command=$(reg_value "$1\\$uninstall_key" QuietUninstallString)
  [ -n "$command" ] || fail "no QuietUninstallString in $1"
  exe=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$command")
  args=${command#\"$exe\"}
  # Split at blanks (the uninstaller reads "_?=" to the end of its command line
  # whatever the blanks), never expanded as file patterns.
  set -f
  # shellcheck disable=SC2206
  args=($args)
  set +f
  wine "$exe" "${args[@]}" || fail "the silent uninstall failed"
}
echo "profile kept" >"$data_dir/keep-me.txt"

# For this user, without administrator rights.
wine "$installer" /S || fail "the silent per-user install failed"
"$wine_server" -w
per_user="$users_dir/AppData/Local/Programs/Zendri"
[ -f "$per_user/zendri.exe" ] || fail "zendri.exe not installed in %LOCALAPPDATA%\\Programs\\Zendri"
[ -f "$per_user/uninstall.exe" ] || fail "no uninstaller"
[ ! -d "$WINEPREFIX/drive_c/Program Files/Zendri" ] || fail "a per-user install wrote into Program Files"
user_menu="$users_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zendri"
[ -f "$user_menu/Zendri.lnk" ] || fail "no Start-menu entry in the user's own Start menu"
for value in DisplayName DisplayVersion Publisher DisplayIcon EstimatedSize InstallLocation UninstallString QuietUninstallString; do
  [ -n "$(reg_value "HKCU\\$uninstall_key" "$value")" ] || fail "the uninstall entry has no $value"
done
[ -z "$(reg_value "HKLM\\$uninstall_key" DisplayName)" ] || fail "a per-user install wrote a machine-wide uninstall entry"
grep -q "libwinpthread-1.dll" "$per_user/THIRD_PARTY_LICENSES.md" || fail "the installed notices do not name libwinpthread-1.dll"
run_and_close "$per_user/zendri.exe" "$out/installed.png"

# Again, into another folder: the first copy goes, one entry stays.
wine "$installer" /S '/D=C:\Zendri2' || fail "the second install failed"
"$wine_server" -w
other="$WINEPREFIX/drive_c/Zendri2"
[ -f "$other/zendri.exe" ] || fail "the second install is not in C:\\Zendri2"
[ ! -e "$per_user/zendri.exe" ] || fail "installing into another folder left the first copy"
[ "$(reg_value "HKCU\\$uninstall_key" InstallLocation)" = 'C:\Zendri2' ] || fail "the uninstall entry does not name the new folder"

# For all users (Wine's user has administrator rights): replaces the per-user copy.
wine "$installer" /S /ALLUSERS || fail "the all-users install failed"
"$wine_server" -w
machine="$WINEPREFIX/drive_c/Program Files/Zendri"
[ -f "$machine/zendri.exe" ] || fail "the all-users install is not in Program Files"
[ ! -e "$other/zendri.exe" ] || fail "the all-users install left the per-user copy"
[ -z "$(reg_value "HKCU\\$uninstall_key" DisplayName)" ] || fail "the per-user uninstall entry stayed"
[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zendri/Zendri.lnk" ] ||
  fail "no Start-menu entry for all users"
run_and_close "$machine/zendri.exe" "$out/installed-all-users.png"

# The silent uninstall returns when everything is gone.
quiet_uninstall HKLM
[ ! -e "$machine/zendri.exe" ] || fail "the silent uninstall returned before removing zendri.exe"
[ ! -e "$machine/Qt6Core.dll" ] || fail "the silent uninstall returned before removing the DLLs"
[ -z "$(reg_value "HKLM\\$uninstall_key" DisplayName)" ] || fail "the uninstall entry stayed"
[ ! -d "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zendri" ] || fail "the uninstaller left the Start-menu entry"
# The uninstaller itself and its folder go right after it has ended.
for _ in $(seq 1 100); do [ -d "$machine" ] || break; sleep 0.1; done
[ ! -d "$machine" ] || fail "the program folder stayed after the uninstall: $(ls "$machine")"
[ -f "$data_dir/keep-me.txt" ] || fail "the uninstaller touched the per-user data folder"
say "installer: per user (no rights needed), replaced from another folder and by an all-users install, removed; per-user data kept"

menu_after=$(find "$HOME/.local/share/applications" "$HOME/.config/menus" -path '*wine*' 2>/dev/null | sort || true)
[ "$menu_before" = "$menu_after" ] || fail "Wine wrote into the Linux desktop menu: $(comm -13 <(echo "$menu_before") <(echo "$menu_after"))"
say "screenshots in $out"
