#!/usr/bin/python3
"""A batch job never loads the window toolkit: the program decides from its command line
alone, before it loads anything, and runs the job without the window program's library.

The dynamic loader's own account (LD_DEBUG=libs, written to files of this test) lists
every library the process looks for, at start and later through dlopen. For a batch job
that succeeds (a generated ring, saved as a panorama folder with its web page) and for
one whose input is missing, with and without a display named in the environment, the
account must name no library of the toolkit (wx, GTK, GDK, cairo, X11, Pango) and none
of our libraries that link it (the window program, the module's dialogs, the render
engine). As a check that the account is read right, it must name the libraries a batch
job does load, and an interactive start must name the window program and the toolkit.

usage: batch_libraries.py PROGRAM"""
import glob
import os
import re
import subprocess
import sys
import tempfile

PROGRAM = os.path.abspath(sys.argv[1])
SOURCE = os.environ.get("LV_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
GENERATOR = os.path.join(SOURCE, "tools", "ringgen", "ringgen.py")

TOOLKIT = re.compile(r"lib(wx_\w+|gtk-3|gdk-3|gdk_pixbuf|cairo|X11|pango)[-\w.]*\.so|"
                     r"lvviewer\.so|lvpanoui\.so|lvpopup\.so|QXRrend\.dlr")
BATCH_LIBRARIES = ("Lumivex.dlf", "libjpeg.so", "libc.so")


def loader_account(folder, name, args, display):
    """Runs the program with the loader's account on; its exit status, output and
    account (the text of every file the loader wrote for the process tree)."""
    account = os.path.join(folder, "ld-" + name)
    env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(LD_DEBUG="libs", LD_DEBUG_OUTPUT=account, HOME=folder,
               LUMIVEX_PROFILE=os.path.join(folder, name + ".ini"),
               XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_STATE_HOME=os.path.join(folder, "state"))
    if display:
        env["DISPLAY"] = display
    run = subprocess.run([PROGRAM] + args, env=env, cwd=folder, capture_output=True, text=True, timeout=120)
    text = "".join(open(path, errors="replace").read() for path in sorted(glob.glob(account + ".*")))
    return run, text


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    with tempfile.TemporaryDirectory(dir=os.environ.get("LV_TEST_TMP")) as folder:
        subprocess.run(["/usr/bin/python3", GENERATOR, folder, "--count", "12", "--width", "320", "--height", "240",
                        "--pan-jitter", "2", "--exposure", "20"], check=True, stdout=subprocess.DEVNULL)
        series = os.path.join(folder, "IMG_0001#12.jpg")
        jobs = [("stitched", ["/htm", "-o", os.path.join(folder, "out.qxr"), series], 0),
                ("missing", ["-o", os.path.join(folder, "none.qxr"), os.path.join(folder, "missing.jpg")], 1)]
        for display in (None, ":97"):
            for name, args, status in jobs:
                what = "%s job (display %s)" % (name, display or "unset")
                run, text = loader_account(folder, "%s-%s" % (name, "x" if display else "none"), args, display)
                if run.returncode != status:
                    fail("%s ended with %d, not %d: %s" % (what, run.returncode, status, run.stderr.strip()))
                for library in BATCH_LIBRARIES:
                    if library not in text:
                        fail("%s: the loader's account does not name %s; is it read right?" % (what, library))
                found = sorted(set(match.group(0) for match in TOOLKIT.finditer(text)))
                if found:
                    fail("%s loaded what only a window needs: %s" % (what, ", ".join(found)))
        if not os.path.isfile(os.path.join(folder, "out.qxr", "main.xql")) or \
                not os.path.isfile(os.path.join(folder, "out.html")):
            fail("the stitched job wrote no panorama folder with its page: %s" % os.listdir(folder))

        # An interactive start (no batch arguments) where the display does not answer: the
        # window program and its toolkit are loaded, and the program says it needs a display.
        run, text = loader_account(folder, "window", [], ":97")
        if run.returncode != 2 or "a window needs a display" not in run.stderr:
            fail("interactive start without a reachable display: %d %s" % (run.returncode, run.stderr.strip()))
        for library in ("lvviewer.so", "libwx_gtk3u_core"):
            if library not in text:
                fail("an interactive start did not load %s" % library)
    print("ok")


if __name__ == "__main__":
    main()
