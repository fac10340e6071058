#!/usr/bin/python3
"""Batch mode never loads the module's UI library: the program run from the command line
on a set of two photographs (saved), and on a set whose first picture cannot be read (a
message to the user, which goes to standard error), each under strace with DISPLAY set. Neither run opens lvpanoui.so or
connects to a display server.

usage: ui_batch_check.py BIN_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

BIN = os.path.abspath(sys.argv[1])


def check(condition, what):
    if not condition:
        raise SystemExit("FAIL: " + what)


def traced(folder, name, args):
    trace = os.path.join(folder, name + ".trace")
    env = dict(os.environ, DISPLAY=":97", LUMIVEX_PROFILE=os.path.join(folder, "profile.ini"))
    env.pop("WAYLAND_DISPLAY", None)
    result = subprocess.run(["strace", "-f", "-qq", "-e", "trace=open,openat,connect", "-o", trace,
                             os.path.join(BIN, "Lumivex")] + args,
                            cwd=folder, env=env, capture_output=True, text=True, timeout=120)
    with open(trace) as f:
        lines = f.read().splitlines()
    return result, lines


def main():
    folder = tempfile.mkdtemp(prefix="ui_batch_")
    try:
        os.mkdir(os.path.join(folder, "pair"))
        for n in (1, 2):
            Image.new("RGB", (160, 120), (90, 120, 200)).save(os.path.join(folder, "pair", "p%d.jpg" % n))
        os.mkdir(os.path.join(folder, "broken"))
        with open(os.path.join(folder, "broken", "bad_1.jpg"), "wb") as f:
            f.write(b"\xff\xd8 not a picture")
        shutil.copy(os.path.join(folder, "pair", "p2.jpg"), os.path.join(folder, "broken", "bad_2.jpg"))
        runs = [
            ("saved", ["-o", "out.qxr", "pair/p1#2.jpg"], 0, None),
            ("unreadable", ["-o", "bad.qxr", "broken/bad_1#2.jpg"], 1, "bad_1.jpg:"),
        ]
        for name, args, status, message in runs:
            result, lines = traced(folder, name, args)
            check(result.returncode == status, "%s: exit %d: %s" % (name, result.returncode, result.stderr))
            if message:
                check(message in result.stderr, "%s: the message reached the user: %r" % (name, result.stderr))
            check(any("Lumivex.dlf" in l for l in lines), "%s: the trace sees the module load" % name)
            opened = [l for l in lines if "lvpanoui.so" in l]
            check(not opened, "%s: the UI library is opened: %r" % (name, opened))
            displays = [l for l in lines if "connect(" in l and (".X11-unix" in l or "wayland" in l)]
            check(not displays, "%s: a display connection: %r" % (name, displays))
        check(os.path.isdir(os.path.join(folder, "out.qxr")), "the saved run wrote its panorama")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("batch without the UI library: ok")


if __name__ == "__main__":
    main()
