"""The profile store the end-to-end scripts give Zendri (event_profiles.json in its
data folder): one profile, as the program keeps it."""
import json


def window_look(rows, cols):
    """What a profile saved from the window holds besides its columns' actions:
    no repeats or increments, no headers or alignments, columns 120 px wide and
    rows 24 px high."""
    return {
        "repeat_modes": {str(c): False for c in range(1, cols + 1)},
        "repeat_counts": {str(c): 1 for c in range(1, cols + 1)},
        "increment_modes": {str(c): False for c in range(1, cols + 1)},
        "headers": {}, "alignments": {"rows": {}, "columns": {}, "cells": {}},
        "column_widths": {str(c): 120 for c in range(1, cols + 1)},
        "row_heights": {str(r): 24 for r in range(1, rows + 2)},
    }


def write(path, name, record):
    """The store at `path` with the one profile `name` (UTF-8, Korean as it is)."""
    with open(path, "w", encoding="utf-8") as out:
        json.dump({name: record}, out, ensure_ascii=False)
