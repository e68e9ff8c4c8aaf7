#!/usr/bin/env bash
# Zendri takes none of a run's input and none of its own commands while the run types,
# with a window manager, openbox (see run_lock_form.sh).
# Usage: test_run_lock_wm.sh /path/to/zendri
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_lock_form.sh" wm "$1"
