#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan and runs each in turn for
# the given number of seconds (default 60) on a copy of its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
seconds="${1:-60}"
shift || true
build="${ZENDRI_FUZZ_BUILD:-$ZENDRI_ROOT/build/fuzz}"
CC=clang CXX=clang++ cmake -S "$ZENDRI_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENDRI_BUILD_UI=OFF -DZENDRI_BUILD_TESTS=OFF -DZENDRI_BUILD_FUZZERS=ON -DZENDRI_PLATFORM=fake \
  -DZENDRI_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j "$ZENDRI_JOBS"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$f")"); done
fi
status=0
for t in "${targets[@]}"; do
  seeds="$ZENDRI_ROOT/tests/fuzz/corpus/${t#fuzz_}"
  work="$build/corpus/$t"
  mkdir -p "$work" "$build/artifacts"
  echo "== $t for ${seconds}s"
  if "$build/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$work" "$seeds" 2>"$build/$t.log"; then
    grep -E "^stat::number_of_executed_units|^Done" "$build/$t.log" || true
  else
    status=1
    echo "$t FAILED; log: $build/$t.log" >&2
    tail -40 "$build/$t.log" >&2
  fi
done
exit $status
