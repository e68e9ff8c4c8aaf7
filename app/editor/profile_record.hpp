// Profile records built from the editor document and the sheet's texts, and put
// back into them.
//
// Saving turns the document (shape, column records, sizes, alignments, start
// action) and the grid's texts into one profile record, the generic JSON object the
// profile store keeps (profiles::Json, members in the order the store file shows).
// Loading does the reverse on a record that has passed profile validation: it
// resets the column records and sizes, takes over what the record holds for cells
// inside the grid, and hands back the new sheet texts for the window to put into
// the grid. Nothing here knows a widget or a file.
//
// Numbering inside a record: column keys and the row keys of "sheet_data" and
// "row_heights" count from 1 ("1" is the note row); the keys of "alignments"
// count from 0 like grid indices.
#pragma once

#include <string>
#include <vector>

#include "app/editor/document.hpp"
#include "app/profiles/validator.hpp"

namespace zendri::editor {

// The grid's texts, row by row; row 0 is the note row. Rows may be shorter than
// the column count (missing cells are empty).
using SheetTexts = std::vector<std::vector<std::string>>;

// ---------------------------------------------------------------------------
// Saving

struct ProfileRecordBuild {
  profiles::Json record;
  // False when the record holds nothing worth saving: no cell text, no start
  // action, no alignment, every size and every column setting at its default.
  bool has_content = false;
};

// The record of the document and the sheet: "max_rows" ... "start_event" in the
// store's order, the seven column maps for every column 1..max_cols, sizes for
// every column and sheet row, "headers" and "sheet_data" for non-empty cells only.
// Each column's event is normalised and the normalised name written back into its
// record.
ProfileRecordBuild build_profile_record(EditorDocument& document, const SheetTexts& sheet);

// "alignments": {"rows": {...}, "columns": {...}, "cells": {"r,c": ...}}.
profiles::Json _serialize_alignments(const Alignments& alignments);

// ---------------------------------------------------------------------------
// Loading

// The shape a record asks for: its "max_rows" and "max_cols" as integers, the
// current counts where absent. Throws profiles::ProfileError for a value that is
// not an integer (validated records have none).
struct ProfileShape {
  int rows = 0;
  int columns = 0;
};
ProfileShape saved_profile_shape(const profiles::Json& record, int current_rows, int current_columns);

// Rows and columns to append so that the grid holds the record's shape; the grid
// never shrinks, so both are 0 or more.
struct ProfileGrowth {
  int rows = 0;
  int columns = 0;
};
ProfileGrowth profile_growth(const profiles::Json& record, int current_rows, int current_columns);

// What loading produced besides the document's new state.
struct ProfileRestore {
  // max_rows x max_cols texts, empty where the record has nothing. Filled once
  // the column settings, sizes and cells have been taken over; empty if loading
  // stopped before that.
  SheetTexts sheet;
  bool sheet_ready = false;
  // Run-log lines for entries that were skipped, in the order they came up:
  // "열 너비 복원 건너뜀: ...", "행 높이 복원 건너뜀: ...", "정렬 복원 건너뜀: ...".
  std::vector<std::string> log_lines;
};

// Puts a record into the document, which already has the shape the grid has after
// growing: column settings reset to their defaults, sizes reset and taken from the
// record, the new sheet texts built, the alignment maps replaced, the column
// settings assigned through the field views, the start coordinate and start event
// set. Members that are null count as empty; keys outside the grid are ignored;
// widths and heights that do not convert are skipped with a run-log line, and a
// broken alignment entry ends the alignment restore with one.
//
// Throws (profiles::ProfileError, std::invalid_argument) only for what validation
// refuses anyway: a cell or column key that is not an integer, a delay that is not
// a number. `out` then holds what was done before the failure, and so does the
// document.
void restore_profile_record(EditorDocument& document, const profiles::Json& record, ProfileRestore& out);

// Every column 1..max_cols back to the defaults of ColumnConfig.
void _reset_profile_column_settings(EditorDocument& document);

// Replaces the document's alignment maps with the entries of an "alignments"
// member that lie inside the grid. Values are stored by their names ("w" and "e"
// as "left" and "right", any letter case, blanks around ignored). The first entry
// that cannot be taken (a key that does not convert, a value that names no
// alignment) ends the restore with a run-log line; the entries before it stay.
void _restore_alignments(EditorDocument& document, const profiles::Json* alignments,
                         std::vector<std::string>& log_lines);

// The alignment name of a stored value, or "" when it names none.
std::string alignment_value_name(const profiles::Json& value);

}  // namespace zendri::editor
