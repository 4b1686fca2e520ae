#!/usr/bin/env python3
"""The browser version's CPU while the program waits for a key: the page in headless
Chromium from tools/serve-web, the CPU time of all the browser's processes over a quiet
stretch once the program has drawn and is past its opening pauses, as a share of one core
(the aim: under 5 %). A page that never draws, or a program that stops before the stretch
is over, fails the bench rather than measuring an idle browser.

Usage: web_idle_cpu.py WEB_BUILD_DIR [SECONDS]"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

from web_bench import load_serve_web


SHARE_MAX_PERCENT = 5
DRAW_TIMEOUT_S = 60
OPENING_PAUSES_S = 8

# The page in a frame; its first picture, and later any word of the page's status line (the
# program ended, failed or waits for another tab), go back to the server. One look a second.
HARNESS_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
const f = document.createElement("iframe");
f.style.width = "800px";
f.style.height = "600px";
f.src = "index.html";
document.body.appendChild(f);
const drawn = setInterval(() => {
  const w = f.contentWindow;
  if (!w || !w.Module || !w.Module.firstPictureMs) return;
  clearInterval(drawn);
  fetch("/drawn", { method: "POST" });
  const watch = setInterval(() => {
    const status = w.document.getElementById("status").textContent;
    if (!status) return;
    clearInterval(watch);
    fetch("/stopped", { method: "POST", body: status });
  }, 1000);
}, 20);
</script></body></html>"""



def cpu_ticks(root_pid):
    """utime + stime of root_pid and all its descendants, in clock ticks."""
    children, ticks = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        pid = int(name)
        children.setdefault(int(fields[1]), []).append(pid)
        ticks[pid] = int(fields[11]) + int(fields[12])
    total, todo = 0, [root_pid]
    while todo:
        pid = todo.pop()
        total += ticks.get(pid, 0)
        todo.extend(children.get(pid, []))
    return total


def main():
    web_dir = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    chromium = shutil.which("chromium")
    if not chromium:
        print("web_idle_cpu: no chromium")
        return 1
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    serve_web = load_serve_web(root)
    drawn = threading.Event()
    stopped = []

    class Handler(serve_web.make_handler(os.path.join(web_dir, "dist"))):
        def do_GET(self):
            if urllib.parse.urlparse(self.path).path != "/bench.html":
                return super().do_GET()
            body = HARNESS_PAGE.encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            text = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode("utf-8", "replace")
            if self.path == "/drawn":
                drawn.set()
            elif self.path == "/stopped":
                stopped.append(text)
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()

    server = serve_web.http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="oporplan-web-bench-")
    url = "http://127.0.0.1:%d/bench.html" % server.server_address[1]
    browser = subprocess.Popen([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                "--no-first-run", "--user-data-dir=" + profile, url],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not drawn.wait(DRAW_TIMEOUT_S):
            print("web_idle_cpu: FAIL: the page did not draw within %d s" % DRAW_TIMEOUT_S)
            return 1
        time.sleep(OPENING_PAUSES_S)  # past the opening screens' timed pauses: waiting for a key
        hz = os.sysconf("SC_CLK_TCK")
        t0, c0 = time.monotonic(), cpu_ticks(browser.pid)
        time.sleep(seconds)
        t1, c1 = time.monotonic(), cpu_ticks(browser.pid)
        time.sleep(1.5)  # the page's last look at its status line
    finally:
        browser.kill()
        browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if stopped:
        print("web_idle_cpu: FAIL: the program did not wait for a key: %s" % stopped[0])
        return 1
    share = 100.0 * (c1 - c0) / hz / (t1 - t0)
    print("web page waiting for a key: %.1f %% of one core (%.0f s, all browser processes; target under %d %%)"
          % (share, t1 - t0, SHARE_MAX_PERCENT))
    if share >= SHARE_MAX_PERCENT:
        print("web_idle_cpu: FAIL: not under %d %% of a core" % SHARE_MAX_PERCENT)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
