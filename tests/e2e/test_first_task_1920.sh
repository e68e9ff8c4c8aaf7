#!/usr/bin/env bash
# A newcomer's first task (first_task.sh) on a 1920 x 1080 screen at 150 %.
# Usage: test_first_task_1920.sh /path/to/zendri
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The screenshots stay with the test's build folder, to be looked at.
export ZENDRI_E2E_SHOTS="${ZENDRI_E2E_SHOTS:-$PWD/e2e-shots/first_task_1920x1080@1.5}"
exec bash "$here/first_task.sh" "$1" 1920x1080 1.5
