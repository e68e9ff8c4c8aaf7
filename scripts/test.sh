#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest
# (unit, widget, X11 and end-to-end), then compiles the Windows backend with
# MinGW-w64 as a build check. Starts Xvfb when no DISPLAY is set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zendri_ensure_packages

build="$ZENDRI_ROOT/build/test"
zendri_build "$build" RelWithDebInfo -DZENDRI_WERROR=ON -DZENDRI_BUILD_TESTS=ON

trap zendri_stop_xvfb EXIT
zendri_start_xvfb
status=0
ctest --test-dir "$build" --output-on-failure -j "$ZENDRI_JOBS" --timeout 300 || status=1

if [ -x "$ZENDRI_ROOT/scripts/windows-check.sh" ]; then
  "$ZENDRI_ROOT/scripts/windows-check.sh" || { echo "Windows build check failed" >&2; status=1; }
fi
exit $status
