#!/usr/bin/env bash
# Windows test step: cross-compiles the Qt-free core (common, automation with the
# Win32 input backend, profiles, editor) and its unit tests with MinGW-w64, then
# runs the tests under Wine. Fails when anything does not compile or a test fails.
#
# Libraries, all from Debian:
# - nlohmann-json, spdlog and fmt: the host's headers, header-only.
# - zlib: Debian's MinGW build (libz-mingw-w64-dev).
# - GoogleTest (the googletest package's /usr/src/googletest), libzip, simdjson,
#   libpng and expat (`apt-get source`, the same versions as the host's -dev packages): built here
#   once per machine as static MinGW libraries, cached outside the source tree in
#   ${XDG_CACHE_HOME:-~/.cache}/zendri-mingw under a key of every version involved.
#   The source download uses apt folders of its own: the machine's apt sources
#   stay as they are.
#
# Wine runs headless (no DISPLAY) in a prefix of its own kept in the same cache; the
# window system's tests run once more on an Xvfb display of their own.
# Environment: ZENDRI_WINDOWS_BUILD (build folder), ZENDRI_MINGW_CACHE (cache
# folder), ZENDRI_DEBIAN_MIRROR (deb-src mirror; default: the machine's own).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="${ZENDRI_WINDOWS_BUILD:-$ZENDRI_ROOT/build/windows}"
cache="${ZENDRI_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zendri-mingw}"
toolchain="$ZENDRI_ROOT/cmake/mingw-w64-x86_64.cmake"
wine_loader=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver
# Bump when the way the libraries are built changes.
recipe=2

say() { echo "windows-tests: $*" >&2; }
fail() { say "$*"; exit 1; }
seconds_since() { echo $(( $(date +%s) - $1 )); }

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix cmake ninja dpkg-source apt-get; do
  command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages.txt)"
done
[ -x "$wine_loader" ] || fail "$wine_loader is missing (package wine64)"
[ -f /usr/src/googletest/CMakeLists.txt ] || fail "/usr/src/googletest is missing (package googletest)"
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || fail "MinGW zlib is missing (package libz-mingw-w64-dev)"

installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || fail "package $1 is not installed"; }
# Source versions: those of the host's packages, so both builds read the same code.
libzip_version=$(dpkg-query -W -f='${source:Version}' libzip-dev) || fail "libzip-dev is not installed"
simdjson_version=$(dpkg-query -W -f='${source:Version}' libsimdjson-dev) || fail "libsimdjson-dev is not installed"
png_source=$(dpkg-query -W -f='${source:Package}' libpng-dev) || fail "libpng-dev is not installed"
png_version=$(dpkg-query -W -f='${source:Version}' libpng-dev)
expat_version=$(dpkg-query -W -f='${source:Version}' libexpat1-dev) || fail "libexpat1-dev is not installed"
gtest_version=$(installed_version googletest)
zlib_version=$(installed_version libz-mingw-w64-dev)
gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
wine_version=$(installed_version wine64)
key="gcc${gcc_version}-gtest${gtest_version}-zip${libzip_version}-simdjson${simdjson_version}-png${png_version}-expat${expat_version}-z${zlib_version}-r${recipe}"
key=${key//[:~+]/_}
prefix="$cache/deps-$key"

cross_cmake() {
  local src="$1" dir="$2"; shift 2
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DZENDRI_MINGW_PREFIX="$stage" -DCMAKE_INSTALL_PREFIX="$stage" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$ZENDRI_JOBS" >/dev/null
  cmake --install "$dir" >/dev/null
}

build_dependencies() {
  local started work
  started=$(date +%s)
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/work.XXXXXX")
  stage="$work/prefix"
  trap 'rm -rf "$work"' RETURN
  say "building GoogleTest, libzip, simdjson, libpng and expat for MinGW once (cached in $prefix)"

  cross_cmake /usr/src/googletest "$work/gtest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  zendri_fetch_debian_source "$cache/apt" "$work" libzip "$libzip_version" || fail "could not fetch libzip's source"
  zendri_fetch_debian_source "$cache/apt" "$work" simdjson "$simdjson_version" || fail "could not fetch simdjson's source"
  zendri_fetch_debian_source "$cache/apt" "$work" "$png_source" "$png_version" || fail "could not fetch libpng's source"
  zendri_fetch_debian_source "$cache/apt" "$work" expat "$expat_version" || fail "could not fetch expat's source"
  cross_cmake "$work/libzip" "$work/libzip-build" -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  cross_cmake "$work/simdjson" "$work/simdjson-build" -DSIMDJSON_DEVELOPER_MODE=OFF
  cross_cmake "$work/$png_source" "$work/libpng-build" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
  # Debian's security fixes test "#if XML_DTD == 1", as its own autotools build
  # defines it; expat's CMake configuration defines it without a value.
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$work/expat/expat/expat_config.h.cmake"
  cross_cmake "$work/expat/expat" "$work/expat-build" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF
  # Licence texts of what the test program links, beside the libraries.
  mkdir -p "$stage/share/licenses"
  cp /usr/src/googletest/LICENSE "$stage/share/licenses/googletest.txt" 2>/dev/null || true
  cp "$work/libzip/LICENSE" "$stage/share/licenses/libzip.txt"
  cp "$work/simdjson/LICENSE" "$stage/share/licenses/simdjson.txt"
  cp "$work/$png_source/LICENSE" "$stage/share/licenses/libpng.txt"
  cp "$work/expat/expat/COPYING" "$stage/share/licenses/expat.txt"

  # In place only when complete: an interrupted build leaves no half cache.
  if ! mv -T "$stage" "$prefix" 2>/dev/null; then
    [ -d "$prefix" ] || fail "could not store the libraries in $prefix"
  fi
  say "libraries built in $(seconds_since "$started") s"
}

total_started=$(date +%s)
[ -d "$prefix" ] || build_dependencies
# The Windows program's build (scripts/windows-app.sh) takes the same libraries.
if [ "${1:-}" = "--deps-only" ]; then
  echo "$prefix"
  exit 0
fi

# Header-only libraries: links to the host's headers, added as system headers.
headers="$build/deps/include"
mkdir -p "$headers"
for lib in nlohmann spdlog fmt; do
  [ -d "/usr/include/$lib" ] || fail "/usr/include/$lib is missing"
  ln -sfn "/usr/include/$lib" "$headers/$lib"
done

started=$(date +%s)
# Static runtime: the test program runs under Wine without any DLL beside it.
# -O1: the tests need no more, and it compiles much faster than -O3.
# -Wno-restrict: GCC 12 gives false alarms in the standard library when optimising.
# ccache, when installed, keeps the objects in the same cache folder: a fresh clone
# (as in CI) compiles only what changed.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR="$cache/ccache" CCACHE_BASEDIR="$ZENDRI_ROOT" CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=2G
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ZENDRI_ROOT" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" "${launcher[@]}" \
  -DZENDRI_MINGW_PREFIX="$prefix" -DZENDRI_CROSS_INCLUDE_DIR="$headers" \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
  -DZENDRI_PLATFORM=win32 -DZENDRI_BUILD_UI=OFF -DZENDRI_BUILD_TESTS=ON -DZENDRI_BUILD_BENCH=OFF \
  -DZENDRI_WERROR=ON -DCMAKE_CXX_FLAGS=-Wno-restrict -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
cmake --build "$build" -j "$ZENDRI_JOBS" --target zendri_unit_tests
say "core and unit tests compiled in $(seconds_since "$started") s"

# Wine: a prefix of its own, no window (no DISPLAY), no Mono or Gecko installer,
# a Korean Windows (ANSI code page 949) as the program's users have.
locales=$(zendri_korean_locale "$cache") || fail "no Korean locale for Wine"
export WINEPREFIX="$cache/wine-$wine_version"
# Wine's menu builder would copy Start-menu entries into the Linux desktop menu.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
started=$(date +%s)
status=0
wine_env=(env -u DISPLAY -u WAYLAND_DISPLAY LOCPATH="$locales" LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8)
(cd "$build" && "${wine_env[@]}" "$wine_loader" tests/zendri_unit_tests.exe --gtest_brief=1) || status=$?
# The console output once more on a console: Wine gives a program a usable console
# only in a terminal, here a pseudo-terminal made by script(1).
console_log="$build/console-tests.log"
console_report="$build/console-tests.json"
rm -f "$console_report"
(cd "$build" && "${wine_env[@]}" script -qefc "$wine_loader tests/zendri_unit_tests.exe --gtest_color=no \
   --gtest_filter=SafeConsole.* --gtest_output=json:console-tests.json" "$console_log" </dev/null >/dev/null) ||
  { status=1; say "the console tests failed in a terminal (terminal output in $console_log)"; }
# The Windows-only console test must have run there, not been skipped.
if ! grep -A8 '"name": "KoreanReachesAWindowsConsoleWhole"' "$console_report" 2>/dev/null | grep -q '"result": "COMPLETED"'; then
  status=1
  say "the console test did not run in the terminal (see $console_log)"
fi
# The window system's tests need windows: once more on an X display of their own.
window_report="$build/window-tests.json"
rm -f "$window_report"
# A server still running from the headless runs would keep their desktop without windows.
WINEPREFIX="$WINEPREFIX" "$wine_server" -k 2>/dev/null || true
WINEPREFIX="$WINEPREFIX" "$wine_server" -w 2>/dev/null || true
(
  unset DISPLAY
  trap zendri_stop_xvfb EXIT
  zendri_start_xvfb
  cd "$build" && env -u WAYLAND_DISPLAY LOCPATH="$locales" LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8 \
    "$wine_loader" tests/zendri_unit_tests.exe --gtest_brief=1 --gtest_filter='Win32Windows.*' \
    --gtest_output=json:window-tests.json
) || { status=1; say "the window tests failed on a display"; }
if ! grep -q '"result": "COMPLETED"' "$window_report" 2>/dev/null || grep -q '"result": "SKIPPED"' "$window_report"; then
  status=1
  say "the window tests did not run on the display (see $window_report)"
fi
WINEPREFIX="$WINEPREFIX" "$wine_server" -k 2>/dev/null || true
say "unit tests under Wine took $(seconds_since "$started") s; whole step $(seconds_since "$total_started") s"
[ $status -eq 0 ] || fail "unit tests failed under Wine (exit $status)"
say "the core and its unit tests pass on the Windows runtime (Wine $wine_version)"
