#!/usr/bin/env bash
# The Windows program: zendri.exe cross-built with MinGW-w64 and the Win32 backend
# against Qt for Windows (scripts/windows-qt.sh, built once per machine) and the
# MinGW libraries of the Windows test step (scripts/windows-tests.sh --deps-only),
# then a folder with every DLL it needs and, with Debian's nsis, the installer.
#
#   bash scripts/windows-app.sh            program folder and installer
#   bash scripts/windows-app.sh --smoke    the same, then the Wine smoke tests
#
# Output: build/windows-app/dist (the program folder) and
# build/windows-app/Zendri-{version}-setup.exe. Prints windows_app_build_min.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

smoke=0
[ "${1:-}" = "--smoke" ] && smoke=1

say() { echo "windows-app: $*" >&2; }
fail() { say "$*"; exit 1; }

zendri_ensure_packages
if ! command -v makensis >/dev/null; then
  [ "$(id -u)" -eq 0 ] || fail "makensis is missing: apt-get install nsis"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nsis >/dev/null || fail "could not install nsis"
fi
build="${ZENDRI_WINDOWS_APP_BUILD:-$ZENDRI_ROOT/build/windows-app}"
toolchain="$ZENDRI_ROOT/cmake/mingw-w64-x86_64.cmake"

qt=$(bash "$ZENDRI_ROOT/scripts/windows-qt.sh" | tail -n 1)
[ -f "$qt/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ] || fail "Qt for Windows is missing ($qt)"
deps=$(bash "$ZENDRI_ROOT/scripts/windows-tests.sh" --deps-only | tail -n 1)
[ -d "$deps/lib" ] || fail "the MinGW libraries are missing ($deps)"

started=$(date +%s)
headers="$build/deps/include"
mkdir -p "$headers"
for lib in nlohmann spdlog fmt; do ln -sfn "/usr/include/$lib" "$headers/$lib"; done

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$ZENDRI_ROOT" CCACHE_NOHASHDIR=true
fi
# The C++ runtime is linked statically into zendri.exe; Qt's DLLs bring their own
# copy of the MinGW runtime DLLs, shipped beside them.
# -Wno-restrict: GCC 12 gives false alarms in the standard library at -O2 and above.
cmake -S "$ZENDRI_ROOT" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  "-DZENDRI_MINGW_PREFIX=$deps;$qt" -DZENDRI_CROSS_INCLUDE_DIR="$headers" \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DZENDRI_PLATFORM=win32 -DZENDRI_BUILD_UI=ON -DZENDRI_BUILD_TESTS=OFF -DZENDRI_BUILD_BENCH=OFF \
  -DZENDRI_WERROR=ON -DCMAKE_CXX_FLAGS=-Wno-restrict \
  "-DCMAKE_EXE_LINKER_FLAGS=-static-libgcc -static-libstdc++" "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$ZENDRI_JOBS" --target zendri

# The program folder: the program, its enclosed files, Qt's DLLs and plugins, the
# MinGW runtime DLLs Qt needs, and Qt's Korean texts.
dist="$build/dist"
rm -rf "$dist"
mkdir -p "$dist/platforms" "$dist/styles" "$dist/imageformats" "$dist/translations"
cp "$build/bin/zendri.exe" "$dist/"
cp "$ZENDRI_ROOT/resources/icon.ico" "$dist/"
: >"$dist/THIRD_PARTY_LICENSES.md"  # written below, from what the folder holds
for dll in Qt6Core Qt6Gui Qt6Widgets; do cp "$qt/bin/$dll.dll" "$dist/"; done
cp "$qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
cp "$qt/plugins/styles/"*.dll "$dist/styles/" 2>/dev/null || true
cp "$qt/plugins/imageformats/qico.dll" "$dist/imageformats/"  # the window icon is an .ico file
runtime_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do cp "$runtime_dir/$dll" "$dist/"; done
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$dist/"
[ -f /usr/share/qt6/translations/qtbase_ko.qm ] && cp /usr/share/qt6/translations/qtbase_ko.qm "$dist/translations/"
# Without their symbols and debug sections: a third of the size, and the loader
# reads less before the program starts (the MinGW runtime alone carries 22 MB).
find "$dist" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
# Every DLL the program and the plugins import must be in the folder or be Windows' own.
missing=$(for f in "$dist"/*.exe "$dist"/*.dll "$dist"/*/*.dll; do
            x86_64-w64-mingw32-objdump -p "$f" | awk '/DLL Name:/ {print $3}'
          done | sort -u | while read -r dll; do
            [ -f "$dist/$dll" ] && continue
            case "${dll,,}" in
              api-ms-win-*|kernel32.dll|user32.dll|gdi32.dll|shell32.dll|ole32.dll|oleaut32.dll|advapi32.dll|\
              comdlg32.dll|winmm.dll|imm32.dll|ws2_32.dll|uxtheme.dll|dwmapi.dll|version.dll|netapi32.dll|\
              userenv.dll|shlwapi.dll|mpr.dll|msvcrt.dll|setupapi.dll|d3d9.dll|d3d11.dll|dxgi.dll|dwrite.dll|\
              wtsapi32.dll|authz.dll|comctl32.dll|rpcrt4.dll|crypt32.dll|bcrypt.dll|ntdll.dll|winspool.drv|\
              secur32.dll|iphlpapi.dll|shcore.dll|d2d1.dll|dcomp.dll|oleacc.dll) ;;
              *) echo "$dll" ;;
            esac
          done)
[ -z "$missing" ] || fail "DLLs missing from the program folder: $missing"

# The open-source notices, file by file from what the folder holds: a file without
# its notices, or notices of something the folder does not hold, stop the build.
qt_debian_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
python3 "$ZENDRI_ROOT/scripts/notices.py" "$ZENDRI_ROOT/resources/notices/windows.txt" "$dist" \
  "$build/THIRD_PARTY_LICENSES.md" --qt-attributions "$qt/attributions" \
  --var "qt_version=${qt_debian_version%%+*}" --var "qt_debian_version=$qt_debian_version" ||
  fail "the program folder's notices do not match its files (resources/notices/windows.txt)"
cp "$build/THIRD_PARTY_LICENSES.md" "$dist/THIRD_PARTY_LICENSES.md"
# The installer's notices page shows text as it is: the notices as plain text
# (headings underlined, tables one line a row, no Markdown marks), UTF-8 with a
# byte-order mark, CRLF.
notices_txt="$build/notices.txt"
python3 "$ZENDRI_ROOT/scripts/markdown_text.py" "$dist/THIRD_PARTY_LICENSES.md" "$notices_txt" ||
  fail "the notices could not be made plain text"

version=$(sed -n 's/^project(Zendri VERSION \([0-9.]*\).*/\1/p' "$ZENDRI_ROOT/CMakeLists.txt")
minutes=$(awk -v s="$(( $(date +%s) - started ))" 'BEGIN { printf "%.1f", s / 60 }')
say "program folder ready in $dist"
echo "windows_app_build_min: $minutes"

# The installer: File lines for everything in the folder, Delete lines for the
# uninstaller (deepest first).
files="$build/installer-files.nsh"
remove="$build/installer-remove.nsh"
(
  cd "$dist"
  find . -type d ! -name . | sort | while read -r d; do
    d=${d#./}
    echo "SetOutPath \"\$INSTDIR\\${d//\//\\}\""
    find "$d" -maxdepth 1 -type f | sort | while read -r f; do echo "File \"$dist/$f\""; done
  done
  echo "SetOutPath \"\$INSTDIR\""
  find . -maxdepth 1 -type f | sort | while read -r f; do echo "File \"$dist/${f#./}\""; done
) >"$files"
(
  cd "$dist"
  find . -type f | sort | while read -r f; do f=${f#./}; echo "Delete \"\$INSTDIR\\${f//\//\\}\""; done
  find . -type d ! -name . | sort -r | while read -r d; do d=${d#./}; echo "RMDir \"\$INSTDIR\\${d//\//\\}\""; done
) >"$remove"
installer="$build/Zendri-$version-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DDIST="$dist" -DFILES="$files" -DREMOVE="$remove" -DOUTFILE="$installer" \
  -DNOTICES="$notices_txt" \
  -DVERSION="$version" "$ZENDRI_ROOT/resources/windows/zendri.nsi" >&2 || fail "makensis failed"
size=$(stat -c %s "$installer")
echo "installer_mb: $(awk -v b="$size" 'BEGIN { printf "%.1f", b / 1048576 }')"
[ "$size" -le $(( 12 * 1024 * 1024 )) ] || fail "the installer is over 12 MB ($size bytes)"
say "installer: $installer"

if [ $smoke -eq 1 ]; then
  bash "$ZENDRI_ROOT/tests/windows/smoke.sh" "$dist" "$installer"
fi
