#!/usr/bin/env bash
# Zendri killed (SIGKILL) again and again while cells are pasted: every restart
# offers the work back ("이전 작업 복구"), whole, as it was after the last paste or
# one just before it. ZENDRI_KILLS sets the count (20 here; the full trial is 200).
# Usage: test_kill_recovery.sh /path/to/zendri   (needs DISPLAY, xdotool, xclip,
# python3, openbox)
set -euo pipefail
zendri="$1"
shots=${ZENDRI_E2E_SHOTS:-}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool xclip python3 openbox xwininfo
own_folders
start_wm

ZENDRI_CONTROL_MAP="$controls" python3 "$here/kill_recovery.py" "$zendri" "$data" "${ZENDRI_KILLS:-20}" "$shots"
# The profile store was never written by any of it.
[ ! -e "$data/event_profiles.json" ] || { echo "FAIL: the profile store was touched" >&2; exit 1; }
echo "PASS"
