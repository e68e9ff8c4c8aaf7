#!/usr/bin/env python3
"""A web form for the end-to-end tests, served on 127.0.0.1: the fields 이름 and
전화; Enter in 전화 saves the two as one line "name|phone" to RECORDS (through a
request to this server), empties both and puts the focus back into 이름, as web
forms that save one record at a time do. A magenta 12 x 12 square at the page's
top-left corner lets the test find the page on the screen; 이름 spans page x
40-240, y 40-70. Writes the page's address to URL once it serves.

Usage: web_form.py RECORDS URL
"""
import http.server
import os
import sys
import threading

records, url_file = sys.argv[1], sys.argv[2]

PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>WebForm</title>
<style>
body { margin: 0; font: 16px sans-serif; background: #fff; }
#mark { position: absolute; left: 0; top: 0; width: 12px; height: 12px; background: #ff00ff; }
input { position: absolute; left: 40px; width: 200px; height: 30px; box-sizing: border-box; font-size: 16px; }
#name { top: 40px; } #phone { top: 90px; }
</style></head><body>
<div id="mark"></div>
<input id="name" autocomplete="off"><input id="phone" autocomplete="off">
<script>
const name = document.getElementById("name"), phone = document.getElementById("phone");
phone.addEventListener("keydown", async (e) => {
  if (e.key !== "Enter") return;
  e.preventDefault();
  const line = name.value + "|" + phone.value;
  await fetch("/save", { method: "POST", body: line });
  name.value = ""; phone.value = "";
  name.focus();
});
name.focus();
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
        line = self.rfile.read(length).decode("utf-8")
        with open(records, "a", encoding="utf-8") as out:
            out.write(line + "\n")
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(url_file + ".part", "w") as out:
    out.write(f"http://127.0.0.1:{server.server_address[1]}/\n")
os.replace(url_file + ".part", url_file)
server.serve_forever()
