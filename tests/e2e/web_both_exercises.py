#!/usr/bin/env python3
"""The browser build solves both exercises from the input script, in headless Chromium, and
its pictures equal the headless run's golden ones pixel for pixel; the configuration stays
over a reload; a key, the pointer and a Russian letter sent by the page reach the program.

Usage: web_both_exercises.py WEB_BUILD_DIR E2E_SOURCE_DIR [CHROMIUM]
A small server on 127.0.0.1 serves the page and the script and takes the pictures and the
console output the page sends back when the program ends. Exit 77: no browser (skipped)."""
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import zlib

# The program's page in a frame; once the program shows its screen, the run's page events
# (the "events" parameter: [ms after that, what]) go to the frame as the browser sends them:
# a key press {"code", "key"} to its window, a pointer move {"move": [x, y]} (a pixel of the
# picture) to its canvas.
EVENTS_PAGE = b"""<!DOCTYPE html><html><body>
<iframe id="f" style="width:800px;height:600px" src="about:blank"></iframe>
<script>
const f = document.getElementById("f");
f.src = "index.html" + location.search;
const events = JSON.parse(new URLSearchParams(location.search).get("events"));
const started = setInterval(() => {
  const c = f.contentDocument && f.contentDocument.getElementById("screen-canvas");
  if (!c || !c.style.width) return;
  clearInterval(started);
  const w = f.contentWindow;
  for (const [ms, e] of events)
    setTimeout(() => {
      if (e.move) {
        const r = c.getBoundingClientRect();
        c.dispatchEvent(new w.MouseEvent("mousemove", { bubbles: true,
          clientX: r.left + (e.move[0] + 0.5) * r.width / c.width,
          clientY: r.top + (e.move[1] + 0.5) * r.height / c.height }));
        return;
      }
      for (const type of ["keydown", "keyup"])
        w.dispatchEvent(new w.KeyboardEvent(type, { code: e.code, key: e.key, bubbles: true }));
    }, ms);
}, 50);
</script></body></html>"""

# Each run: its name, switches, browser profile (a profile used again is the page reloaded:
# the configuration saved before must be there from the start), script with lines put
# idle for the page's own events, those events, and pictures against golden ones.
# The idles last 6 s of real time; each event comes 2.5 s into its idle.
BOTH = "both_exercises.script"
TABLE_STAYS = "scenarios/table_stays.txt"
RUNS = [
    ("640x350", "", "first", BOTH, [], [], [("table.png", "table-640x350.png")]),
    ("640x480", "/VGA /HI", "second", BOTH, [], [], [("table.png", "table-640x480.png")]),
    ("640x350, reloaded", "", "first", BOTH, [], [], [("table.png", "table-640x350.png")]),
    ("640x350, Space from the page", "", "third", BOTH, ["key Space"],
     [[2500, {"code": "Space", "key": " "}]], [("table.png", "table-640x350.png")]),
    # The pointer moved on the page to the picture's (320, 80); the prompt answered with a
    # Russian letter of the page's layout.
    ("table stays, pointer and Russian letter from the page", "", "fourth", TABLE_STAYS,
     ["mouse 320 80", "type Н"],
     [[2500, {"move": [320, 80]}], [8500, {"code": "KeyY", "key": "Н"}]],
     [("before.png", "table_stays-before.png"), ("redrawall.png", "table_stays-before.png")]),
]
CONSOLE_LINES = ["Программа завершена нормально. Код завершения : 0."]
TIMEOUT_S = 240


def read_png(data):
    """(width, height, [(r, g, b), ...]) of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color not in (2, 6) or interlace:
                raise ValueError("unexpected PNG format %d/%d/%d" % (depth, color, interlace))
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    prev = bytearray(stride)
    pixels = []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        pixels.extend(tuple(line[x * channels:x * channels + 3]) for x in range(width))
        prev = line
    return width, height, pixels


class Results:
    def __init__(self):
        self.files = {}
        self.done = threading.Event()


def make_handler(web_dir, extra, current):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            name = urllib.parse.urlparse(self.path).path.lstrip("/") or "index.html"
            file = os.path.join(web_dir, name)
            if name in extra:
                body = extra[name]
            elif "/" not in name and os.path.isfile(file):
                with open(file, "rb") as f:
                    body = f.read()
            else:
                self.send_error(404)
                return
            types = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
                     ".wasm": "application/wasm"}
            self.send_response(200)
            self.send_header("Content-Type", types.get(os.path.splitext(name)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            url = urllib.parse.urlparse(self.path)
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            name = urllib.parse.unquote(url.path.rsplit("/", 1)[-1])
            results = current[0]
            results.files[name] = body
            if name == "exit":
                results.files["exit-code"] = urllib.parse.parse_qs(url.query).get("code", ["?"])[0]
                results.done.set()
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()

    return Handler


def main():
    web_dir, src = sys.argv[1], sys.argv[2]
    chromium = sys.argv[3] if len(sys.argv) > 3 else shutil.which("chromium")
    if not chromium or not os.path.exists(chromium):
        print("SKIP: no Chromium to run the browser build in")
        return 77
    fail = False
    profiles = {}
    # One server for all runs: the browser keeps storage per origin, port included.
    current = [None]
    extra = {"events.html": EVENTS_PAGE}
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(web_dir, extra, current))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    for number, (name, args, profile_name, script_name, idled, events, shots) in enumerate(RUNS):

        def bad(msg):
            nonlocal fail
            print("FAIL %s: %s" % (name, msg))
            fail = True

        reload = profile_name in profiles
        results = current[0] = Results()
        with open(os.path.join(src, script_name), "rb") as f:
            script = f.read()
        for line in idled:
            old = ("\n%s\n" % line).encode()
            if old not in script:
                bad("%s has no line '%s' any more" % (script_name, line))
            script = script.replace(old, b"\nidle 6000\n", 1)
        extra["run%d.script" % number] = script
        query = {"clock": "2026-12-22T09:05:07.43", "mouse": "present",
                 "input": "/run%d.script" % number, "shots": "/shots/", "args": args}
        page = "index.html"
        if events:
            page = "events.html"
            query["events"] = json.dumps(events)
        url = "http://127.0.0.1:%d/%s?%s" % (server.server_address[1], page,
                                             urllib.parse.urlencode(query))
        if not reload:
            profiles[profile_name] = tempfile.mkdtemp(prefix="oporplan-web-")
        profile = profiles[profile_name]
        browser = subprocess.Popen([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                    "--no-first-run", "--user-data-dir=" + profile, url],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            finished = results.done.wait(TIMEOUT_S)
        finally:
            browser.terminate()  # a browser shut down in order keeps its storage
            try:
                browser.wait(30)
            except subprocess.TimeoutExpired:
                browser.kill()
                browser.wait()
        if not finished:
            bad("the page did not report the program's end within %d s" % TIMEOUT_S)
            continue
        output = results.files.get("exit", b"").decode("utf-8", "replace")
        if results.files["exit-code"] != "0":
            bad("exit code %s; output:\n%s" % (results.files["exit-code"], output[-2000:]))
        for line in CONSOLE_LINES:
            if line not in output:
                bad("no console line '%s'" % line)
        saved = results.files.get("saved-at-start", b"").decode().split()
        if reload and "standard.ini" not in saved:
            bad("the configuration saved before the reload is gone (P:\\SAVE held %s)" % saved)
        if not reload and saved:
            bad("a new browser profile starts with saved files %s" % saved)
        if script_name == BOTH:
            if not results.files.get("summary.png"):
                bad("no summary picture")
            if "Сохраняю файл инициализации... Ok!" not in output:
                bad("the configuration was not saved")
        for shot_name, golden in shots:
            shot = results.files.get(shot_name)
            if not shot:
                bad("no picture %s" % shot_name)
                continue
            with open(os.path.join(src, "golden", golden), "rb") as f:
                want = read_png(f.read())
            got = read_png(shot)
            if got[:2] != want[:2]:
                bad("%s is %dx%d, want %dx%d" % (shot_name, got[0], got[1], want[0], want[1]))
            elif got[2] != want[2]:
                diff = sum(1 for a, b in zip(got[2], want[2]) if a != b)
                bad("%s differs from golden/%s in %d pixels" % (shot_name, golden, diff))
            else:
                print("ok %s: %s equals golden/%s" % (name, shot_name, golden))
    server.shutdown()
    for profile in profiles.values():
        shutil.rmtree(profile, ignore_errors=True)
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
