#!/usr/bin/env python3
"""A data-entry form for the end-to-end tests: three fields and a save button.

Saving appends the three fields as one line "name|phone|memo" to RECORDS, empties
the fields and puts the caret back into the first one, as forms that save one
record at a time do. Once the form is on screen it writes the screen positions of
its fields and its button to POSITIONS as shell assignments (FIELD1_X=...).

SIGUSR1 empties the fields without saving, as a user who clears a half-entered
record does.

With RECORD_FORM_EVENTS set, every key and mouse button the form receives is
noted in that file ("key Scroll_Lock", "button 1").

With RECORD_FORM_NO_PASTE_AT=N the second field takes no paste while the form
fills its N-th record (as a field that is read-only at that moment): Ctrl+V there
does nothing and the clipboard is not read.

Usage: record_form.py RECORDS POSITIONS X Y
"""
import os
import signal
import sys
import tkinter as tk

records, positions, x, y = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])

root = tk.Tk()
root.title("RecordForm")
root.geometry(f"180x230+{x}+{y}")
fields = []
for i in range(3):
    entry = tk.Entry(root, width=18)
    entry.place(x=10, y=10 + 45 * i, width=160, height=32)
    fields.append(entry)


def save():
    with open(records, "a", encoding="utf-8") as out:
        out.write("|".join(f.get() for f in fields) + "\n")
    for f in fields:
        f.delete(0, tk.END)
    fields[0].focus_set()


saved = [0]
no_paste_at = int(os.environ.get("RECORD_FORM_NO_PASTE_AT", "0"))
if no_paste_at:
    fields[1].bind("<<Paste>>", lambda e: "break" if saved[0] + 1 == no_paste_at else None)


def count_and_save():
    saved[0] += 1
    save()


button = tk.Button(root, text="save", command=count_and_save)
button.place(x=10, y=150, width=160, height=50)
fields[0].focus_set()

events = os.environ.get("RECORD_FORM_EVENTS")
if events:
    def note(what):
        with open(events, "a", encoding="utf-8") as out:
            out.write(what + "\n")
    root.bind_all("<Key>", lambda e: note("key " + e.keysym), add="+")
    root.bind_all("<Button>", lambda e: note(f"button {e.num}"), add="+")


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


clear_asked = []
signal.signal(signal.SIGUSR1, lambda *_: clear_asked.append(1))


def clear_when_asked():
    if clear_asked:
        clear_asked.clear()
        for f in fields:
            f.delete(0, tk.END)
        fields[0].focus_set()
    root.after(50, clear_when_asked)


root.after(500, report)
root.after(50, clear_when_asked)
root.mainloop()
