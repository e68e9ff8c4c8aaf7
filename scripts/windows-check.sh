#!/usr/bin/env bash
# Windows build check: cross-compiles the core that the Win32 input backend needs
# (common, automation with the Win32 backend) with MinGW-w64. Fails when it does
# not compile. Header-only libraries come from a build-local folder of links to
# the host's headers, added as system headers. Warnings do not fail it (GCC 12
# gives false -Wrestrict alarms at -O3 in the standard library).
set -euo pipefail
ZENDRI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZENDRI_JOBS="${ZENDRI_JOBS:-$(nproc 2>/dev/null || echo 2)}"
build="${ZENDRI_WINDOWS_BUILD:-$ZENDRI_ROOT/build/windows}"

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "windows-check: x86_64-w64-mingw32-g++-posix is missing (package g++-mingw-w64-x86-64)" >&2
  exit 1
fi

deps="$build/deps/include"
mkdir -p "$deps"
for lib in nlohmann spdlog fmt; do
  if [ ! -d "/usr/include/$lib" ]; then
    echo "windows-check: /usr/include/$lib is missing" >&2
    exit 1
  fi
  ln -sfn "/usr/include/$lib" "$deps/$lib"
done

cmake -S "$ZENDRI_ROOT" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$ZENDRI_ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DZENDRI_PLATFORM=win32 -DZENDRI_BUILD_UI=OFF -DZENDRI_BUILD_TESTS=OFF -DZENDRI_BUILD_BENCH=OFF \
  -DZENDRI_WERROR=OFF -DCMAKE_CXX_FLAGS=-Wno-restrict -DZENDRI_CROSS_INCLUDE_DIR="$deps" >/dev/null
cmake --build "$build" -j "$ZENDRI_JOBS" --target zendri_common zendri_automation
echo "windows-check: the Win32 backend and the core compile with MinGW-w64"
