"""Headless Chromium driven over its DevTools protocol on a pipe (--remote-debugging-pipe:
it reads commands on descriptor 3 and answers on 4, each message JSON ended by a NUL).
One page per Browser; its console lines are kept."""
import json
import os
import queue
import subprocess
import threading
import time


class Browser:
    def __init__(self, chromium, profile, extra_flags=()):
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()

        def descriptors():
            os.dup2(to_child_r, 3)
            os.dup2(from_child_w, 4)

        self.proc = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--remote-debugging-pipe", "--user-data-dir=" + profile, *extra_flags, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, close_fds=False, preexec_fn=descriptors)
        os.close(to_child_r)
        os.close(from_child_w)
        self._next = 0
        self._answers = {}
        self._cond = threading.Condition()
        self.console = []
        self.events = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page", "Runtime"):
            self.page(domain + ".enable")

    def _read(self):
        buf = b""
        while True:
            chunk = os.read(self._from_child, 1 << 16)
            if not chunk:
                with self._cond:
                    self._answers[None] = True
                    self._cond.notify_all()
                return
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                if "id" in msg:
                    with self._cond:
                        self._answers[msg["id"]] = msg
                        self._cond.notify_all()
                elif msg.get("method") == "Runtime.consoleAPICalled":
                    p = msg["params"]
                    self.console.append((p["type"], " ".join(str(a.get("value", a.get("description", "")))
                                                             for a in p["args"])))
                else:
                    self.events.put(msg)

    def _send(self, method, params, session=None):
        with self._cond:
            self._next += 1
            ident = self._next
        msg = {"id": ident, "method": method, "params": params}
        if session:
            msg["sessionId"] = session
        data = json.dumps(msg).encode() + b"\0"
        while data:
            data = data[os.write(self._to_child, data):]
        with self._cond:
            while ident not in self._answers and None not in self._answers:
                if not self._cond.wait(60):
                    raise RuntimeError("no answer to %s" % method)
            answer = self._answers.pop(ident, None)
        if answer is None:
            raise RuntimeError("the browser went away during %s" % method)
        if "error" in answer:
            raise RuntimeError("%s: %s" % (method, answer["error"]))
        return answer.get("result", {})

    def call(self, method, **params):
        """A command to the browser itself."""
        return self._send(method, params)

    def page(self, method, **params):
        """A command to the page."""
        return self._send(method, params, self.session)

    def eval(self, expression):
        """The value of a JavaScript expression in the page (promises awaited)."""
        r = self.page("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError("%s: %s" % (expression[:80], r["exceptionDetails"].get("exception", {}).get("description")))
        return r["result"].get("value")

    def wait_for(self, expression, timeout_s):
        """Waits until the expression is true; its last value."""
        end = time.time() + timeout_s
        while True:
            value = self.eval(expression)
            if value or time.time() > end:
                return value
            time.sleep(0.2)

    def close(self):
        try:
            self.call("Browser.close")
        except RuntimeError:
            pass
        try:
            self.proc.wait(30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self._to_child)
