#!/usr/bin/env python3
"""The browser version's CPU while the program waits for a key: the page in headless
Chromium, the CPU time of all the browser's processes over a quiet stretch, as a share of
one core (the aim: under 5 %).

Usage: web_idle_cpu.py WEB_BUILD_DIR [SECONDS]"""
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time


SHARE_MAX_PERCENT = 5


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
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=os.path.join(web_dir, "dist"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="oporplan-web-bench-")
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    browser = subprocess.Popen([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                "--no-first-run", "--user-data-dir=" + profile, url],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(8)  # loaded, past the opening screens' timed pauses: waiting for a key
        hz = os.sysconf("SC_CLK_TCK")
        t0, c0 = time.monotonic(), cpu_ticks(browser.pid)
        time.sleep(seconds)
        t1, c1 = time.monotonic(), cpu_ticks(browser.pid)
    finally:
        browser.kill()
        browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    share = 100.0 * (c1 - c0) / hz / (t1 - t0)
    print("web page waiting for a key: %.1f %% of one core (%.0f s, all browser processes; target under %d %%)"
          % (share, t1 - t0, SHARE_MAX_PERCENT))
    if share >= SHARE_MAX_PERCENT:
        print("web_idle_cpu: FAIL: not under %d %% of a core" % SHARE_MAX_PERCENT)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
