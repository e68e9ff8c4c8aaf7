#!/usr/bin/env bash
# Qt for Windows, built once per machine: Qt's base module (Core, Gui, Widgets, the
# Windows platform plugin and styles) cross-compiled for x86_64-w64-mingw32 from
# Debian's qt6-base source package, the same version as the host's Qt, whose tools
# (moc, rcc, uic) the build uses. Installed into a cache folder outside the source
# tree under a key of every version involved; a second run finds it and does nothing.
#
# Keeps the qt_attribution.json files of the source, with the licence files they
# name, in {prefix}/attributions for the program folder's notices.
# Prints the install folder on standard output and, when it built,
# "windows_sdk_build_min: {minutes}" on standard error.
# Environment: ZENDRI_WINDOWS_CACHE (cache folder, default
# ${XDG_CACHE_HOME:-~/.cache}/zendri-windows), ZENDRI_DEBIAN_MIRROR (deb-src mirror).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

cache="${ZENDRI_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zendri-windows}"
toolchain="$ZENDRI_ROOT/cmake/mingw-w64-x86_64.cmake"
# Bump when the configuration below changes.
recipe=1

say() { echo "windows-qt: $*" >&2; }
fail() { say "$*"; exit 1; }

for tool in x86_64-w64-mingw32-g++-posix cmake ninja dpkg-source apt-get; do
  command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages.txt)"
done
[ -x /usr/lib/qt6/libexec/moc ] || fail "Qt's host tools are missing (package qt6-base-dev-tools)"

qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools) || fail "qt6-base-dev-tools is not installed"
gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
key="qt${qt_version}-gcc${gcc_version}-r${recipe}"
key=${key//[:~+]/_}
prefix="$cache/$key"
if [ -f "$prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
  if [ ! -d "$prefix/attributions" ]; then
    # Built before the notices of the code inside Qt were kept: take them from the
    # source again (a minute; no rebuild).
    work=$(mktemp -d "$cache/work.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    zendri_fetch_debian_source "$cache/apt" "$work" qt6-base "$qt_version"
    python3 "$ZENDRI_ROOT/scripts/notices.py" --collect-qt "$work/qt6-base" "$work/attributions" >&2 ||
      fail "could not collect Qt's attributions"
    mv -T "$work/attributions" "$prefix/attributions"
  fi
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
mkdir -p "$cache"
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The source, with Debian's patches, through apt folders of our own: the machine's
# apt sources stay as they are.
zendri_fetch_debian_source "$cache/apt" "$work" qt6-base "$qt_version"

say "configuring Qt $qt_version for MinGW-w64 (installing into $prefix)"
stage="$work/prefix"
# Only what the program uses; bundled third-party copies instead of system ones
# (there are none for MinGW); no OpenGL (software rendering is all a form needs)
# and no tablet support (its header is not in Debian's source).
cmake -S "$work/qt6-base" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF \
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF -DFEATURE_system_textmarkdownreader=OFF \
  -DFEATURE_pkg_config=OFF -DFEATURE_sql_sqlite=OFF >"$work/configure.log" 2>&1 ||
  { tail -n 40 "$work/configure.log" >&2; fail "configuring Qt failed"; }

say "building Qt (about half an hour on two cores)"
cmake --build "$work/build" -j "$ZENDRI_JOBS" >"$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log" >&2; fail "building Qt failed"; }
cmake --install "$work/build" >/dev/null || fail "installing Qt failed"
mkdir -p "$stage/licenses"
cp "$work/qt6-base/LICENSES/"*.txt "$stage/licenses/" 2>/dev/null || true
# The notices of the code Qt carries from other projects (scripts/notices.py).
python3 "$ZENDRI_ROOT/scripts/notices.py" --collect-qt "$work/qt6-base" "$stage/attributions" >&2 ||
  fail "could not collect Qt's attributions"

# In place only when complete: an interrupted build leaves no half cache.
mv -T "$stage" "$prefix" || fail "could not store Qt in $prefix"
minutes=$(awk -v s="$(( $(date +%s) - started ))" 'BEGIN { printf "%.1f", s / 60 }')
say "Qt for Windows built in $minutes min"
echo "windows_sdk_build_min: $minutes" >&2
echo "$prefix"
