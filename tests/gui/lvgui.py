"""The window tests' harness: the program on a display of its own.

A test builds a private program folder (a copy of the program folder with a test
configuration, the probe module and whatever engines it wants), starts Xvfb on a free
display, starts the program there with a fresh HOME, XDG folders and settings file, talks
to the probe through its FIFOs, drives the program with xdotool, takes screenshots with
ImageMagick's import and reads them with PIL. It ends only the processes it started, by
their pid. See README.md beside this file.
"""
import ctypes
import ctypes.util
import errno
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from PIL import Image

BIN = os.environ.get("LV_BIN_DIR", "")
PROBE_MODULE = os.environ.get("LV_PROBE_MODULE", "")
TEST_ENGINE = os.environ.get("LV_TEST_ENGINE", "")
OLD_ENGINE = os.environ.get("LV_TEST_OLD_ENGINE", "")
# The stand-in with a second interface: one full-screen device, "Stand-in Card"; it logs
# the devices it is asked to select into the file LV_APPTEST_ENGINE_LOG names.
DEVICE_ENGINE = os.environ.get("LV_TEST_DEVICE_ENGINE", "")
TEST_MODULE = os.environ.get("LV_TEST_MODULE", "")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def wait_for(predicate, timeout=20.0, step=0.05, what="condition"):
    """Polls predicate until it returns a true value (returned), or fails the test."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            fail("timed out waiting for " + what)
        time.sleep(step)


def wait_for_settled_frames(program, what="the frames to settle"):
    """Waits until the view stops presenting frames (nothing changes any more): the same
    count two looks apart, 0.2 s between looks."""
    counts = []

    def settled():
        counts.append(program.presents())
        time.sleep(0.2)
        return len(counts) >= 3 and counts[-1] == counts[-3]
    wait_for(settled, what=what)


def stop(process):
    """Ends a process this test started, by its pid: terminate, then kill after 5 s."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Display:
    """A private X server: Xvfb on the display number it picks itself (-displayfd).
    -noreset: an X server resets itself when its last client disconnects, and a client
    that connects meanwhile (the next program a test starts on the display, xdotool) is
    refused; under load the reset takes long enough to be hit."""

    def __init__(self, size="1280x1024x24"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        check(number.strip(), "Xvfb did not report its display")
        self.name = ":" + number.decode().strip()

    def env(self):
        return {"DISPLAY": self.name}

    def xdotool(self, *args, check_result=False):
        result = subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": self.name},
                                capture_output=True, text=True)
        if check_result and result.returncode != 0:
            fail("xdotool %s: %s" % (" ".join(args), result.stderr))
        return result.stdout

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def press_move_release(self, x, y, dx=6):
        """The left button pressed at (x, y), moved by dx and released, each apart: the
        view takes one mouse event per cycle, and a release without movement keeps a drag."""
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("mousedown", "1")
        time.sleep(0.1)
        self.xdotool("mousemove", "--sync", str(x + dx), str(y))
        time.sleep(0.1)
        self.xdotool("mouseup", "1")
        time.sleep(0.1)

    def windows_named(self, pattern):
        out = self.xdotool("search", "--onlyvisible", "--name", pattern)
        return [w for w in out.split() if w]

    def window_named(self, pattern):
        """The last visible window of that name, waited for: on a loaded machine the frame
        may already draw its scene before the window manager has it listed."""
        return wait_for(lambda: self.windows_named(pattern), what="a window named " + pattern)[-1]

    def x_children(self, window):
        """The X windows directly inside an X window, each as [x, y, width, height]
        relative to it, asked of the server with Xlib itself (no tool lists them)."""
        xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        ulong, uint = ctypes.c_ulong, ctypes.c_uint
        xlib.XQueryTree.argtypes = [ctypes.c_void_p, ulong, ctypes.POINTER(ulong), ctypes.POINTER(ulong),
                                    ctypes.POINTER(ctypes.POINTER(ulong)), ctypes.POINTER(uint)]
        xlib.XGetGeometry.argtypes = [ctypes.c_void_p, ulong, ctypes.POINTER(ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(uint)] * 4
        xlib.XFree.argtypes = [ctypes.c_void_p]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        dpy = xlib.XOpenDisplay(self.name.encode())
        check(dpy, "no connection to the test display")
        try:
            root, parent, count = ulong(), ulong(), uint()
            children = ctypes.POINTER(ulong)()
            check(xlib.XQueryTree(dpy, int(window), ctypes.byref(root), ctypes.byref(parent),
                                  ctypes.byref(children), ctypes.byref(count)), "no X window %s" % window)
            rects = []
            for i in range(count.value):
                x, y, w, h, border, depth = (ctypes.c_int(), ctypes.c_int(), uint(), uint(), uint(), uint())
                if xlib.XGetGeometry(dpy, children[i], ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
                    rects.append([x.value, y.value, w.value, h.value])
            if children:
                xlib.XFree(children)
            return rects
        finally:
            xlib.XCloseDisplay(dpy)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env={**os.environ, "DISPLAY": self.name},
                       check=True, capture_output=True)
        return Image.open(path).convert("RGB")

    def close(self):
        stop(self.process)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class WindowManager:
    """openbox on a test's display (for full screen and activation), ended by its pid."""

    def __init__(self, display):
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env={**os.environ, "DISPLAY": display.name},
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def __enter__(self):
        time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        stop(self.process)


class Program:
    """A private program folder and the program started from it."""

    def __init__(self, name, config="", engines=("QXRrend.dlr",), probe=True,
                 clients=("MAIN, Lumivex.dlf",)):
        self.dir = tempfile.mkdtemp(prefix="gui_%s." % name, dir=os.environ.get("LV_TEST_TMP"))
        self.home = os.path.join(self.dir, "home")
        self.bin = os.path.join(self.dir, "bin")
        os.makedirs(self.home)
        os.makedirs(self.bin)
        for entry in os.listdir(BIN):
            source = os.path.join(BIN, entry)
            if os.path.isfile(source) and not entry.endswith(".dlr") and not entry.startswith("trace_"):
                shutil.copy2(source, self.bin)
        for engine in engines:
            self.add_engine(engine)
        lines = "".join("client = %s\n" % client for client in clients)
        if probe:
            shutil.copy2(PROBE_MODULE, os.path.join(self.bin, "Probe.dlf"))
            lines += "client = PROBE, Probe.dlf\n"
        self.write("Lumivex.ini", config + lines)
        self.profile = os.path.join(self.dir, "profile.ini")
        # A temporary folder of the test's own (TMPDIR): the program's private folder
        # inside it is made fresh, whatever the machine's /tmp holds.
        self.tmp = os.path.join(self.dir, "tmpdir")
        os.mkdir(self.tmp, 0o700)
        # A stand-in "xdg-open" first on PATH records what the program opens, one line
        # per call, so no real browser or viewer starts on a test display.
        self.opener_bin = os.path.join(self.dir, "opener")
        os.makedirs(self.opener_bin)
        self.opened_log = os.path.join(self.dir, "opened.txt")
        opener = os.path.join(self.opener_bin, "xdg-open")
        with open(opener, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % self.opened_log)
        os.chmod(opener, 0o755)
        self.fifo = os.path.join(self.dir, "probe")
        os.mkfifo(self.fifo)
        os.mkfifo(self.fifo + ".out")
        self.process = None
        self.stdout = self.stderr = ""

    def add_engine(self, engine, name=None):
        """An engine file: a name from the program folder, or the path of a stand-in."""
        source = engine if os.path.isabs(engine) else os.path.join(BIN, engine)
        shutil.copy2(source, os.path.join(self.bin, name or os.path.basename(engine)))

    def write(self, name, text):
        with open(os.path.join(self.bin, name), "w") as f:
            f.write(text)

    def path(self, name):
        return os.path.join(self.bin, name)

    def set_profile(self, text):
        with open(self.profile, "w") as f:
            f.write(text)

    def read_profile(self):
        return open(self.profile).read() if os.path.exists(self.profile) else ""

    def trace_lines(self):
        """The lines of the program's trace file so far (none before it exists)."""
        path = self.path("trace_Lumivex.txt")
        return open(path, errors="replace").read().splitlines() if os.path.exists(path) else []

    def temp_folder(self):
        """The program's private temporary folder under the test's TMPDIR."""
        return os.path.join(self.tmp, "Lumivex-%d" % os.getuid())

    def opened(self):
        """What the program asked the desktop to open so far, one entry per call."""
        return open(self.opened_log).read().splitlines() if os.path.exists(self.opened_log) else []

    def start(self, display, *args, env=None):
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "WAYLAND"))}
        environment.update({
            "DISPLAY": display.name, "HOME": self.home, "NO_AT_BRIDGE": "1", "LUMIVEX_PROFILE": self.profile,
            "LUMIVEX_PROBE": self.fifo, "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local/state"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_RUNTIME_DIR": self.home,
            "TMPDIR": self.tmp,
            "PATH": self.opener_bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
        })
        environment.pop("GDK_BACKEND", None)
        # In the sanitizer build, memory the toolkit keeps for good is not reported.
        environment.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(os.path.dirname(__file__), "lsan.supp"))
        environment.update(env or {})
        self.out_file = open(os.path.join(self.dir, "stdout.txt"), "w")
        self.err_file = open(os.path.join(self.dir, "stderr.txt"), "w")
        self.process = subprocess.Popen([self.path("Lumivex"), *args], cwd=self.dir, env=environment,
                                        stdout=self.out_file, stderr=self.err_file)
        return self

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait(self, timeout=15.0):
        """The exit status; fails the test (and ends the program) when it does not end."""
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            fail("the program did not end within %.0f s" % timeout)
        self.collect()
        return status

    def collect(self):
        for f in (self.out_file, self.err_file):
            if not f.closed:
                f.close()
        self.stdout = open(os.path.join(self.dir, "stdout.txt")).read()
        self.stderr = open(os.path.join(self.dir, "stderr.txt")).read()

    def kill(self):
        if self.running():
            os.kill(self.process.pid, signal.SIGKILL)
            self.process.wait()

    def probe(self, request, timeout=20.0):
        """Sends one request to the probe and returns its decoded answer."""
        reply = os.open(self.fifo + ".out", os.O_RDONLY | os.O_NONBLOCK)
        try:
            def open_requests():
                try:
                    return os.open(self.fifo, os.O_WRONLY | os.O_NONBLOCK)
                except OSError as e:
                    if e.errno == errno.ENXIO and self.running():
                        return None  # the probe has not opened its end yet
                    if e.errno == errno.ENXIO:
                        self.collect()
                        fail("the program ended (status %s) before the probe answered; its standard error:\n%s"
                             % (self.process.returncode, self.stderr[-4000:]))
                    raise
            writer = wait_for(open_requests, timeout, what="the probe")
            os.write(writer, (request + "\n").encode())
            os.close(writer)
            data = b""
            end = time.monotonic() + timeout
            while not data.endswith(b"\n"):
                try:
                    chunk = os.read(reply, 65536)
                except BlockingIOError:
                    chunk = b""
                if chunk:
                    data += chunk
                    continue
                # An answer written just before the program ended is still read above.
                if not self.running():
                    self.collect()
                    fail("the program ended (status %s) while the probe was asked %s; its standard error:\n%s"
                         % (self.process.returncode, request, self.stderr[-4000:]))
                check(time.monotonic() < end, "no answer from the probe to " + request)
                time.sleep(0.02)
            return json.loads(data.decode())
        finally:
            os.close(reply)

    def exit_by_keys(self, display, timeout=15.0):
        """Alt+X on the main frame (focused first): the program must end with status 0."""
        display.xdotool("windowfocus", "--sync", self.x_window(display, "^Lumivex$")[-1])
        display.key("alt+x")
        status = self.wait(timeout)
        check(status == 0, "Alt+X: status %s: %s" % (status, self.stderr[-2000:]))

    def ensure_running(self, what):
        """Fails the test, with the program's status and standard error, when it ended."""
        if not self.running():
            self.collect()
            fail("the program ended (status %s) before %s; its standard error:\n%s"
                 % (self.process.returncode, what, self.stderr[-4000:]))

    def x_window(self, display, pattern, timeout=20.0):
        """The X windows named by pattern, once there are any, while the program runs."""
        def shown():
            self.ensure_running("a window named " + pattern)
            return display.windows_named(pattern)
        return wait_for(shown, timeout, what="a window named " + pattern)

    def windows(self):
        return self.probe("windows")["windows"]

    def window(self, **match):
        """The first window whose fields equal match, or None."""
        for w in self.windows():
            if all(w.get(k) == v for k, v in match.items()):
                return w
        return None

    def presents(self):
        return self.probe("frames")["presents"]

    def cleanup(self):
        self.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()


def click(display, window):
    """A left click in the middle of a window the probe reported."""
    x, y, w, h = window["rect"]
    display.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
    display.xdotool("click", "1")


def make_pair(folder):
    """A set of two 160 x 120 JPEG images p1.jpg and p2.jpg in a new folder; the name
    that loads both ("p1#2.jpg")."""
    os.mkdir(folder)
    for n in (1, 2):
        Image.new("RGB", (160, 120), (90 + 40 * n, 120, 200)).save(os.path.join(folder, "p%d.jpg" % n))
    return os.path.join(folder, "p1#2.jpg")


def crop(image, rect):
    x, y, w, h = rect
    return image.crop((x, y, x + w, y + h))


def mean_difference(a, b):
    """The mean absolute difference of two equally sized RGB images, in levels."""
    check(a.size == b.size, "images of different sizes %s and %s" % (a.size, b.size))
    pa, pb = a.tobytes(), b.tobytes()
    return sum(abs(x - y) for x, y in zip(pa, pb)) / len(pa)


def image_dialog_file_box(program):
    """The file name box of the image dialog (the text entry inside control 1120), while shown."""
    windows = program.windows()
    for w in windows:
        parent = w.get("parent", -1)
        if w.get("class") == "wxTextCtrl" and parent >= 0 and windows[parent].get("id") == 1120 and w.get("shown"):
            return w
    return None


def image_dialog_file_list(program):
    """The image dialog's file list (the list control inside control 1120), while shown:
    its rows ("items"), their rectangles and the selected rows."""
    windows = program.windows()
    for w in windows:
        parent = w.get("parent", -1)
        if "rects" in w and parent >= 0 and windows[parent].get("id") == 1120 and w.get("shown"):
            return w
    return None


def image_dialog_type_choice(program):
    """The image dialog's type choice (the choice inside control 1120)."""
    windows = program.windows()
    for w in windows:
        parent = w.get("parent", -1)
        if w.get("class") == "wxChoice" and parent >= 0 and windows[parent].get("id") == 1120:
            return w
    return None
