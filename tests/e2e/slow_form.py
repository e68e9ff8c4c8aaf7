#!/usr/bin/env python3
"""A slow data-entry form for the end-to-end tests and benchmarks: two fields and a
save button, and after each save a busy phase of a random 0.3-2 s.

Saving (the button, or Enter in a field) appends "name|phone" to RECORDS and puts
a busy panel ("저장 중...") over the whole form; input meanwhile goes nowhere, as
in a form that is still saving. Then the panel goes, the fields are empty and the
caret is back in the first one. BUSY gets one line per save with the busy time in
seconds. Once on screen the form writes the screen positions of its fields and its
button to POSITIONS as shell assignments (FIELD1_X=...).

Usage: slow_form.py RECORDS POSITIONS X Y [SEED] [BUSY]
       slow_form.py --pose STATE X Y   (a still form for pictures: ready, caret,
       focus, dialog, empty, busy, hover)
"""
import os
import random
import sys
import tkinter as tk

pose = None
if sys.argv[1] == "--pose":
    pose, x, y = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    records = positions = busy_log = None
else:
    records, positions, x, y = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    busy_log = sys.argv[6] if len(sys.argv) > 6 else None
    random.seed(seed)

root = tk.Tk()
root.title("SlowForm")
root.geometry(f"220x190+{x}+{y}")
tk.Label(root, text="이름").place(x=10, y=16)
tk.Label(root, text="전화").place(x=10, y=61)
fields = []
for i in range(2):
    entry = tk.Entry(root)
    entry.place(x=50, y=10 + 45 * i, width=160, height=32)
    fields.append(entry)
busy_panel = tk.Label(root, text="저장 중...", bg="#5a6f8c", fg="white")
busy = False


def ready():
    global busy
    busy_panel.place_forget()
    for f in fields:
        f.configure(state="normal")
        f.delete(0, tk.END)
    fields[0].focus_set()
    busy = False


def save(_event=None):
    global busy
    if busy:
        return "break"
    with open(records, "a", encoding="utf-8") as out:
        out.write("|".join(f.get() for f in fields) + "\n")
    busy = True
    for f in fields:
        f.configure(state="disabled")
    busy_panel.place(x=0, y=0, relwidth=1, relheight=1)
    busy_panel.lift()
    root.focus_set()
    # SLOW_FORM_BUSY: a fixed busy time instead (0 for a form that is never busy).
    fixed = os.environ.get("SLOW_FORM_BUSY")
    seconds = float(fixed) if fixed else random.uniform(0.3, 2.0)
    # SLOW_FORM_HOLD: while this file exists the form stays busy.
    hold = os.environ.get("SLOW_FORM_HOLD")
    if busy_log:
        with open(busy_log, "a") as out:
            out.write(f"{seconds:.3f}\n")
    def end_busy():
        if hold and os.path.exists(hold):
            root.after(50, end_busy)
        else:
            ready()

    root.after(int(seconds * 1000), end_busy)
    return "break"


button = tk.Button(root, text="저장", command=save)
button.place(x=50, y=110, width=160, height=40)
for f in fields:
    f.bind("<Return>", save)
fields[0].focus_set()


def report():
    root.update_idletasks()
    centre = lambda w: (w.winfo_rootx() + w.winfo_width() // 2, w.winfo_rooty() + w.winfo_height() // 2)
    lines = []
    for i, f in enumerate(fields, 1):
        cx, cy = centre(f)
        lines.append(f"FIELD{i}_X={cx}\nFIELD{i}_Y={cy}")
    bx, by = centre(button)
    lines.append(f"SAVE_X={bx}\nSAVE_Y={by}")
    with open(positions + ".part", "w") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(positions + ".part", positions)


if pose is None:
    root.after(300, report)
else:
    # Still poses of a half-filled form (the caret, when shown, then stands in the
    # middle of the first field); the caret never blinks.
    fields[0].insert(0, "고객12 010")
    for f in fields:
        f.configure(insertofftime=0)
    if pose == "ready":
        root.focus_set()
    elif pose == "caret":
        fields[0].focus_force()
    elif pose == "focus":  # the caret's off phase
        fields[0].configure(insertbackground="white")
        fields[0].focus_force()
    elif pose == "dialog":
        dialog = tk.Toplevel(root)
        dialog.overrideredirect(True)
        dialog.geometry(f"200x90+{x + 30}+{y + 5}")
        tk.Label(dialog, text="저장하시겠습니까?").pack(pady=10)
        tk.Button(dialog, text="확인").pack()
        root.after(300, dialog.lift)
    elif pose == "empty":
        for w in root.place_slaves():
            w.place_forget()
    elif pose == "busy":
        for f in fields:
            f.configure(state="disabled")
    elif pose == "hover":
        button.configure(state="active")
root.mainloop()
