#!/usr/bin/env bash
# 위치 잡기 end to end without a window manager: test_capture_sequence.sh with
# ZENDRI_E2E_BARE=1 (no frames, the keyboard focus following the pointer).
# Usage: test_capture_sequence_bare.sh /path/to/zendri
set -euo pipefail
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "a window manager runs on $DISPLAY: nothing to test bare" >&2
  exit 1
fi
ZENDRI_E2E_BARE=1 exec bash "$(dirname "${BASH_SOURCE[0]}")/test_capture_sequence.sh" "$@"
