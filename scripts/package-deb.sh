#!/usr/bin/env bash
# Builds the Debian package of Zendri (Release, stripped) with CPack and prints its
# path. Install it with `apt install ./build/package/zendri_*.deb` (apt fetches the
# libraries it depends on) or `dpkg -i` where they are present.
# It puts /usr/bin/zendri, the enclosed files in /usr/share/zendri, the desktop
# entry and the icons in the hicolor theme.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zendri_ensure_packages

build="${ZENDRI_PACKAGE_BUILD:-$ZENDRI_ROOT/build/package}"
zendri_build "$build" Release -DZENDRI_BUILD_TESTS=OFF -DZENDRI_BUILD_BENCH=OFF
rm -f "$build"/zendri_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/zendri_*.deb)
echo "$deb"
