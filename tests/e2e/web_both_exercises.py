#!/usr/bin/env python3
"""The browser build solves both exercises from the input script, in headless Chromium, and
its pictures equal the headless run's golden ones pixel for pixel; the configuration and the
journal stay over a reload, and the page's journal download holds the run's records; a key,
the pointer and a Russian letter sent by the page reach the program; ?var= gives the
variant's problems as /VAR= does in the headless run, and a bad one the program's own
message on the page.

Usage: web_both_exercises.py WEB_BUILD_DIR E2E_SOURCE_DIR [CHROMIUM]
A small server on 127.0.0.1 serves the page and the script and takes the pictures and the
console output the page sends back when the program ends. Exit 77: no browser (skipped)."""
import csv
import http.server
import io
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
# picture) to its canvas. What a user sees of the page goes back to the server as "page":
# whether the journal was offered when the screen came up, and once the page says the
# program ended, its status, the failure shown, and the journal link's file name and text.
HARNESS_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<iframe id="f" style="width:800px;height:600px" src="about:blank"></iframe>
<script>
const f = document.getElementById("f");
f.src = "index.html" + location.search;
const query = new URLSearchParams(location.search);
const events = JSON.parse(query.get("events") || "[]");
const report = {};
const byId = id => f.contentDocument && f.contentDocument.getElementById(id);
const ended = setInterval(async () => {
  const status = byId("status");
  if (!status || !status.textContent.startsWith("Программа завершена")) return;
  clearInterval(ended);
  const link = byId("journal");
  report.status = status.textContent;
  report.failure = byId("failure").textContent;
  report.journalShown = !link.hidden;
  report.journalName = link.download;
  if (link.href) report.journal = await (await f.contentWindow.fetch(link.href)).text();
  await fetch(query.get("shots") + "page", { method: "POST", body: JSON.stringify(report) });
}, 100);
const started = setInterval(() => {
  const c = byId("screen-canvas");
  if (!c || !c.style.width) return;
  clearInterval(started);
  report.journalAtStart = !byId("journal").hidden;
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
</script></body></html>""".encode()

# Each run: its name; switches (args) and other query parameters; browser profile (a
# profile used again is the page reloaded: the configuration and the journal saved before
# must be there from the start); script with lines put idle for the page's own events,
# those events; pictures against golden ones; the summary records its journal download
# holds in the end (None: not looked at). A run of a scenario checks what the scenario's
# header asks of the exit code, standard error (here: what the page shows), the pictures
# and the journal (SAVE/journal.csv here is the page's download).
# The idles last 6 s of real time; each event comes 2.5 s into its idle.
BOTH = "both_exercises.script"
TABLE_STAYS = "scenarios/table_stays.txt"
RUNS = [
    dict(name="640x350", profile="first", script=BOTH, shots=[("table.png", "table-640x350.png")],
         summaries=1),
    dict(name="640x480", args="/VGA /HI", profile="second", script=BOTH,
         shots=[("table.png", "table-640x480.png")], summaries=1),
    dict(name="640x350, reloaded", profile="first", script=BOTH,
         shots=[("table.png", "table-640x350.png")], summaries=2),
    dict(name="640x350, Space from the page", profile="third", script=BOTH, idled=["key Space"],
         events=[[2500, {"code": "Space", "key": " "}]], shots=[("table.png", "table-640x350.png")],
         summaries=1),
    # The pointer moved on the page to the picture's (320, 80); the prompt answered with a
    # Russian letter of the page's layout.
    dict(name="table stays, pointer and Russian letter from the page", profile="fourth",
         script=TABLE_STAYS, idled=["mouse 320 80", "type Н"],
         events=[[2500, {"move": [320, 80]}], [8500, {"code": "KeyY", "key": "Н"}]],
         shots=[("before.png", "table_stays-before.png"), ("redrawall.png", "table_stays-before.png")]),
    # The headless scenario draws variant 5 from the teacher's range 5-5; ?var=5 is /VAR=5.
    dict(name="?var=5", query={"var": "5", "mouse": "none"}, profile="fifth",
         scenario="variant_range", summaries=1),
    dict(name="?var=100000", query={"var": "100000"}, profile="sixth", scenario="variant_bad",
         summaries=0),
]
CONSOLE_LINES = ["Программа завершена нормально. Код завершения : 0."]
JOURNAL_HEADER = ["Дата", "Время", "Ученик", "Станция", "Вариант", "Задача", "Метод", "Ошибок",
                  "Неверных клеток", "Неверных количеств", "Состояние", "Секунд", "Стоимость плана",
                  "Стоимость плана метода", "План метода", "Подсказок", "Логин"]
JOURNAL = "prog/SAVE/journal.csv"
TIMEOUT_S = 240


def scenario_checks(src, name):
    """What the scenario's header asks: exit code, standard error, pictures, journal lines."""
    want = {"exit": 0, "err": [], "shots": [], "journal": []}
    with open(os.path.join(src, "scenarios", name + ".txt"), encoding="utf-8") as f:
        for line in f:
            word, _, rest = line.rstrip("\n")[3:].partition(" ") if line.startswith("#> ") else ("", "", "")
            if word == "exit":
                want["exit"] = int(rest)
            elif word == "err":
                want["err"].append(rest)
            elif word == "shot":
                want["shots"].append((rest, "%s-%s" % (name, rest)))
            elif word == "grep" and rest.startswith(JOURNAL + " "):
                want["journal"].append(rest[len(JOURNAL) + 1:])
    return want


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
        self.page = threading.Event()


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
            elif name == "page":
                results.page.set()
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()

    return Handler


def check_journal(bad, text, summaries, lines):
    """The journal download: the program's CSV, the run's records in it."""
    if summaries == 0:
        if text is not None:
            bad("a journal is offered where none was written")
        return False
    if text is None:
        bad("no journal offered")
        return False
    lines_of = text.split("\r\n")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    if lines_of[-1] != "" or any("\n" in r for r in lines_of) or not rows or rows[0] != JOURNAL_HEADER:
        bad("the journal download is not the journal's CSV:\n%s" % text[:2000])
        return False
    ok = True
    got = sum(1 for r in rows[1:] if len(r) > 6 and r[6] == "ИТОГ")
    if summaries is not None and got != summaries:
        bad("the journal holds %d summary records, want %d:\n%s" % (got, summaries, text[-2000:]))
        ok = False
    for line in lines:
        if not any(line in r for r in lines_of):
            bad("the journal lacks '%s':\n%s" % (line, text[-2000:]))
            ok = False
    return ok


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
    extra = {"harness.html": HARNESS_PAGE}
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(web_dir, extra, current))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    for number, run in enumerate(RUNS):
        name = run["name"]

        def bad(msg):
            nonlocal fail
            print("FAIL %s: %s" % (name, msg))
            fail = True

        want = {"exit": 0, "err": [], "shots": run.get("shots", []), "journal": []}
        script_name = run.get("script")
        if "scenario" in run:
            want = scenario_checks(src, run["scenario"])
            script_name = "scenarios/%s.txt" % run["scenario"]
        reload = run["profile"] in profiles
        results = current[0] = Results()
        with open(os.path.join(src, script_name), "rb") as f:
            script = f.read()
        for line in run.get("idled", []):
            old = ("\n%s\n" % line).encode()
            if old not in script:
                bad("%s has no line '%s' any more" % (script_name, line))
            script = script.replace(old, b"\nidle 6000\n", 1)
        extra["run%d.script" % number] = script
        query = {"clock": "2026-12-22T09:05:07.43", "mouse": "present",
                 "input": "/run%d.script" % number, "shots": "/shots/", "args": run.get("args", ""),
                 "events": json.dumps(run.get("events", []))}
        query.update(run.get("query", {}))
        url = "http://127.0.0.1:%d/harness.html?%s" % (server.server_address[1], urllib.parse.urlencode(query))
        if not reload:
            profiles[run["profile"]] = tempfile.mkdtemp(prefix="oporplan-web-")
        profile = profiles[run["profile"]]
        browser = subprocess.Popen([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                    "--no-first-run", "--user-data-dir=" + profile, url],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            finished = results.done.wait(TIMEOUT_S) and results.page.wait(30)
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
        page = json.loads(results.files["page"])
        if results.files["exit-code"] != str(want["exit"]):
            bad("exit code %s, want %d; output:\n%s" % (results.files["exit-code"], want["exit"], output[-2000:]))
        if want["exit"] == 0:
            for line in CONSOLE_LINES:
                if line not in output:
                    bad("no console line '%s'" % line)
        elif "(код %d)" % want["exit"] not in page["status"]:
            bad("the page's status says '%s'" % page["status"])
        for line in want["err"]:
            if line not in page["failure"]:
                bad("the page does not show '%s' (it shows '%s')" % (line, page["failure"]))
        saved = results.files.get("saved-at-start", b"").decode().split()
        if reload and "standard.ini" not in saved:
            bad("the configuration saved before the reload is gone (P:\\SAVE held %s)" % saved)
        if not reload and saved:
            bad("a new browser profile starts with saved files %s" % saved)
        if "journalAtStart" in page and page["journalAtStart"] != ("journal.csv" in saved):
            bad("the journal is %s at the start with P:\\SAVE holding %s" %
                ("offered" if page["journalAtStart"] else "not offered", saved))
        if page["journalShown"] != ("journal" in page) or page["journalName"] != "journal.csv":
            bad("the journal link: shown %s, file name '%s', text %s" %
                (page["journalShown"], page["journalName"], "journal" in page))
        if run.get("summaries") is not None or want["journal"]:
            if check_journal(bad, page.get("journal"), run.get("summaries"), want["journal"]) and page.get("journal"):
                print("ok %s: the journal download holds %d records" % (name, page["journal"].count("\r\n") - 1))
        if script_name == BOTH:
            if not results.files.get("summary.png"):
                bad("no summary picture")
            if "Сохраняю файл инициализации... Ok!" not in output:
                bad("the configuration was not saved")
        for shot_name, golden in want["shots"]:
            shot = results.files.get(shot_name)
            if not shot:
                bad("no picture %s" % shot_name)
                continue
            with open(os.path.join(src, "golden", golden), "rb") as f:
                want_png = read_png(f.read())
            got = read_png(shot)
            if got[:2] != want_png[:2]:
                bad("%s is %dx%d, want %dx%d" % (shot_name, got[0], got[1], want_png[0], want_png[1]))
            elif got[2] != want_png[2]:
                diff = sum(1 for a, b in zip(got[2], want_png[2]) if a != b)
                bad("%s differs from golden/%s in %d pixels" % (shot_name, golden, diff))
            else:
                print("ok %s: %s equals golden/%s" % (name, shot_name, golden))
    server.shutdown()
    for profile in profiles.values():
        shutil.rmtree(profile, ignore_errors=True)
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
