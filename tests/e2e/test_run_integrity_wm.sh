#!/usr/bin/env bash
# Whole records with a window manager, openbox (see run_integrity_form.sh).
# Usage: test_run_integrity_wm.sh /path/to/zendri
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_integrity_form.sh" wm "$1"
