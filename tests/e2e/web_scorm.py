#!/usr/bin/env python3
"""The SCORM 1.2 package of the browser version in a test learning platform: a page of the
same site runs a real SCORM 1.2 run-time library (scorm-again, from npm by tools/install-deps)
and opens the package's launch page in a frame, as a platform does. Headless Chromium plays
the headless runs' input scripts there, and the test checks what the run-time received: the
student's name in the journal, one interaction per exercise with its result and steps, the
score and status of a run without errors, one with mistakes and a stopped one, suspend_data
as the journal's CSV, the finish on close, a value the platform refuses said on the console
while the run goes on. The manifest's structure is checked against the zip. The page
parameters of the teacher's settings (good and bad) and ?task= (own site, another site, too
large) run outside a platform, and the key pad solves an exercise in a phone's viewport.

Usage: web_scorm.py WEB_BUILD_DIR E2E_SOURCE_DIR CHROMIUM SCORM12_JS
Exit 77: no browser or no run-time library (skipped)."""
import csv
import http.server
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from web_both_exercises import JOURNAL_HEADER, load_serve_web, read_png  # noqa: E402

IMSCP = "http://www.imsproject.org/xsd/imscp_rootv1p1p2"
ADLCP = "http://www.adlnet.org/xsd/adlcp_rootv1p2"
JOURNAL_HEADER_EN = ["Date", "Time", "Student", "Station", "Variant", "Problem", "Method", "Errors", "Wrong cells",
                     "Wrong quantities", "State", "Seconds", "Plan cost", "Method's plan cost", "Method's plan", "Hints",
                     "Login", "Problem title"]
PAGE_FILES = {"index.html", "oporplan.js", "oporplan.wasm", "oporplan.data", "favicon.ico"}
SHOWN = "показ"  # a demonstration's state in the journal
TITLE = "Опорный план: 7 «А» & <проба>"
MASTERY = 75
TIMEOUT_S = 240

# The platform: the run-time's API object in this window, the student and the mastery score
# as a platform gives them, the package's launch page in a frame. With ?refuse=ELEMENT the
# platform refuses that element: the value goes to the run-time as a bad one, so the
# run-time itself answers with its error code. What the run-time holds at the finish is
# kept in window.record.
PLATFORM_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><script src="scorm12.js"></script></head>
<body><script>
const q = new URLSearchParams(location.search);
window.API = new Scorm12API({ logLevel: 5, autocommit: false });
API.loadFromJSON({ core: { student_id: q.get("id"), student_name: q.get("name") },
                   student_data: { mastery_score: q.get("mastery") } }, "");
window.calls = [];
window.finished = false;
const real = API.LMSSetValue.bind(API);
API.LMSSetValue = (element, value) => {
  calls.push(element);
  return real(element, element === q.get("refuse") ? "not a value" : value);
};
API.on("LMSCommit", () => calls.push("LMSCommit"));
window.frameText = () => {
  const d = frame.contentDocument, link = d && d.getElementById("journal");
  return link ? { journalHidden: link.hidden, status: d.getElementById("status").textContent,
                  failure: d.getElementById("failure").textContent } : null;
};
window.frameStatus = () => {
  const d = frame.contentDocument, s = d && d.getElementById("status");
  return s ? s.textContent : "";
};
API.on("LMSFinish", () => {
  calls.push("LMSFinish");
  window.record = API.renderCommitCMI(true);
  window.finished = true;
});
const frame = document.createElement("iframe");
frame.style.width = "800px";
frame.style.height = "600px";
frame.src = q.get("launch");
document.body.appendChild(frame);
</script></body></html>""".encode()


def check_manifest(bad, zip_path, title, params, mastery):
    """The package: well-formed manifest of SCORM 1.2 (IMS content packaging with the ADL
    extension), one organization of one item, one SCO listing exactly the zip's files."""
    with zipfile.ZipFile(zip_path) as z:
        names = set(z.namelist())
        raw = z.read("imsmanifest.xml")
    try:
        root = ET.fromstring(raw)
    except ET.ParseError as e:
        bad("imsmanifest.xml is not well-formed XML: %s" % e)
        return None
    ns = {"c": IMSCP, "a": ADLCP}
    if root.tag != "{%s}manifest" % IMSCP or not root.get("identifier"):
        bad("the root is %s, want an identified manifest of %s" % (root.tag, IMSCP))
    if (root.findtext("c:metadata/c:schema", None, ns), root.findtext("c:metadata/c:schemaversion", None, ns)) != \
            ("ADL SCORM", "1.2"):
        bad("the metadata do not name ADL SCORM 1.2")
    orgs = root.find("c:organizations", ns)
    organizations = orgs.findall("c:organization", ns) if orgs is not None else []
    if len(organizations) != 1 or orgs.get("default") != organizations[0].get("identifier"):
        bad("want one organization, the default: %s" % [o.get("identifier") for o in organizations])
        return None
    org = organizations[0]
    items = org.findall("c:item", ns)
    if len(items) != 1 or org.findtext("c:title", None, ns) != title or items[0].findtext("c:title", None, ns) != title:
        bad("want one item and the title '%s'" % title)
        return None
    item = items[0]
    if item.findtext("a:masteryscore", None, ns) != str(mastery):
        bad("adlcp:masteryscore is %s, want %d" % (item.findtext("a:masteryscore", None, ns), mastery))
    if item.get("parameters", "") != (("?" + params) if params else ""):
        bad("the item's parameters are '%s', want '?%s'" % (item.get("parameters"), params))
    resources = root.findall("c:resources/c:resource", ns)
    if len(resources) != 1:
        bad("want one resource, there are %d" % len(resources))
        return None
    res = resources[0]
    if res.get("identifier") != item.get("identifierref") or res.get("type") != "webcontent" or \
            res.get("{%s}scormtype" % ADLCP) != "sco":
        bad("the resource is not the item's SCO: %s" % res.attrib)
    listed = [f.get("href") for f in res.findall("c:file", ns)]
    if len(listed) != len(set(listed)) or set(listed) != names - {"imsmanifest.xml"} or set(listed) != PAGE_FILES:
        bad("the resource lists %s, the zip holds %s" % (sorted(listed), sorted(names)))
    if res.get("href") not in listed:
        bad("the launch page %s is not a file of the package" % res.get("href"))
    return res.get("href") + item.get("parameters", "")


def journal_rows(bad, text, header=JOURNAL_HEADER):
    """suspend_data as the journal's CSV: the header, whole records, each ended by CR LF."""
    if not text.endswith("\r\n") or len(text) > 4096:
        bad("suspend_data does not end with a whole line or is longer than 4096: %r" % text[-200:])
        return []
    rows = list(csv.reader(io.StringIO(text, newline="")))
    if not rows or rows[0] != header or any(len(r) != len(header) for r in rows):
        bad("suspend_data is not the journal's CSV:\n%s" % text[:1500])
        return []
    return rows[1:]


def response_counts(text):
    return {k: int(v) for k, v in (p.split("=") for p in text.split(";"))}


def serve(root, package_dir, extra, posted):
    serve_web = load_serve_web(root)

    class Handler(serve_web.make_handler(package_dir)):
        def do_GET(self):
            name = urllib.parse.urlparse(self.path).path.lstrip("/")
            if name not in extra:
                super().do_GET()
                return
            body = extra[name]
            if isinstance(body, tuple):  # ("redirect", URL) or ("open", BODY): any site may read it
                if body[0] == "redirect":
                    self.send_response(302)
                    self.send_header("Location", body[1])
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                body = body[1]
                self.send_response(200)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8" if name.endswith(".html")
                             else "text/javascript" if name.endswith(".js") else "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            url = urllib.parse.urlparse(self.path)
            name = urllib.parse.unquote(url.path.rsplit("/", 1)[-1])
            if name == "exit":
                posted["exit-code"] = urllib.parse.parse_qs(url.query).get("code", ["?"])[0].encode()
            posted[name] = body
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


PAD_KEYS = {"Space": "Enter", "Enter": "Enter", "Esc": "Escape", "Down": "ArrowDown", "Up": "ArrowUp",
            "Left": "ArrowLeft", "Right": "ArrowRight", "Backspace": "Backspace", "F1": "F1", "F2": "F2", "F9": "F9"}


def north_west_taps(src):
    """The north-west corner of both_exercises.script as pad keys: each key line its key, each
    typed digit or minus its own; the first move down a tap on its cell instead."""
    taps = []
    with open(os.path.join(src, "both_exercises.script"), encoding="utf-8") as f:
        lines = [l.strip() for l in f]
    for line in lines[lines.index("# North-west corner: 650 100 50 350 50 150 50 50 50 150."):
                      lines.index("# Double preference: each cell the cheapest open one of its row and column; 0 places the")]:
        word, _, rest = line.partition(" ")
        if word == "key":
            taps.append(PAD_KEYS[rest])
        elif word == "type":
            taps.extend({"-": "Minus"}.get(c, "Digit" + c) for c in rest)
    # The verdict's Enter stays on the page: the exercise is over with the congratulation's.
    first_down = taps.index("ArrowDown")
    taps[first_down] = ("cell", 192, 100)  # row 2, column 1 of the table at 640x350
    return ["Enter"] + taps


def phone_run(bad, chromium, base, src, work):
    browser = cdp.Browser(chromium, tempfile.mkdtemp(dir=work))
    try:
        browser.page("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=3, mobile=True)
        browser.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        browser.page("Page.navigate", url=base + "index.html?clock=2026-12-22T09:05:07.43&mouse=present")
        if not browser.wait_for("(() => { const c = document.getElementById('screen-canvas');"
                                " return !!(c && c.style.width && window.FS); })()", TIMEOUT_S):
            bad("the program's screen did not come up")
            return
        layout = browser.eval("""(() => {
          const c = document.getElementById('screen-canvas').getBoundingClientRect();
          const pad = document.getElementById('pad');
          const keys = [...pad.querySelectorAll('button')].map(b => [b.dataset.code, b.getBoundingClientRect().height]);
          return { canvas: [c.left, c.top, c.width, c.height], padShown: !pad.hidden,
                   padTop: pad.getBoundingClientRect().top, keys: keys, width: innerWidth, height: innerHeight };
        })()""")
        codes = sorted(k for k, _ in layout["keys"])
        want_codes = sorted(["Digit%d" % d for d in range(10)] + ["Minus", "Enter", "Escape", "Backspace", "ArrowLeft",
                                                                   "ArrowRight", "ArrowUp", "ArrowDown", "F1", "F2", "F9"])
        if not layout["padShown"] or codes != want_codes or min(h for _, h in layout["keys"]) < 44:
            bad("the pad: shown %s, keys %s" % (layout["padShown"], layout["keys"]))
        left, top, width, height = layout["canvas"]
        if abs(width - layout["width"]) > 1 or left > 1 or layout["padTop"] < top + height - 1 or \
                layout["padTop"] + 5 * 44 > layout["height"]:
            bad("the canvas %s and the pad at %s in %dx%d" % (layout["canvas"], layout["padTop"], layout["width"],
                                                            layout["height"]))

        def touch(x, y):
            point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}]
            browser.page("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
            time.sleep(0.08)
            browser.page("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

        # Each tap once the program has taken the one before and had time for what it opens.
        time.sleep(1.5)
        for tap in north_west_taps(src):
            browser.wait_for("Module.pageEvents.length === 0", 30)
            time.sleep(0.3)
            if tap[0] == "cell":
                touch(left + (tap[1] + 0.5) * width / 640, top + (tap[2] + 0.5) * height / 350)
            else:
                x, y = browser.eval("(() => { const r = document.querySelector('#pad [data-code=\"%s\"]')"
                                    ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()"
                                    % tap)
                touch(x, y)
        journal = browser.wait_for("(() => { try { return FS.readFile('/prog/SAVE/journal.csv', { encoding: 'utf8' }); }"
                                   " catch (e) { return ''; } })()", 30)
        rows = list(csv.reader(io.StringIO(journal or "", newline="")))
        if len(rows) != 2 or rows[1][6] != "СЕВЕРО-ЗАПАД" or rows[1][7] != "0" or rows[1][10] != "закончен":
            bad("the journal after the taps: %s" % rows)
        else:
            print("ok phone: the pad under a canvas of %dx%d, the north-west corner solved by %d taps without an error"
                  % (width, height, len(north_west_taps(src))))
    finally:
        browser.close()


def main():
    web_dir, src, chromium, runtime_js = sys.argv[1:5]
    if not chromium or not os.path.exists(chromium):
        print("SKIP: no Chromium")
        return 77
    if not os.path.isfile(runtime_js):
        print("SKIP: no SCORM 1.2 run-time library at %s (tools/install-deps installs it)" % runtime_js)
        return 77
    root = os.path.dirname(os.path.dirname(os.path.abspath(src)))
    work = tempfile.mkdtemp(prefix="oporplan-scorm-")
    failed = []

    def bad_of(name):
        def bad(msg):
            print("FAIL %s: %s" % (name, msg))
            failed.append(name)
        return bad

    # The package as a teacher makes it, with a title and launch parameters to carry.
    package = os.path.join(work, "oporplan-scorm12.zip")
    args = "mouse=none"
    subprocess.run([os.path.join(root, "tools", "build-scorm"), os.path.join(web_dir, "dist"), package, TITLE,
                    args, str(MASTERY)], check=True, stdout=subprocess.DEVNULL)
    launch = check_manifest(bad_of("manifest"), package, TITLE, args, MASTERY)
    if launch is None:
        return 1
    package_dir = os.path.join(work, "package")
    with zipfile.ZipFile(package) as z:
        z.extractall(package_dir)

    with open(runtime_js, "rb") as f:
        extra = {"platform.html": PLATFORM_PAGE, "scorm12.js": f.read()}
    posted = {}
    server = serve(root, package_dir, extra, posted)
    base = "http://127.0.0.1:%d/" % server.server_address[1]

    def script(name):
        with open(os.path.join(src, name), "rb") as f:
            return f.read()

    def platform_run(name, script_name, student=("Петрова, Анна", "anna-7a"), refuse="", close_after=None,
                     replace=(), params=None):
        """One run in the platform; what the run-time holds at the finish, and the console."""
        bad = bad_of(name)
        body = script(script_name)
        for old, new in replace:
            body = body.replace(old, new, 1)
        slug = re.sub(r"[^a-z0-9]+", "-", name)
        extra["run-%s.script" % slug] = body
        query = urllib.parse.urlencode(dict({"clock": "2026-12-22T09:05:07.43", "input": "/run-%s.script" % slug,
                                             "shots": "/shots/"}, **(params or {})))
        posted.clear()
        url = base + "platform.html?" + urllib.parse.urlencode(
            {"launch": launch + "&" + query, "name": student[0], "id": student[1], "mastery": str(MASTERY),
             "refuse": refuse})
        profile = tempfile.mkdtemp(dir=work)
        browser = cdp.Browser(chromium, profile)
        try:
            browser.page("Page.navigate", url=url)
            if close_after is not None:
                # The page left while the run goes on: once that many exercises are recorded.
                if not browser.wait_for("window.calls && calls.filter(c => /^cmi\\.interactions\\.\\d+\\.result$/.test(c)).length >= %d"
                                        % close_after, TIMEOUT_S):
                    bad("the exercises were not recorded")
                    return None, browser.console
                browser.eval("document.querySelector('iframe').src = 'about:blank'")
            if not browser.wait_for("window.finished === true || !!(window.frameStatus && frameStatus().match(/не запущена|Нет входного/))",
                                    TIMEOUT_S):
                bad("no LMSFinish within %d s; calls: %s; the page says '%s'" %
                    (TIMEOUT_S, browser.eval("calls"), browser.eval("frameStatus()")))
                return None, browser.console
            if not browser.eval("finished"):
                return {"frame": browser.eval("frameText()")}, browser.console
            record = browser.eval("record")
            record["calls"] = browser.eval("calls")
            record["frame"] = browser.eval("frameText()")
            if record["frame"] is not None:
                # The program's end sends its pictures after the finish.
                browser.wait_for("frameStatus().startsWith('Программа завершена')", TIMEOUT_S)
                end = time.time() + 30
                while "exit" not in posted and time.time() < end:
                    time.sleep(0.1)
            record["shots"] = dict(posted)
            return record, browser.console
        finally:
            browser.close()

    def interactions(cmi):
        return [cmi["interactions"][str(i)] for i in range(len(cmi["interactions"]))]

    def check_run(name, record, console, want_results, want_status, want_methods, score=None, errors=None,
                  closed=False):
        """The run's interactions (id, result), status, score, suspend_data's methods."""
        bad = bad_of(name)
        if record is None:
            return None
        cmi = record["cmi"]
        inter = interactions(cmi)
        got = [(i["id"], i["type"], i["result"]) for i in inter]
        if got != [(k, "performance", r) for k, r in want_results]:
            bad("interactions %s, want %s" % (got, want_results))
        counts = [response_counts(i["student_response"]) for i in inter]
        for i, c in zip(inter, counts):
            if c["quantities"] != c["errors"] - c["cells"] or \
                    not re.fullmatch(r"\d{2,4}:\d\d:\d\d(\.\d{1,2})?", i.get("latency", "")):
                bad("interaction %s: response %s, latency %s" % (i["id"], i["student_response"], i.get("latency")))
        core = cmi["core"]
        if (want_status is not None and core["lesson_status"] != want_status) or (score is not None and core["score"]["raw"] != str(score)):
            bad("status %s score %s, want %s %s" % (core["lesson_status"], core["score"]["raw"], want_status, score))
        if not re.fullmatch(r"\d{2,4}:\d\d:\d\d(\.\d{1,2})?", core["session_time"]):
            bad("session_time %s" % core["session_time"])
        if record["calls"][-2:] != ["LMSCommit", "LMSFinish"]:
            bad("the run does not end with LMSCommit and LMSFinish: %s" % record["calls"][-6:])
        if want_methods is not None:
            rows = journal_rows(bad, cmi["suspend_data"])
            if [r[6] for r in rows] != want_methods or any(r[2] != "Петрова, Анна" or r[16] != "ANNA-7A" for r in rows):
                bad("the journal lines in suspend_data: %s" % rows)
            # The platform's counts are the journal's exercise records'.
            for row, c in zip([r for r in rows[:-1] if r[10] != SHOWN], counts):
                if (int(row[7]), int(row[8]), int(row[9]), int(row[15])) != \
                        (c["errors"], c["cells"], c["quantities"], c["hints"]):
                    bad("%s: the journal counts %s, the platform %s" % (row[6], row[7:10] + row[15:16], c))
            if errors is not None and [int(r[7]) for r in rows[:-1] if r[10] != SHOWN] != errors:
                bad("errors %s, want %s" % ([r[7] for r in rows[:-1]], errors))
        if not closed and (record["frame"] is None or not record["frame"]["journalHidden"]):
            bad("the journal download is offered in the platform: %s" % record["frame"])
        refused = [m for t, m in console if "refused" in m]
        if refused:
            bad("the platform refused %s" % refused)
        if name not in failed:
            print("ok %s: %s, score %s, %s" % (name, [i["result"] for i in inter], core["score"]["raw"],
                                                core["lesson_status"]))
        return counts

    NW, DP = "СЕВЕРО-ЗАПАД", "ДВОЙНОЕ ПРЕДПОЧТЕНИЕ"
    # Both exercises without an error: each correct, the score 100, passed.
    record, console = platform_run("no errors", "both_exercises.script")
    free = check_run("no errors", record, console, [("northwest", "correct"), ("doublepref", "correct")], "passed",
                     [NW, DP, "ИТОГ"], score=100, errors=[0, 0])
    # Five mistakes in each: the same right steps as without them, the score their share.
    record, console = platform_run("mistakes", "scenarios/mistakes.txt")
    counts = check_run("mistakes", record, console, [("northwest", "wrong"), ("doublepref", "wrong")], "failed",
                       [NW, DP, "ИТОГ"], errors=[5, 5])
    if free and counts:
        right = sum(c["right"] for c in counts)
        if [c["right"] for c in counts] != [c["right"] for c in free]:
            bad_of("mistakes")("right steps %s, without mistakes %s" % (counts, free))
        want = (200 * right + (right + 10)) // (2 * (right + 10))
        if record["cmi"]["core"]["score"]["raw"] != str(want):
            bad_of("mistakes")("score %s, want %d of %d right among %d" %
                               (record["cmi"]["core"]["score"]["raw"], want, right, right + 10))
    # The first exercise stopped after an error, the second at once: neutral, incomplete.
    record, console = platform_run("stopped", "scenarios/esc_first.txt")
    check_run("stopped", record, console, [("northwest", "neutral"), ("doublepref", "neutral")], "incomplete",
              [NW, DP, "ИТОГ"], score=0)
    # The page closed during the second exercise: finished as incomplete with what was done.
    record, console = platform_run("closed", "both_exercises.script", close_after=1,
                                   replace=[(b"\n# Double preference:", b"\nidle 600000\n# Double preference:")])
    check_run("closed", record, console, [("northwest", "correct")], "incomplete", None, closed=True)
    # The platform refuses a value: said on the console, and the run goes on to its end.
    record, console = platform_run("refused", "both_exercises.script", refuse="cmi.interactions.0.latency")
    if record:
        said = [m for t, m in console if t == "warning" and "cmi.interactions.0.latency" in m and "refused: 405" in m]
        inter = interactions(record["cmi"])
        if not said or len(inter) != 2 or record["cmi"]["core"]["lesson_status"] != "passed":
            bad_of("refused")("console %s, %d interactions, status %s" %
                              (console[-5:], len(inter), record["cmi"]["core"]["lesson_status"]))
        else:
            print("ok refused: '%s', the run went on" % said[0])

    def same_picture(name, record, shot, golden):
        with open(os.path.join(src, "golden", golden), "rb") as f:
            want = read_png(f.read())
        if not record or shot not in record.get("shots", {}) or read_png(record["shots"][shot]) != want:
            bad_of(name)("%s is not golden/%s" % (shot, golden))
            return False
        return True

    def failure_of(record):
        return (record or {}).get("frame", {}).get("failure", "") if record and record.get("frame") else ""

    # The teacher's settings as page parameters, each as its key of the teacher's file.
    record, console = platform_run("methods=3", "scenarios/methods_mistakes.txt", params={"methods": "3"})
    check_run("methods=3", record, console, [("minelement", "wrong")], "failed", ["МИНИМАЛЬНЫЙ ЭЛЕМЕНТ", "ИТОГ"],
              errors=[6])
    record, console = platform_run("explain", "scenarios/explain.txt", params={"methods": "1,2,3", "explain": "yes"})
    check_run("explain", record, console, [("northwest", "neutral"), ("doublepref", "neutral"),
                                           ("minelement", "neutral")], "incomplete", [NW, DP, "МИНИМАЛЬНЫЙ ЭЛЕМЕНТ", "ИТОГ"])
    same_picture("explain", record, "nw-cell.png", "explain-nw-cell.png")
    # AskName=Yes: the platform names the student, so nothing is asked.
    record, console = platform_run("askname=yes", "both_exercises.script", params={"askname": "yes"})
    check_run("askname=yes", record, console, [("northwest", "correct"), ("doublepref", "correct")], "passed",
              [NW, DP, "ИТОГ"], score=100)
    # Bad values: the program names each as a bad value of its key, and its default stands;
    # a line break cannot add a key of its own.
    for name, params, keys in [
            ("bad values", {"methods": "9", "askname": "maybe", "optimize": "1"}, ["Methods", "Optimize", "AskName"]),
            ("line break", {"methods": "1\nTeacherLogin=IVANOV"}, ["Methods"])]:
        record, console = platform_run(name, "both_exercises.script", params=params)
        failure = failure_of(record)
        lines = [l for l in failure.split("\n") if l]
        if len(lines) != len(keys) or any("/prog/OPORPLAN.INI" not in l or (", %s: неверное значение" % k) not in l
                                          for l, k in zip(lines, keys)):
            bad_of(name)("the page shows '%s', want the program's bad value of %s" % (failure, keys))
        check_run(name, record, console, [("northwest", "correct"), ("doublepref", "correct")], "passed",
                  [NW, DP, "ИТОГ"], score=100)
    # Demo=Yes: the demonstration is no interaction, its record is in the journal's lines.
    record, console = platform_run("demo=yes", "scenarios/demo_northwest.txt", params={"methods": "1", "demo": "yes"})
    check_run("demo=yes", record, console, [("northwest", "correct")], "passed", [NW, NW, "ИТОГ"], score=100,
              errors=[0])
    # Demo=Only: nothing judged, so no score, and the lesson is completed.
    record, console = platform_run("demo=only", "scenarios/demo_methods.txt",
                                   params={"methods": "1,2,3,5", "optimize": "yes", "demo": "only"})
    check_run("demo=only", record, console, [], "completed", None)
    if record and "cmi" in record:
        rows = journal_rows(bad_of("demo=only"), record["cmi"]["suspend_data"])
        if record["cmi"]["core"]["score"]["raw"] != "" or len(rows) != 6 or any(r[10] != SHOWN for r in rows[:-1]):
            bad_of("demo=only")("score '%s', journal %s" % (record["cmi"]["core"]["score"]["raw"], rows))
    # Language=en: the run in English, its journal lines too.
    record, console = platform_run("lang=en", "both_exercises.script", params={"lang": "en"})
    check_run("lang=en", record, console, [("northwest", "correct"), ("doublepref", "correct")], "passed", None,
              score=100)
    if record and "cmi" in record:
        rows = journal_rows(bad_of("lang=en"), record["cmi"]["suspend_data"], JOURNAL_HEADER_EN)
        if len(rows) != 3 or rows[-1][6] != "SUMMARY":
            bad_of("lang=en")("the journal lines %s" % rows)
    # ?task=: a problem file of the page's own site runs as /TASK= does.
    def prepared_file(scenario):
        """The problem file a scenario's header prepares with printf, as bytes."""
        with open(os.path.join(src, "scenarios", scenario), encoding="utf-8") as f:
            prepare = next(l for l in f if l.startswith("#> prepare "))
        return prepare.split("printf '", 1)[1].rsplit("' >", 1)[0].encode().decode("unicode_escape").encode("latin-1")

    lecture = prepared_file("task_file.txt")
    extra["lecture.txt"] = lecture
    extra["huge.txt"] = b"# 1\r\n" * 14000
    record, console = platform_run("task", "scenarios/task_file.txt", params={"task": "/lecture.txt"})
    same_picture("task", record, "verdict.png", "task_file-verdict.png")
    # Alt-X in the verdict ends the program after the exercise's record, before the summary:
    # the exercise reported, the run incomplete.
    check_run("task", record, console, [("northwest", "correct")], "incomplete", None)
    same_picture("task", record, "greeting.png", "task_file-greeting.png")
    # Alt-X in the middle of an exercise, after a wrong quantity and a wrong cell: reported
    # stopped with those errors, as its journal record has them; the run incomplete.
    extra["home.txt"] = prepared_file("alt_x_mid_exercise.txt")
    record, console = platform_run("alt-x mid-exercise", "scenarios/alt_x_mid_exercise.txt", params={"task": "/home.txt"})
    counts = check_run("alt-x mid-exercise", record, console, [("northwest", "neutral")], "incomplete", None)
    if counts and (counts[0]["errors"], counts[0]["cells"]) != (2, 1):
        bad_of("alt-x mid-exercise")("the counts %s, want 2 errors, 1 of them a cell" % counts[0])
    # Longer than the program takes: the program's refusal, nothing runs, the run incomplete.
    record, console = platform_run("task too long", "scenarios/task_bad.txt", params={"task": "/huge.txt"})
    failure = failure_of(record)
    if "huge.txt: файл длиннее 64 КБ" not in failure or record.get("shots", {}).get("exit-code") != b"1" or \
            interactions(record["cmi"]) or record["cmi"]["core"]["lesson_status"] != "incomplete":
        bad_of("task too long")("the page shows '%s'" % failure)
    else:
        print("ok task too long: '%s'" % failure.split("\n")[-1])
    # Another site's file is not fetched: nothing runs.
    record, console = platform_run("task from another site", "scenarios/task_file.txt",
                                   params={"task": "http://localhost:%d/lecture.txt" % server.server_address[1]})
    failure = failure_of(record)
    if "с другого сайта" not in failure or "cmi" in record or not record["frame"]["status"].startswith("Программа не запущена"):
        bad_of("task from another site")("the page shows '%s'" % failure)
    else:
        print("ok task from another site: '%s'" % failure)
    # Nor through a redirection of the own site to another that lets any site read it.
    extra["open-lecture.txt"] = ("open", lecture)
    extra["moved.txt"] = ("redirect", "http://localhost:%d/open-lecture.txt" % server.server_address[1])
    record, console = platform_run("task redirected", "scenarios/task_file.txt", params={"task": "/moved.txt"})
    failure = failure_of(record)
    if "перенаправление на http://localhost" not in failure or "cmi" in record:
        bad_of("task redirected")("the page shows '%s'" % failure)
    else:
        print("ok task redirected: '%s'" % failure)

    # A phone: the key pad under a canvas the page's width; the north-west corner solved
    # by taps alone (the script's keys as taps on the pad, one move as a tap on the cell).
    phone_run(bad_of("phone"), chromium, base, src, work)

    server.shutdown()
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
