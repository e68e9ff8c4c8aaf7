# The time of every row of a run as it happens, for the end-to-end scripts that
# print per-row figures: each line the program appends to its log is stamped when
# it arrives (the log's own stamps are whole seconds). Sourced after lib.sh, with
# `log` set; `row_times_start` before the run, `row_ms_median` after it.
row_times_start() {  # file for the stamped lines
  row_times_file="$1"
  : >"$row_times_file"
  mkdir -p "$(dirname "$log")"
  touch "$log"
  python3 -u - "$log" "$row_times_file" <<'PY' &
import os, sys, time
log, out = sys.argv[1], sys.argv[2]
f = open(log, "rb")
f.seek(0, os.SEEK_END)
pending = b""
with open(out, "ab", buffering=0) as o:
    while True:
        chunk = f.read()
        if not chunk:
            time.sleep(0.002)
            continue
        pending += chunk
        *lines, pending = pending.split(b"\n")
        now = time.time_ns()
        for line in lines:
            o.write(str(now).encode() + b" " + line + b"\n")
PY
  pids+=($!)
  sleep 0.3
}
# The median time in ms from one "행 N 완료" line to the next, over the lines
# stamped since row_times_start, or nothing when fewer than two rows were done.
row_ms_median() {
  grep -a "행 [0-9]* 완료" "$row_times_file" | awk '{print $1}' |
    awk 'NR > 1 {print ($1 - prev) / 1e6} {prev = $1}' | sort -n |
    awk '{v[NR] = $1} END {if (NR == 0) exit; if (NR % 2) printf "%.1f\n", v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
