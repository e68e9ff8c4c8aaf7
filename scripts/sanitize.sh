#!/usr/bin/env bash
# Sanitizer runs: the unit tests under AddressSanitizer + UndefinedBehaviorSanitizer,
# and the automation tests (input controller and engine, threads included) under
# ThreadSanitizer. Separate build trees under build/. Exits non-zero on any finding.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

cc="${ZENDRI_SANITIZE_CXX:-clang++}"
status=0

run_tree() {
  local dir="$1" sanitizers="$2" filter="$3"
  cmake -S "$ZENDRI_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cc" -DZENDRI_SANITIZE="$sanitizers" -DZENDRI_BUILD_UI=OFF \
    -DZENDRI_BUILD_TESTS=ON -DZENDRI_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$ZENDRI_JOBS" --target zendri_unit_tests
  echo "== $sanitizers: zendri_unit_tests --gtest_filter=$filter"
  "$dir/tests/zendri_unit_tests" --gtest_filter="$filter" --gtest_brief=1 || status=1
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

run_tree "$ZENDRI_ROOT/build/asan" "address,undefined" "*"
run_tree "$ZENDRI_ROOT/build/tsan" "thread" "Engine*:ControllerFixture*:InputController*:LogFile.TwoThreads*:Logger.*:RunJournal*:RecoverySessions*:RunRecordsRun*"

if [ $status -ne 0 ]; then
  echo "sanitize: findings or failures above" >&2
else
  echo "sanitize: clean"
fi
exit $status
