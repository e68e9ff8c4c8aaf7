#!/usr/bin/env bash
# Whole records without a window manager (see run_integrity_form.sh).
# Usage: test_run_integrity_bare.sh /path/to/zendri
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_integrity_form.sh" bare "$1"
