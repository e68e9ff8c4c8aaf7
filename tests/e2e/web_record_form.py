#!/usr/bin/env python3
"""A web data-entry form for the end-to-end tests and benchmarks, served on
127.0.0.1: three fields and a save button, as tests/e2e/record_form.py has them.
Saving takes the three fields as one line "name|phone|memo", empties them and puts
the focus back into the first one at once, then sends the line to this server,
which appends it to RECORDS; the page sends its lines one after the other, so
RECORDS keeps their order.

The page tells the server where it lies on the screen from the first pointer
movement over it (a mouse event's screen position less its page position); the
server then writes the screen positions of the fields and the button to
POSITIONS as shell assignments (FIELD1_X=...), as record_form.py does. Move the
pointer over the browser window once the page shows. Writes the page's address
to URL once it serves.

Usage: web_record_form.py RECORDS URL POSITIONS
"""
import http.server
import json
import os
import sys

records, url_file, positions = sys.argv[1], sys.argv[2], sys.argv[3]

# Field and button boxes in page pixels: left, top, width, height.
BOXES = {"FIELD1": (10, 10, 160, 30), "FIELD2": (10, 50, 160, 30), "FIELD3": (10, 90, 160, 30),
         "SAVE": (10, 130, 160, 36)}


def style(box):
    return f"left:{box[0]}px;top:{box[1]}px;width:{box[2]}px;height:{box[3]}px"


PAGE = f"""<!doctype html><html><head><meta charset="utf-8"><title>WebRecordForm</title>
<style>
body {{ margin: 0; font: 16px sans-serif; background: #fff; }}
input, button {{ position: absolute; box-sizing: border-box; font-size: 16px; }}
</style></head><body>
<input id="f1" autocomplete="off" style="{style(BOXES['FIELD1'])}">
<input id="f2" autocomplete="off" style="{style(BOXES['FIELD2'])}">
<input id="f3" autocomplete="off" style="{style(BOXES['FIELD3'])}">
<button id="save" style="{style(BOXES['SAVE'])}">save</button>
<script>
const fields = [1, 2, 3].map((i) => document.getElementById("f" + i));
let sending = Promise.resolve();
document.getElementById("save").addEventListener("click", () => {{
  const line = fields.map((f) => f.value).join("|");
  fields.forEach((f) => (f.value = ""));
  fields[0].focus();
  sending = sending.then(() => fetch("/save", {{ method: "POST", body: line }}));
}});
let told = false;
document.addEventListener("mousemove", (e) => {{
  if (told) return;
  told = true;
  fetch("/where", {{ method: "POST", body: JSON.stringify({{ x: e.screenX - e.clientX, y: e.screenY - e.clientY,
    scale: window.devicePixelRatio }}) }});
}});
fields[0].focus();
</script></body></html>"""


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = PAGE.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        text = self.rfile.read(length).decode("utf-8")
        if self.path == "/save":
            with open(records, "a", encoding="utf-8") as out:
                out.write(text + "\n")
        elif self.path == "/where":
            where = json.loads(text)
            scale = float(where.get("scale") or 1)
            lines = []
            for name, (left, top, width, height) in BOXES.items():
                lines.append(f"{name}_X={int(where['x'] * scale + (left + width / 2) * scale)}")
                lines.append(f"{name}_Y={int(where['y'] * scale + (top + height / 2) * scale)}")
            with open(positions + ".part", "w") as out:
                out.write("\n".join(lines) + "\n")
            os.replace(positions + ".part", positions)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(url_file + ".part", "w") as out:
    out.write(f"http://127.0.0.1:{server.server_address[1]}/\n")
os.replace(url_file + ".part", url_file)
server.serve_forever()
