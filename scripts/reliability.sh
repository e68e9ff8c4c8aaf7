#!/usr/bin/env bash
# Longer reliability runs than the unit suite affords: the profile store is saved by
# a child process that is killed 200 times at random moments; after every kill the
# store must be whole. Usage: scripts/reliability.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build="${1:-$ZENDRI_ROOT/build/test}"
if [ ! -x "$build/tests/zendri_unit_tests" ]; then
  zendri_build "$build" RelWithDebInfo -DZENDRI_WERROR=ON -DZENDRI_BUILD_TESTS=ON
fi
ZENDRI_CRASH_KILLS=200 "$build/tests/zendri_unit_tests" --gtest_filter='ProfileFiles.StoreSurvivesKillsDuringSave'
