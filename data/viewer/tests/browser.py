"""Headless Chromium driven over its DevTools protocol, and a small web server on
127.0.0.1 for the pages it loads. Both are bounded: the server serves one folder and
stops with the test; the browser runs in a fresh profile folder and is ended by its
process id."""
import http.server
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


class PageServer:
    """Serves a folder on 127.0.0.1 (a free port) and records every path asked for.
    Files named in `slow` are sent in pieces with pauses, so a page sees them arrive."""

    def __init__(self, folder, slow=(), pieces=8, pause=0.2):
        self.requests = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kw):
                super().__init__(*args, directory=folder, **kw)

            def log_message(self, *args):
                pass

            def do_GET(self):
                path = self.path.split("?")[0]
                server.requests.append(self.path)
                if path == "/favicon.ico":
                    self.send_response(204)
                    self.end_headers()
                    return
                name = path.lstrip("/")
                if name in slow:
                    return self.send_slowly(os.path.join(folder, name))
                super().do_GET()

            def send_slowly(self, file):
                with open(file, "rb") as f:
                    data = f.read()
                self.send_response(200)
                self.send_header("Content-Type", "image/jpeg")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                step = (len(data) + pieces - 1) // pieces
                try:
                    for i in range(0, len(data), step):
                        self.wfile.write(data[i:i + step])
                        self.wfile.flush()
                        time.sleep(pause)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the page went away while its picture arrived

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, name):
        return "http://127.0.0.1:%d/%s" % (self.port, name)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One headless Chromium with one page, spoken to through the DevTools protocol."""

    def __init__(self, timeout=20):
        self.profile = tempfile.mkdtemp(prefix="viewer-chromium-", dir=os.environ.get("LV_TEST_TMP"))
        args = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + self.profile,
                "--remote-debugging-port=0", "--window-size=800,600", "--hide-scrollbars", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        # Chromium makes its singleton socket in a folder inside TMPDIR, and a socket's path
        # holds at most 107 bytes: a test's own folder deep inside a checkout is too long
        # for it (the browser then ends at once). A short folder of the browser's own
        # serves instead, removed with it.
        self.tmp = tempfile.mkdtemp(prefix="lv-chromium-", dir="/tmp")
        # Its own process group, so that its helper processes end with it. What it says
        # on standard error is kept for the message when it does not start.
        self.log = os.path.join(self.profile, "stderr.txt")
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=log, start_new_session=True,
                                            env={**os.environ, "TMPDIR": self.tmp})
        self.events = []
        self.next_id = 0
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + timeout
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.process.poll() is not None:
                said = open(self.log, errors="replace").read()[-2000:]
                self.close()
                raise RuntimeError("chromium did not start (status %s): %s" % (self.process.poll(), said))
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.readline())
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=timeout))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=timeout,
                                                  suppress_origin=True)
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(domain + ".enable")

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.socket.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == mine:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def pump(self, seconds):
        """Collects the events that arrive within the time."""
        end = time.time() + seconds
        while time.time() < end:
            self.socket.settimeout(max(0.01, end - time.time()))
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                break
            if "method" in message:
                self.events.append(message)
        self.socket.settimeout(20)

    def wait_event(self, method, test=lambda p: True, timeout=10):
        end = time.time() + timeout
        seen = 0
        while time.time() < end:
            for e in self.events[seen:]:
                if e["method"] == method and test(e.get("params", {})):
                    return e["params"]
            seen = len(self.events)
            self.pump(0.05)
        return None

    def navigate(self, url):
        self.events.clear()
        self.call("Page.navigate", url=url)
        return self.wait_event("Page.loadEventFired") is not None

    def evaluate(self, expression, awaiting=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=awaiting)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def errors(self):
        """Console errors, uncaught exceptions and failed loads since the last navigation."""
        found = []
        for e in self.events:
            p = e.get("params", {})
            if e["method"] == "Runtime.exceptionThrown":
                found.append("exception: " + json.dumps(p.get("exceptionDetails", {}))[:300])
            elif e["method"] == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
                found.append("console.%s: %s" % (p["type"], [a.get("value") for a in p.get("args", [])]))
            elif e["method"] == "Log.entryAdded" and p.get("entry", {}).get("level") == "error":
                found.append("log: %s %s" % (p["entry"].get("text"), p["entry"].get("url", "")))
        return found

    def requested(self):
        """Every address the page asked for since the last navigation."""
        return [e["params"]["request"]["url"] for e in self.events if e["method"] == "Network.requestWillBeSent"]

    def mouse(self, kind, x, y, buttons=1):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left" if buttons else "none",
                  buttons=buttons, clickCount=1 if kind != "mouseMoved" else 0)

    def drag(self, x, y, dx, steps=6):
        self.mouse("mouseMoved", x, y, 0)
        self.mouse("mousePressed", x, y)
        for i in range(1, steps + 1):
            self.mouse("mouseMoved", x + dx * i / steps, y)
        self.mouse("mouseReleased", x + dx, y)

    def touch_drag(self, x, y, dx, steps=6):
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        for i in range(1, steps + 1):
            self.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x + dx * i / steps, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click(self, x, y):
        self.mouse("mouseMoved", x, y, 0)
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)

    def key(self, name, code):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=name, code=name, windowsVirtualKeyCode=code)

    def close(self):
        try:
            if getattr(self, "socket", None):
                self.socket.close()
        finally:
            if self.process.poll() is None:
                os.killpg(self.process.pid, signal.SIGTERM)
                try:
                    self.process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(self.process.pid, signal.SIGKILL)
                    self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)
            shutil.rmtree(self.tmp, ignore_errors=True)
