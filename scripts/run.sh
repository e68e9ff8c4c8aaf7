#!/usr/bin/env bash
# Installs what is missing, builds Zendri in Release and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zendri_ensure_packages
zendri_build "$ZENDRI_ROOT/build/release" Release -DZENDRI_BUILD_TESTS=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Zendri needs a desktop session: no DISPLAY is set." >&2
  exit 1
fi
exec "$ZENDRI_ROOT/build/release/bin/zendri" "$@"
