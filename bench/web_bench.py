#!/usr/bin/env python3
"""The browser version's page as a student's browser gets it from a local server: what it
transfers (the page's files as tools/serve-web sends them, compressed) against the same files
uncompressed, and the time to its first picture against the time its files took to arrive,
both from the browser's own timings, median of five loads in headless Chromium.
Fails when the transfer is over 500 KB or the first picture later than 200 ms.

Usage: web_bench.py WEB_BUILD_DIR [CHROMIUM]"""
import types
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import urllib.parse

LOADS = 5
TRANSFER_MAX_KB = 500
FIRST_PICTURE_MAX_MS = 200
TIMEOUT_S = 120

# Each load a new frame of the page (the one before gone, so its lock and storage are free);
# once the program has drawn, the frame's timings go back to the server.
BENCH_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
const loads = %d, results = [];
function load(n) {
  const f = document.createElement("iframe");
  f.style.width = "800px";
  f.style.height = "600px";
  f.src = "index.html?mouse=none&n=" + n;
  document.body.appendChild(f);
  const poll = setInterval(() => {
    const w = f.contentWindow;
    if (!w || !w.Module || !w.Module.firstPictureMs) return;
    clearInterval(poll);
    const files = w.performance.getEntriesByType("resource").concat(w.performance.getEntriesByType("navigation"));
    const own = files.filter(e => new URL(e.name).origin === location.origin);
    results.push({
      firstPicture: w.Module.firstPictureMs,
      filesArrived: Math.max(...own.map(e => e.responseEnd)),
      encoded: own.reduce((s, e) => s + e.encodedBodySize, 0),
      decoded: own.reduce((s, e) => s + e.decodedBodySize, 0),
      names: own.map(e => new URL(e.name).pathname),
    });
    f.remove();
    if (n + 1 < loads) load(n + 1);
    else fetch("/results", { method: "POST", body: JSON.stringify(results) });
  }, 5);
}
load(0);
</script></body></html>""" % LOADS


def load_serve_web(root):
    path = os.path.join(root, "tools", "serve-web")
    module = types.ModuleType("serve_web")
    module.__file__ = path
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


def main():
    web_dir = sys.argv[1]
    chromium = sys.argv[2] if len(sys.argv) > 2 else shutil.which("chromium")
    if not chromium:
        print("bench_web: no chromium, not measured")
        return 0
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    serve_web = load_serve_web(root)
    dist = os.path.join(web_dir, "dist")
    done = threading.Event()
    got = {}

    class Handler(serve_web.make_handler(dist)):
        def do_GET(self):
            if urllib.parse.urlparse(self.path).path == "/bench.html":
                body = BENCH_PAGE.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            super().do_GET()

        def do_POST(self):
            got["results"] = json.loads(self.rfile.read(int(self.headers.get("Content-Length", 0))))
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()
            done.set()

    server = serve_web.http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="oporplan-bench-web-")
    browser = subprocess.Popen([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                "--user-data-dir=" + profile,
                                "http://127.0.0.1:%d/bench.html" % server.server_address[1]],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        finished = done.wait(TIMEOUT_S)
    finally:
        browser.terminate()
        try:
            browser.wait(30)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if not finished:
        print("bench_web: FAIL: the page did not draw within %d s" % TIMEOUT_S)
        return 1
    results = got["results"]
    first = statistics.median(r["firstPicture"] for r in results)
    arrived = statistics.median(r["filesArrived"] for r in results)
    encoded = statistics.median(r["encoded"] for r in results) / 1024
    decoded = statistics.median(r["decoded"] for r in results) / 1024
    print("bench_web: the page's files %s" % ", ".join(sorted(set(results[0]["names"]))))
    print("| The browser version's page from a local server, transferred (bench_web, median of %d loads) "
          "| %.0f KB | the same files uncompressed | %.0f KB | %.2fx | ≤ %d KB |"
          % (LOADS, encoded, decoded, encoded / decoded, TRANSFER_MAX_KB))
    print("| The browser version's first picture after the page is asked for (bench_web, median of %d loads) "
          "| %.0f ms | the page's files arrived | %.0f ms | %.2fx | ≤ %d ms |"
          % (LOADS, first, arrived, first / arrived, FIRST_PICTURE_MAX_MS))
    fail = False
    if encoded > TRANSFER_MAX_KB:
        print("bench_web: FAIL: %.0f KB transferred, more than %d KB" % (encoded, TRANSFER_MAX_KB))
        fail = True
    if first > FIRST_PICTURE_MAX_MS:
        print("bench_web: FAIL: the first picture after %.0f ms, later than %d ms" % (first, FIRST_PICTURE_MAX_MS))
        fail = True
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
