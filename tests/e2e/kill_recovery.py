#!/usr/bin/env python3
"""Kills Zendri (SIGKILL) at random moments while cells are pasted and checks that
every restart offers the work back whole: the sheet as it was after the last
paste sent, or after one of the two before it (a paste the program had not
received yet, or one it had not written yet).

Usage: kill_recovery.py ZENDRI DATA_FOLDER KILLS [SHOTS_FOLDER]
(needs DISPLAY, xdotool, xclip; the environment names the data folder, and in
ZENDRI_CONTROL_MAP the file where Zendri tells where its controls are)
"""
import glob
import os
import random
import signal
import struct
import subprocess
import sys
import time
import zlib
import json

zendri, data, kills = sys.argv[1], sys.argv[2], int(sys.argv[3])
shots = sys.argv[4] if len(sys.argv) > 4 else ""
recovery = os.path.join(data, "recovery")
rng = random.Random(int(os.environ.get("ZENDRI_KILL_SEED", "35")))
controls = os.environ["ZENDRI_CONTROL_MAP"]


proc = None
clipboard = None  # the xclip serving the clipboard now (in the foreground, ours to end)


def set_clipboard(text):
    global clipboard
    end_clipboard()
    clipboard = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    clipboard.stdin.write(text.encode())
    clipboard.stdin.close()
    time.sleep(0.05)


def end_clipboard():
    global clipboard
    if clipboard is not None and clipboard.poll() is None:
        clipboard.kill()
        clipboard.wait()
    clipboard = None


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    if proc is not None and proc.poll() is None:
        proc.kill()
        proc.wait()
    end_clipboard()
    sys.exit(1)


def xdo(*args, check=False):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, check=check).stdout.strip()


def window(name, bound):
    deadline = time.time() + bound
    while time.time() < deadline:
        ids = xdo("search", "--onlyvisible", "--name", "^%s$" % name).split()
        if ids:
            return ids[0]
        time.sleep(0.05)
    return None


def control_map(origin, bound):
    """Zendri's controls as {name: (x, y, width, height)}, once the map it writes
    has its window where `origin` is; None when it has not within `bound` seconds."""
    deadline = time.time() + bound
    while time.time() < deadline:
        try:
            lines = open(controls, encoding="utf-8").read().splitlines()
        except OSError:
            lines = []
        places = {}
        for line in lines:
            parts = line.split()
            if len(parts) == 5:
                places[parts[0]] = tuple(int(v) for v in parts[1:])
        if places.get("window", (None, None))[:2] == origin:
            return places
        time.sleep(0.05)
    return None


def sessions():
    return set(p for p in glob.glob(os.path.join(recovery, "session-*")) if os.path.isdir(p))


def read_work(path):
    """The cells of a recovery file, or None when it is not whole."""
    try:
        raw = open(path, "rb").read()
    except OSError:
        return None
    head, _, body = raw.partition(b"\n")
    parts = head.split()
    if len(parts) != 4 or parts[0] != b"ZENDRI-RECOVERY":
        return None
    if int(parts[2]) != len(body) or int(parts[3], 16) != zlib.crc32(body):
        return None
    record = json.loads(body.decode("utf-8"))["record"]
    cells = {}
    for r, row in record.get("sheet_data", {}).items():
        for c, text in row.items():
            cells[(int(r), int(c))] = text
    return cells


def shot(name):
    if shots:
        os.makedirs(shots, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(shots, name + ".png")], capture_output=True)


state = {}          # what the sheet holds after the last paste the program surely had
history = [dict(state)]  # the sheet after each paste sent since the last restart
offers = restored_ok = 0
for kill in range(kills):
    before = sessions()
    left_whole = [read_work(os.path.join(s, "work.zrec")) for s in before]
    if os.path.exists(controls):
        os.remove(controls)
    proc = subprocess.Popen([zendri], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    main = window("Zendri", 30)
    if main is None:
        fail("no window at start %d" % kill)
    expect_offer = any(c for c in left_whole if c)
    if expect_offer:
        box = window("이전 작업 복구", 15)
        if box is None:
            shot("no-offer-%d" % kill)
            fail("start %d: no offer although work was left" % kill)
        offers += 1
        if offers <= 2:
            shot("offer-%d" % kill)
        xdo("windowactivate", "--sync", box)
        time.sleep(0.15)
        xdo("key", "Return")
    # This start's own folder and what it holds once the restored work is written.
    deadline = time.time() + 15
    own = None
    while time.time() < deadline and own is None:
        new = sessions() - before
        own = next(iter(new), None)
        time.sleep(0.05)
    if own is None:
        fail("start %d: no folder of its own" % kill)
    if expect_offer:
        got = None
        while time.time() < deadline:
            got = read_work(os.path.join(own, "work.zrec"))
            if got is not None:
                break
            time.sleep(0.05)
        if got is None:
            fail("start %d: the restored work was not written" % kill)
        if got not in history[-3:]:
            shot("wrong-%d" % kill)
            fail("start %d: the sheet offered back is not one of the last states:\n%r\nlast sent: %r"
                 % (kill, got, history[-1]))
        restored_ok += 1
        state = got
    else:
        state = {}
    history = [dict(state)]
    # Pastes at random moments, then the kill. The window first goes to a known
    # place and stays there (the window manager may still be placing it).
    xdo("windowmove", main, "0", "0")
    place, steady = None, 0
    deadline = time.time() + 10
    while steady < 3 and time.time() < deadline:
        time.sleep(0.1)
        geometry = subprocess.run(["xwininfo", "-id", main], capture_output=True, text=True).stdout
        ox = int([l for l in geometry.splitlines() if "Absolute upper-left X" in l][0].split()[-1])
        oy = int([l for l in geometry.splitlines() if "Absolute upper-left Y" in l][0].split()[-1])
        steady = steady + 1 if (ox, oy) == place else 0
        place = (ox, oy)
    places = control_map(place, 10)
    if places is None:
        fail("start %d: the control map never showed the window at %d,%d" % (kill, ox, oy))
    last_cell = None
    for edit in range(rng.randint(1, 4)):
        # Never the cell clicked just before: a second click there opens its editor.
        row, col = rng.randint(1, 10), rng.randint(0, 3)
        while (row, col) == last_cell:
            row, col = rng.randint(1, 10), rng.randint(0, 3)
        last_cell = (row, col)
        text = "값%d-%d" % (kill, edit)
        set_clipboard(text)
        x, y, width, height = places["cell_%s%d" % ("ABCD"[col], row)]
        xdo("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        time.sleep(0.05)
        xdo("key", "ctrl+v")
        new_state = dict(history[-1])
        new_state[(row + 1, col + 1)] = text
        history.append(new_state)
        time.sleep(rng.uniform(0.0, 0.35))
    time.sleep(rng.uniform(0.0, 0.2))
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    # The clipboard's owner is gone with it; nothing else to tidy.

end_clipboard()
sys.stdout.flush()
print("kills: %d, offers: %d, restored whole and recent: %d" % (kills, offers, restored_ok))
