#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest
# (unit, widget, X11 and end-to-end), builds the program in Release with warnings
# as errors, then cross-builds the core and its unit tests
# for Windows with MinGW-w64 and runs them under Wine (scripts/windows-tests.sh).
# Starts Xvfb when no DISPLAY is set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zendri_ensure_packages

build="$ZENDRI_ROOT/build/test"
zendri_build "$build" RelWithDebInfo -DZENDRI_WERROR=ON -DZENDRI_BUILD_TESTS=ON

status=0
# The Release build, as scripts/run.sh and the package make it, prints no warning:
# the program alone, warnings as errors (the optimiser warns about other things
# than the test build's does). ccache keeps its objects between runs.
zendri_build "$ZENDRI_ROOT/build/release-check" Release -DZENDRI_WERROR=ON -DZENDRI_BUILD_TESTS=OFF \
  -DZENDRI_BUILD_BENCH=OFF || { echo "The Release build has warnings" >&2; status=1; }

trap zendri_stop_xvfb EXIT
zendri_start_xvfb
ctest --test-dir "$build" --output-on-failure -j "$ZENDRI_JOBS" --timeout 300 || status=1

# The core and its unit tests on the Windows runtime: MinGW-w64 build, run under Wine.
bash "$ZENDRI_ROOT/scripts/windows-tests.sh" || { echo "Windows unit tests failed" >&2; status=1; }
exit $status
