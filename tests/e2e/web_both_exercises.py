#!/usr/bin/env python3
"""The browser build solves both exercises from the input script, in headless Chromium, and
its pictures equal the headless run's golden ones pixel for pixel; the configuration and the
journal stay over a reload, and the page's journal download holds the run's records; a key,
the pointer and a Russian letter sent by the page reach the program; ?var= gives the
variant's problems as /VAR= does in the headless run, and a bad one the program's own
message on the page; a Cyrillic ?login= is the journal's student as natively; ?args=--help
shows the help text on the page; once the program has ended the browser's keys are its own
again; two tabs of one site run one after the other and the second's journal holds both
runs; an input script from another site is refused with a message. Before the runs: the
build's dist/ holds exactly the page's files, each with its .gz, and tools/serve-web sends
them (compressed when asked) and nothing else of the build folder.

Usage: web_both_exercises.py WEB_BUILD_DIR E2E_SOURCE_DIR [CHROMIUM]
The server of tools/serve-web on 127.0.0.1 serves the page, and beside it the script, and
takes the pictures and the console output the page sends back when the program ends.
Exit 77: no browser (skipped)."""
import csv
import gzip
import types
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
import urllib.request
import zlib

# The program's page in a frame; once the program shows its screen, the run's page events
# (the "events" parameter: [ms after that, what]) go to the frame as the browser sends them:
# a key press {"code", "key"} to its window, a pointer move {"move": [x, y]} (a pixel of the
# picture) to its canvas. What a user sees of the page goes back to the server as "page":
# whether the journal was offered when the screen came up, and once the page says the
# program ended, its status, the failure shown, and the journal link's file name and text.
# With frames=2 the page is open twice, as in two tabs of one site: the report is the last
# one's, and whether it waited for the first; an F5 after the end tells whether the page
# still takes the browser's keys.
HARNESS_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<script>
const query = new URLSearchParams(location.search);
const frames = [];
for (let i = 0; i < +(query.get("frames") || 1); ++i) {
  const frame = document.createElement("iframe");
  frame.style.width = "800px";
  frame.style.height = "600px";
  frame.src = "index.html" + location.search;
  document.body.appendChild(frame);
  frames.push(frame);
}
// The frame reported on: the one that waited for the other, else the last.
let f = frames[frames.length - 1];
const events = JSON.parse(query.get("events") || "[]");
const report = { waited: false };
const byIdIn = (frame, id) => frame.contentDocument && frame.contentDocument.getElementById(id);
const byId = id => byIdIn(f, id);
const over = frame => {
  const s = byIdIn(frame, "status");
  return s && (s.textContent.startsWith("Программа завершена") || s.textContent.startsWith("Программа не запущена"));
};
let waiting = null;
const ended = setInterval(async () => {
  for (const frame of frames) {
    const s = byIdIn(frame, "status");
    if (s && s.textContent.includes("другой вкладке")) waiting = frame;
  }
  if (!frames.every(over)) return;
  clearInterval(ended);
  if (waiting) {
    f = waiting;
    report.waited = true;
  }
  const status = byId("status");
  const link = byId("journal");
  report.status = status.textContent;
  report.failure = byId("failure").textContent;
  report.output = byId("output").textContent;
  report.journalShown = !link.hidden;
  report.journalName = link.download;
  if (link.href) report.journal = await (await f.contentWindow.fetch(link.href)).text();
  const w = f.contentWindow;
  const f5 = new w.KeyboardEvent("keydown", { code: "F5", key: "F5", bubbles: true, cancelable: true });
  w.dispatchEvent(f5);
  report.keysBack = !f5.defaultPrevented;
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
    # The login as the station's user typed it in Cyrillic: the journal's student as natively.
    dict(name="640x480, Cyrillic login", args="/VGA /HI", query={"login": "Петров"}, profile="second",
         script=BOTH, shots=[("table.png", "table-640x480.png")], summaries=1, student="ПЕТРОВ"),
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
    dict(name="?args=--help", args="--help", profile="seventh", script=BOTH, summaries=0,
         output=["--check-ini", "/JOURNAL", "/VAR=n"]),
    # Two tabs of one site: the second waits for the first, and its download holds both runs.
    dict(name="two tabs", query={"frames": "2"}, profile="eighth", script=BOTH, summaries=2, waits=True),
    # The table editor on the page: a problem typed, saved in P:\SAVE\tasks and solved; the
    # page reloaded offers it again at the start.
    dict(name="the table editor", query={"mouse": "none"}, profile="tenth", scenario="task_editor"),
    dict(name="the saved problem again", query={"mouse": "none"}, profile="tenth", scenario="task_own_again"),
    # Another site's script (localhost is another origin than 127.0.0.1): nothing runs.
    dict(name="input from another site", query={"input": "http://localhost:%(port)d/run0.script"},
         profile="ninth", script=BOTH, refused=True),
]
CONSOLE_LINES = ["Программа завершена нормально. Код завершения : 0."]
JOURNAL_HEADER = ["Дата", "Время", "Ученик", "Станция", "Вариант", "Задача", "Метод", "Ошибок",
                  "Неверных клеток", "Неверных количеств", "Состояние", "Секунд", "Стоимость плана",
                  "Стоимость плана метода", "План метода", "Подсказок", "Логин", "Название задачи"]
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


def load_serve_web(root):
    """tools/serve-web as a module: the test serves the page with its handler."""
    path = os.path.join(root, "tools", "serve-web")
    module = types.ModuleType("serve_web")
    module.__file__ = path
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


PAGE_FILES = ["favicon.ico", "index.html", "oporplan.data", "oporplan.js", "oporplan.wasm"]


def check_dist(bad, web_dir, port):
    """dist/ holds the page's files and their .gz alone; the server sends those (packed when
    the browser accepts gzip) and nothing else of the build folder."""
    dist = os.path.join(web_dir, "dist")
    want = sorted(PAGE_FILES + [n + ".gz" for n in PAGE_FILES])
    if sorted(os.listdir(dist)) != want:
        bad("dist/ holds %s, want %s" % (sorted(os.listdir(dist)), want))
    for name in PAGE_FILES:
        with open(os.path.join(dist, name), "rb") as f, gzip.open(os.path.join(dist, name + ".gz")) as g:
            if f.read() != g.read():
                bad("dist/%s.gz is not dist/%s compressed" % (name, name))

    def get(path, gz):
        """gz: True for a browser's usual header, False for none, else the header itself."""
        accept = "gzip, deflate, br" if gz is True else gz
        request = urllib.request.Request("http://127.0.0.1:%d/%s" % (port, path),
                                         headers={"Accept-Encoding": accept} if accept else {})
        try:
            with urllib.request.urlopen(request) as r:
                return r.status, r.headers, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.headers, b""

    for name in PAGE_FILES:
        with open(os.path.join(dist, name), "rb") as f:
            raw = f.read()
        status, headers, body = get(name, True)
        if status != 200 or headers.get("Content-Encoding") != "gzip" or gzip.decompress(body) != raw:
            bad("%s with gzip accepted: %d %s" % (name, status, headers.get("Content-Encoding")))
        status, headers, body = get(name, False)
        if status != 200 or headers.get("Content-Encoding") or body != raw:
            bad("%s without gzip: %d %s" % (name, status, headers.get("Content-Encoding")))
    # Weights as browsers and proxies write them: gzip only where its weight is above 0.
    for accept, packed in [("gzip;q=0", False), ("deflate, gzip; q=0.0, br", False), ("identity", False),
                           ("br;q=1.0, GZIP;q=0.5", True), ("*", True), ("*;q=0", False),
                           ("gzip;q=0, *", False), ("x-gzip", True), ("gzipped", False)]:
        status, headers, body = get("index.html", accept)
        if status != 200 or (headers.get("Content-Encoding") == "gzip") != packed:
            bad("index.html with Accept-Encoding %r: %d %s" % (accept, status, headers.get("Content-Encoding")))
    if get("favicon.ico", False)[1].get("Content-Type") != "image/vnd.microsoft.icon":
        bad("favicon.ico is not served as an icon")
    for path in ["CMakeCache.txt", "build.ninja", "compile_commands.json", "../CMakeCache.txt",
                 "%2e%2e/CMakeCache.txt", "dist/index.html", "index.html.gz", "CMakeFiles/", ".", "..%2fbuild.ninja"]:
        if get(path, False)[0] != 404:
            bad("the server answers /%s" % path)


def make_handler(web_dir, extra, current, serve_web):
    class Handler(serve_web.make_handler(os.path.join(web_dir, "dist"))):
        def do_GET(self):
            name = urllib.parse.urlparse(self.path).path.lstrip("/")
            if name not in extra:
                super().do_GET()
                return
            body = extra[name]
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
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


def check_journal(bad, text, summaries, lines, student=None):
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
    if student is not None and any(len(r) > 2 and r[2] != student for r in rows[1:]):
        bad("the journal's students are %s, want %s" % (sorted({r[2] for r in rows[1:] if len(r) > 2}), student))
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
    serve_web = load_serve_web(os.path.dirname(os.path.dirname(os.path.abspath(src))))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(web_dir, extra, current, serve_web))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]

    def dist_bad(msg):
        nonlocal fail
        print("FAIL dist: %s" % msg)
        fail = True

    check_dist(dist_bad, web_dir, port)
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
        query.update({k: v % {"port": port} for k, v in run.get("query", {}).items()})
        url = "http://127.0.0.1:%d/harness.html?%s" % (port, urllib.parse.urlencode(query))
        if not reload:
            profiles[run["profile"]] = tempfile.mkdtemp(prefix="oporplan-web-")
        profile = profiles[run["profile"]]
        browser = subprocess.Popen([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                    "--no-first-run", "--user-data-dir=" + profile, url],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # A refused run never starts: only the page reports.
            finished = (run.get("refused") or results.done.wait(TIMEOUT_S)) and results.page.wait(TIMEOUT_S)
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
        if not page["keysBack"]:
            bad("after the end the page still takes F5 from the browser")
        if run.get("refused"):
            if "exit" in results.files or not page["status"].startswith("Программа не запущена") or \
                    "с другого сайта" not in page["failure"]:
                bad("a script from another site: status '%s', failure '%s', exit %s" %
                    (page["status"], page["failure"], results.files.get("exit-code")))
            else:
                print("ok %s: refused with '%s'" % (name, page["failure"]))
            continue
        if run.get("output"):
            missing = [t for t in run["output"] if t not in page["output"]]
            if missing or results.files["exit-code"] != "0":
                bad("the page shows '%s' (exit %s), lacking %s" % (page["output"][:300], results.files["exit-code"], missing))
            else:
                print("ok %s: the help text is on the page" % name)
            continue
        if run.get("waits") and not page["waited"]:
            bad("the second tab did not say it waits for the first")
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
        # Two tabs: the second starts with what the first saved.
        if not reload and saved and not run.get("waits"):
            bad("a new browser profile starts with saved files %s" % saved)
        if "journalAtStart" in page and not run.get("waits") and page["journalAtStart"] != ("journal.csv" in saved):
            bad("the journal is %s at the start with P:\\SAVE holding %s" %
                ("offered" if page["journalAtStart"] else "not offered", saved))
        if page["journalShown"] != ("journal" in page) or page["journalName"] != "journal.csv":
            bad("the journal link: shown %s, file name '%s', text %s" %
                (page["journalShown"], page["journalName"], "journal" in page))
        if run.get("summaries") is not None or want["journal"]:
            if check_journal(bad, page.get("journal"), run.get("summaries"), want["journal"], run.get("student")) \
                    and page.get("journal"):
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
