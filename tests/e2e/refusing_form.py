#!/usr/bin/env python3
"""A data-entry form that refuses some records, for the end-to-end tests: three
fields (이름, 전화, 메모) and a save button.

Saving a valid record appends "name|phone|memo" to RECORDS, empties the fields
and puts the caret back into the first one. The form refuses, keeping what the
fields hold:
  - a name it has saved before: a modal box "이미 등록된 이름입니다" opens over
    the form (like a Windows message box: the form takes no input until the box
    is closed with its 확인 button or Enter; its message can be selected and
    copied, not changed);
  - a phone number that is not 010-NNNN-NNNN: a red line under the phone field.
Each refusal is noted in REFUSALS ("duplicate 고객1", "phone 010-16").

Once on screen the form writes where a user clicks into each field to type (40
px in from its left edge, where a short text shows) and the centre of its button
to POSITIONS as shell assignments (FIELD1_X=...); when the box opens, the centre
of its 확인 button goes to POSITIONS.box (BOX_OK_X=...). Every key and mouse
button the box receives, and every paste into it, is noted in REFUSALS.box-input.

SIGUSR1 empties the fields and takes the red line away without saving, as a user
who clears a refused record does.

Usage: refusing_form.py RECORDS POSITIONS REFUSALS X Y
"""
import os
import re
import signal
import sys
import tkinter as tk

records, positions, refusals, x, y = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])

root = tk.Tk()
root.title("RefusingForm")
root.geometry(f"260x240+{x}+{y}")
fields = []
for i, name in enumerate(("이름", "전화", "메모")):
    tk.Label(root, text=name).place(x=10, y=16 + 50 * i)
    entry = tk.Entry(root)
    entry.place(x=60, y=10 + 50 * i, width=180, height=32)
    fields.append(entry)
red_line = tk.Frame(root, bg="#d93025", height=3)
seen = set()
box = [None]


def note(path, what):
    with open(path, "a", encoding="utf-8") as out:
        out.write(what + "\n")


def write_positions(path, lines):
    with open(path + ".part", "w") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(path + ".part", path)


def centre(w):
    return w.winfo_rootx() + w.winfo_width() // 2, w.winfo_rooty() + w.winfo_height() // 2


def clear():
    for f in fields:
        f.delete(0, tk.END)
    red_line.place_forget()
    fields[0].focus_set()


def close_box(_event=None):
    if box[0] is not None:
        box[0].grab_release()
        box[0].destroy()
        box[0] = None
        fields[0].focus_set()


def open_box():
    top = tk.Toplevel(root)
    top.title("RefusingFormBox")
    top.transient(root)
    top.geometry(f"220x110+{x + 20}+{y + 40}")
    message = tk.Entry(top, relief="flat", justify="center")
    message.insert(0, "이미 등록된 이름입니다")
    message.configure(state="readonly")
    message.place(x=10, y=15, width=200, height=28)
    ok = tk.Button(top, text="확인", command=close_box)
    ok.place(x=70, y=60, width=80, height=34)
    top.bind("<Return>", close_box)
    inputs = refusals + ".box-input"
    top.bind("<Key>", lambda e: note(inputs, "key " + e.keysym), add="+")
    top.bind("<Button>", lambda e: note(inputs, f"button {e.num}"), add="+")
    message.bind("<<Paste>>", lambda e: note(inputs, "paste"), add="+")
    box[0] = top
    top.update_idletasks()
    top.wait_visibility()
    top.grab_set()
    message.focus_set()
    bx, by = centre(ok)
    write_positions(positions + ".box", [f"BOX_OK_X={bx}", f"BOX_OK_Y={by}"])


def save():
    name, phone, memo = (f.get() for f in fields)
    if name in seen:
        note(refusals, "duplicate " + name)
        open_box()
        return
    if not re.fullmatch(r"010-\d{4}-\d{4}", phone):
        note(refusals, "phone " + phone)
        red_line.place(x=60, y=10 + 50 + 34, width=180)
        return
    seen.add(name)
    note(records, "|".join((name, phone, memo)))
    clear()


button = tk.Button(root, text="저장", command=save)
button.place(x=60, y=170, width=180, height=44)
fields[0].focus_set()


def report():
    root.update_idletasks()
    lines = []
    for i, f in enumerate(fields, 1):
        _, cy = centre(f)
        lines += [f"FIELD{i}_X={f.winfo_rootx() + 40}", f"FIELD{i}_Y={cy}"]
    bx, by = centre(button)
    lines += [f"SAVE_X={bx}", f"SAVE_Y={by}"]
    write_positions(positions, lines)


clear_asked = []
signal.signal(signal.SIGUSR1, lambda *_: clear_asked.append(1))


def clear_when_asked():
    if clear_asked:
        clear_asked.clear()
        clear()
    root.after(50, clear_when_asked)


root.after(500, report)
root.after(50, clear_when_asked)
root.mainloop()
