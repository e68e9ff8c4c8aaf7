#!/usr/bin/env bash
# Zendri killed (SIGKILL) again and again while cells are pasted: every restart
# offers the work back ("이전 작업 복구"), whole, as it was after the last paste or
# one just before it. ZENDRI_KILLS sets the count (20 here; the full trial is 200).
# Usage: test_kill_recovery.sh /path/to/zendri   (needs DISPLAY, xdotool, xclip,
# python3, openbox)
set -euo pipefail
zendri="$1"
for tool in xdotool xclip python3 openbox xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
shots=${ZENDRI_E2E_SHOTS:-}
source "$here/lib.sh"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset LOCALAPPDATA APPDATA
data="$XDG_DATA_HOME/Zendri/Zendri데이터"
mkdir -p "$data"

if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
fi

python3 "$here/kill_recovery.py" "$zendri" "$data" "${ZENDRI_KILLS:-20}" "$shots"
# The profile store was never written by any of it.
[ ! -e "$data/event_profiles.json" ] || { echo "FAIL: the profile store was touched" >&2; exit 1; }
echo "PASS"
