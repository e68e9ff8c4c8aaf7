#!/usr/bin/env bash
# Personal data on disk: a run from the command line pastes names, mobile numbers
# and resident registration numbers into a form that saves each record (openbox
# as the desktop). Then no digit run (4 or more) of the data is in any file under
# the data folder's logs, in the program's console output or in its temporary
# folder, and none of the numbers in a file that appeared meanwhile in /tmp or
# /var/tmp; the recovery file and the run journal were the user's only (mode
# 0600) and are gone after the normal close. With "log_values_in_full" in the
# settings file the same run leaves every number in the log (the check can fail);
# a backup an older version wrote with a number in the clear is masked at start-up;
# a damaged settings file is said in the log.
# Usage: test_log_privacy.sh /path/to/zendri   (needs DISPLAY, xdotool, xprop, openbox,
# python3 with tkinter)
set -euo pipefail
zendri="$1"
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool xprop xwininfo openbox python3 stat find
own_folders
mkdir -p "$work/tmp"
started="$work/started"
: >"$started"
fail() {
  echo "FAIL: $*" >&2
  shot failure
  [ -f "$log" ] && tail -n 30 "$log" >&2
  [ -f "$work/run.out" ] && cat "$work/run.out" >&2
  exit 1
}

# --- a desktop with a window manager (the run hands the focus back to the form) ---
start_wm

# --- the form and a profile that fills it: name, mobile number, registration number --
start_form record_form.py RecordForm "$work/records.txt" 1360 540
read -r cx cy < <(origin_of "$form")
program=$(program_of "$form")

# Groups of four from 7000 on never look like a screen position or this year.
group() { echo $((7000 + RANDOM % 3000)); }
names=(김민준 이서연 박지후 최수아)
rows=()
for r in 1 2 3 4; do
  birth=$(printf '%02d%02d%02d' $((70 + RANDOM % 30)) $((1 + RANDOM % 12)) $((10 + RANDOM % 18)))
  rows+=("${names[$((r - 1))]}|010-$(group)-$(group)|$birth-$((1 + RANDOM % 2))$(printf '%06d' $((RANDOM * 7 % 1000000)))")
done
printf '%s\n' "${rows[@]}" >"$work/rows.txt"
python3 - "$data/event_profiles.json" "$work/rows.txt" "$program" "$cx" "$cy" \
  "$FIELD1_X,$FIELD1_Y" "$FIELD2_X,$FIELD2_Y" "$FIELD3_X,$FIELD3_Y" "$SAVE_X,$SAVE_Y" <<'PY'
import json, sys
path, rows_file, program, cx, cy = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
points = [tuple(map(int, p.split(","))) for p in sys.argv[6:10]]
# Bound to the form, as positions captured on it are: the run gives it the focus.
bind = lambda x, y: {"program": program, "class": "Tk", "title": "RecordForm", "offset_x": x - cx, "offset_y": y - cy}
rows = [line.rstrip("\n").split("|") for line in open(rows_file, encoding="utf-8")]
paste = "(셀)복사/붙여넣기"
record = {
    "max_rows": len(rows) + 1, "max_cols": 4,
    "coordinates": {str(c + 1): f"{x},{y}" for c, (x, y) in enumerate(points)},
    "events": {"1": paste, "2": paste, "3": paste, "4": "클릭"},
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 0.2},
    "modes": {str(c): "coord" for c in range(1, 5)},
    "sheet_data": {str(r + 2): {"1": a, "2": b, "3": c, "4": "-"} for r, (a, b, c) in enumerate(rows)},
    "start_coordinate": "", "start_event": "",
    "window_bindings": {str(c + 1): bind(x, y) for c, (x, y) in enumerate(points)},
    "window_wait_seconds": 2.0,
}
json.dump({"개인정보": record}, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY
# Every run of four or more digits in the data.
digit_runs=$(grep -oE '[0-9]{4,}' "$work/rows.txt" | sort -u)
[ "$(echo "$digit_runs" | wc -l)" -ge 16 ] || fail "the test data has too few numbers"

# Runs the profile from the command line while noting the modes of the recovery
# files it keeps meanwhile (in $work/modes.txt).
run_profile() {
  : >"$work/records.txt"
  : >"$work/modes.txt"
  set +e
  TMPDIR="$work/tmp" timeout 120 "$zendri" --run "개인정보" >"$work/run.out" 2>&1 &
  local run_pid=$!
  while kill -0 "$run_pid" 2>/dev/null; do
    find "$data/recovery" -mindepth 2 -type f \( -name 'work.zrec' -o -name 'run.journal' \) \
      -printf '%f %m\n' 2>/dev/null >>"$work/modes.txt"
    sleep 0.1
  done
  wait "$run_pid"
  code=$?
  set -e
  [ "$code" -eq 0 ] || fail "the run gave exit code $code"
  [ "$(cat "$work/records.txt")" = "$(cat "$work/rows.txt")" ] ||
    { diff "$work/rows.txt" "$work/records.txt" >&2 || true; fail "the form did not save the four rows"; }
}
# The data's digit runs found in the files given, one "file:run" line each.
leaks_in() {
  [ "$#" -gt 0 ] || return 0
  grep -aoHF -f <(echo "$digit_runs") -- "$@" 2>/dev/null | sort -u || true
}
# The data's numbers whole, with and without their hyphens: what a shared
# temporary folder, where other programs' files hold digits of every kind, is
# searched for.
whole_numbers=$(cut -d'|' -f2,3 "$work/rows.txt" | tr '|' '\n'; cut -d'|' -f2,3 "$work/rows.txt" | tr '|' '\n' | tr -d -)
numbers_in() {
  [ "$#" -gt 0 ] || return 0
  grep -aoHF -f <(echo "$whole_numbers") -- "$@" 2>/dev/null | sort -u || true
}

# --- masked by default ------------------------------------------------------------------
# A backup an older version wrote, with a number in the clear: masked at the start.
mkdir -p "$data/logs"
printf "[2026-11-02 09:15:04] [INFO] B1: 붙여넣기 '%s'\n" "$(sed -n 1p "$work/rows.txt" | cut -d'|' -f2)" >"$data/logs/app.log.2"
run_profile
grep -qF "이전 로그에 남아 있던 셀 값 1개를 가렸습니다." "$log" || fail "the older log was not masked"
grep -qF "B1: 붙여넣기 '*********** (13자)'" "$log" || fail "the log has no masked paste line"
grep -qF "A2: 붙여넣기 '이** (3자)'" "$log" || fail "the log does not name the pasted value by its first letter"
mapfile -t log_files < <(find "$data/logs" -type f)
[ "${#log_files[@]}" -ge 1 ] || fail "no log file"
found=$(leaks_in "${log_files[@]}" "$work/run.out")
[ -z "$found" ] || fail "digits of the data were written: $found"
for name in "${names[@]}"; do
  ! grep -qF -- "$name" "${log_files[@]}" || fail "the name $name is in the log"
done
# Temporary folders: the program's own (TMPDIR) and the system's shared ones.
mapfile -t own_temp < <(find "$work/tmp" -type f 2>/dev/null)
found=$(leaks_in "${own_temp[@]}")
[ -z "$found" ] || fail "digits of the data in the program's temporary folder: $found"
mapfile -t shared_temp < <(find /tmp /var/tmp -xdev -path "$work" -prune -o -type f -newer "$started" \
  -size -8M -readable -print 2>/dev/null)
found=$(numbers_in "${shared_temp[@]}")
[ -z "$found" ] || fail "numbers of the data in a temporary file: $found"
# The recovery file and the journal: the user's only, and removed at the close.
grep -q '^run.journal ' "$work/modes.txt" || fail "no run journal was seen during the run"
! grep -qv ' 600$' "$work/modes.txt" || fail "recovery files open to others: $(sort -u "$work/modes.txt" | tr '\n' ' ')"
[ -z "$(find "$data/recovery" -mindepth 1 -name 'session-*' -type d 2>/dev/null)" ] ||
  fail "the recovery folder was left after a normal close: $(ls -R "$data/recovery")"
[ "$(stat -c %a "$log")" = 600 ] || fail "the log file has mode $(stat -c %a "$log")"
echo "masked: no digit run of the data in ${#log_files[@]} log file(s), the console or $((${#own_temp[@]} + ${#shared_temp[@]})) temporary file(s)"

# --- in full when the settings say so ------------------------------------------------------
printf '{"log_values_in_full": true}\n' >"$data/settings.json"
run_profile
found=$(leaks_in "$log")
[ "$(echo "$found" | cut -d: -f2- | sort -u | grep -c .)" -eq "$(echo "$digit_runs" | wc -l)" ] ||
  fail "with values in full the log holds only: $found"
grep -qF "C1: 붙여넣기 '$(sed -n 1p "$work/rows.txt" | cut -d'|' -f3)'" "$log" || fail "no full paste line"
echo "in full: every number of the data is in the log"

# --- a damaged settings file: said in the log at start-up -------------------------------------
printf '{"log_values_in_full": tr' >"$data/settings.json"
lines_before=$(log_lines)
set +e
timeout 60 "$zendri" --run "없는 프로필" >"$work/run.out" 2>&1
set -e
tail -n +"$((lines_before + 1))" "$log" | grep -qF "설정 파일이 손상되어 기본 설정을 씁니다." ||
  fail "no message for the damaged settings file"
echo "PASS"
