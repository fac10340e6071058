#!/usr/bin/python3
"""The scene clipboard through lvtool under a virtual X display (run under with-xvfb),
checked with xclip: "scene copy" offers "Vantor 3D data" holding exactly the bytes of a
plain save, "scene paste" loads what another program put there and reports plain text
as no scene; without a display both fail with a clear message.

usage: clipboard_tool.py LVTOOL
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import chunkcheck  # noqa: E402
from toolcheck import expect, finish, work_folder  # noqa: E402
import importer_scripts  # noqa: E402

LVTOOL = sys.argv[1] if len(sys.argv) > 1 else "lvtool"
WORK = None
FORMAT = "Vantor 3D data"


def run(*args, env=None):
    return subprocess.run([LVTOOL, *args], capture_output=True, timeout=60, env=env)


def xclip(*args, data=None):
    if "-i" in args:
        # xclip stays behind to serve what it put there: it must not hold our pipes.
        return subprocess.run(["xclip", "-selection", "clipboard", *args], input=data, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=20)
    return subprocess.run(["xclip", "-selection", "clipboard", *args], capture_output=True, timeout=20)


def wait_for_clipboard(offered, what, timeout=30):
    """Polls until offered() is true; a check that fails when it never is."""
    deadline = time.monotonic() + timeout
    while not offered():
        if time.monotonic() > deadline:
            expect(False, "the clipboard never held " + what)
            return
        time.sleep(0.05)


def main():
    global WORK
    WORK = work_folder("clipboard_tool")
    script = os.path.join(WORK, "nodes.txt")
    open(script, "w").write(importer_scripts.FIXTURES["nodes"]().text())
    scene = os.path.join(WORK, "a.3d")
    expect(run("scene", "import", script, "--save", scene).returncode == 0, "the scene is saved")
    plain = os.path.join(WORK, "plain.3d")
    expect(run("scene", "convert", scene, plain, "--plain").returncode == 0, "a plain save of the scene")
    expected = open(plain, "rb").read()
    for path in (scene, plain):
        try:
            chunkcheck.check(path)
        except chunkcheck.Problem as e:
            expect(False, "%s: %s" % (os.path.basename(path), e))

    headless = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for args in (("scene", "copy", scene), ("scene", "paste")):
        result = run(*args, env=headless)
        expect(result.returncode != 0 and b"no clipboard" in result.stderr,
               "%s without a display fails clearly: %s" % (args[1], result.stderr))

    if not os.environ.get("DISPLAY"):
        expect(False, "run under with-xvfb: no display")
        return 1
    os.environ["GDK_BACKEND"] = "x11"
    owner = subprocess.Popen([LVTOOL, "scene", "copy", scene, "--serve", "60"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    # The toolkit may take a while to start on a loaded machine: wait for the owner to
    # claim the clipboard, for as long as it lives, up to half a minute.
    targets = b""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and owner.poll() is None:
        targets = xclip("-t", "TARGETS", "-o").stdout
        if FORMAT.encode() in targets:
            break
        time.sleep(0.1)
    expect(FORMAT.encode() in targets.splitlines(), "the clipboard offers %r: %r" % (FORMAT, targets))
    got = xclip("-t", FORMAT, "-o").stdout
    expect(got == expected, "the clipboard holds the bytes of a plain save (%d against %d)" % (len(got), len(expected)))
    clip = os.path.join(WORK, "clip.3d")
    open(clip, "wb").write(got)
    try:
        chunkcheck.check(clip)
    except chunkcheck.Problem as e:
        expect(False, "the clipboard's bytes: %s" % e)
    owner.kill()
    owner.wait()

    # Another program's scene, pasted. xclip's parent returns before its child (which
    # serves the data) has told the server it owns the clipboard: wait until the clipboard
    # really offers what was put there, however slowly the child gets to run.
    xclip("-t", FORMAT, "-i", plain)
    wait_for_clipboard(lambda: xclip("-t", FORMAT, "-o").stdout == expected, "the scene put there by xclip")
    pasted = run("scene", "paste")
    loaded = run("scene", "load", plain)
    expect(pasted.returncode == 0 and pasted.stdout == loaded.stdout,
           "paste prints the scene put there: %s" % pasted.stderr)
    xclip("-i", data=b"just some text")
    wait_for_clipboard(lambda: FORMAT.encode() not in xclip("-t", "TARGETS", "-o").stdout.splitlines()
                       and xclip("-o").stdout == b"just some text", "the text put there by xclip")
    pasted = run("scene", "paste")
    expect(pasted.returncode != 0 and b"no scene" in pasted.stderr, "plain text is no scene: %s" % pasted.stderr)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
