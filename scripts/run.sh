#!/usr/bin/env bash
# Installs what is missing, builds Zendri in Release and starts it. Without a
# desktop session the program itself says so ("Tk 초기화 오류: ...").
# ZENDRI_SUPPORT_CHAT_URL, when set, becomes the contact link's address.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zendri_ensure_packages
zendri_build "$ZENDRI_ROOT/build/release" Release -DZENDRI_BUILD_TESTS=OFF \
  ${ZENDRI_SUPPORT_CHAT_URL+"-DZENDRI_SUPPORT_CHAT_URL=$ZENDRI_SUPPORT_CHAT_URL"}
exec "$ZENDRI_ROOT/build/release/bin/zendri" "$@"
