#!/usr/bin/env bash
# Zendri killed (SIGKILL) in the middle of a run into a form that saves each
# record, then started again: the offer brings back the sheet and the marks, and
# "이어서 실행" goes on where the run was. In the end the form holds every record
# exactly once, except at most the one row Zendri names "확인 필요".
# Usage: test_kill_run_form.sh /path/to/zendri   (needs DISPLAY, xdotool, xclip,
# python3 with tkinter, openbox)
set -euo pipefail
zendri="$1"
rows=${ZENDRI_FORM_ROWS:-12}
shots=${ZENDRI_E2E_SHOTS:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tools xdotool xclip python3 openbox xwininfo
own_folders
fail() { echo "FAIL: $*" >&2; [ -n "$shots" ] && [ -f "$log" ] && { mkdir -p "$shots"; cp "$log" "$shots/app.log"; }; [ -f "$log" ] && tail -n 40 "$log" >&2; [ -f "$work/records.txt" ] && cat "$work/records.txt" >&2; exit 1; }
start_wm
start_form record_form.py RecordForm "$work/records.txt" 1410 560

# The profile: A, C and E paste the row's cells where the focus is, B and D press
# Tab, F clicks the form's save button.
python3 - "$data/event_profiles.json" "$rows" "$SAVE_X" "$SAVE_Y" <<'PY'
import sys
import profile_store
path, rows, sx, sy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cols = 6
paste, tab = "(셀)복사/붙여넣기", "Tab"
sheet = {str(r + 1): {"1": f"고객{r}", "2": "-", "3": f"010-{r:04d}", "4": "-", "5": f"메모 {r}", "6": "-"}
         for r in range(1, rows + 1)}
record = {
    "max_rows": rows + 1, "max_cols": cols,
    "coordinates": {str(c): "" for c in range(1, cols)} | {"6": f"{sx},{sy}"},
    "events": {"1": paste, "2": tab, "3": paste, "4": tab, "5": paste, "6": "클릭"},
    "delays": {"1": 0.1, "2": 0.1, "3": 0.1, "4": 0.1, "5": 0.1, "6": 0.4},
    "modes": {str(c): "input" for c in range(1, cols)} | {"6": "coord"},
    "sheet_data": sheet,
    "start_coordinate": "", "start_event": "",
}
profile_store.write(path, "폼", record | profile_store.window_look(rows, cols))
PY
store_before=$(md5sum "$data/event_profiles.json")

# --- the first run, cut off ------------------------------------------------------
start_zendri
load_profile 0
click_screen "$FIELD1_X" "$FIELD1_Y"
press_start
kill_after=$((3 + RANDOM % 4))
for _ in $(seq 1 600); do
  [ -f "$work/records.txt" ] && [ "$(wc -l <"$work/records.txt")" -ge "$kill_after" ] && break
  sleep 0.05
done
sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
kill -9 "$zpid"
wait "$zpid" 2>/dev/null || true
saved_at_kill=$(wc -l <"$work/records.txt")
# A process killed between pressing and releasing a key (Ctrl of a paste) leaves
# it down in the X server; the user's next touch of the key lets it go.
xdotool keyup ctrl shift alt 2>/dev/null || true
echo "killed after $saved_at_kill saved records"

# --- the start after it: the offer -----------------------------------------------
lines_before=$(log_lines)
start_zendri
box=$(wait_window "이전 작업 복구" 15) || { shot no-offer; fail "no offer after the kill"; }
shot offer
answer_box "$box"  # "복구"
wait_log_text_after "$lines_before" "이전 작업 복구: " 10 || fail "the work was not restored"
restored=$(tail -n +"$((lines_before + 1))" "$log" | grep -F "이전 작업 복구: " | tail -n 1)
echo "$restored"
check=$(sed -n 's/.*확인 필요: \([0-9]*\)행.*/\1/p' <<<"$restored")
shot restored
# The user looks at the form once (its caret stays where it was), then goes on.
xdotool windowactivate --sync "$form"; sleep 0.3
xdotool windowactivate --sync "$win"; sleep 0.3
click_control resume_button || fail "no 이어서 실행 button"
box=$(wait_window "확인" 10) || fail "이어서 실행 asked no question"
answer_box "$box"
# The resumed run ends, or it pauses on a paste the form did not take (where the
# form's caret was left by the crash is not known): then the user stops it, and
# nothing may have been entered twice or half.
partial=0
deadline=$((SECONDS + 120))
while :; do
  if box=$(wait_window "완료" 1); then shot finished; answer_box "$box"; break; fi
  if [ "$(count_log_after "$lines_before" "붙여넣기가 대상에 전달되지 않았습니다")" -gt 0 ]; then
    shot paused-unread
    sleep 0.5
    xdotool keydown Escape; sleep 0.05; xdotool keyup Escape
    box=$(wait_window "중단됨" 10) || fail "no 중단됨 box after ESC"
    answer_box "$box"
    partial=1
    echo "the resumed run paused on an unread paste and was stopped"
    break
  fi
  [ $SECONDS -lt $deadline ] || { shot unfinished; fail "the resumed run did not finish"; }
done

# --- what the form saved ----------------------------------------------------------
python3 - "$work/records.txt" "$rows" "${check:-0}" "$partial" <<'PY' || fail "the form's records are wrong"
import sys
path, rows, check, partial = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1"
lines = open(path, encoding="utf-8").read().splitlines()
bad = []
for r in range(1, rows + 1):
    n = lines.count(f"고객{r}|010-{r:04d}|메모 {r}")
    if r != check and n != 1 and not (partial and r > check and n == 0):
        bad.append(f"record {r} saved {n} times")
# The row to check is the one whose last action may or may not have arrived: sent
# again, it may leave a field twice, or a record of none of its fields (the save
# click sent again to an emptied form). Its fields hold only its own values.
own = [f"고객{check}", f"010-{check:04d}", f"메모 {check}"]
def own_field(index, field):
    value = own[index] if index < len(own) else None
    return value is not None and field == value * (len(field) // len(value)) if field else True
for line in lines:
    exact = any(line == f"고객{r}|010-{r:04d}|메모 {r}" for r in range(1, rows + 1))
    fields = line.split("|")
    if not exact and not (check and len(fields) == 3 and all(own_field(i, f) for i, f in enumerate(fields))):
        bad.append("unexpected record: " + line)
if bad:
    print("\n".join(bad), file=sys.stderr)
    sys.exit(1)
print(f"every record once" + (f", row {check} to check: {sum(1 for l in lines if f'고객{check}' in l)} line(s)" if check else ""))
PY
[ "$(md5sum "$data/event_profiles.json")" = "$store_before" ] || fail "the profile store changed"
echo "PASS"
