#!/usr/bin/python3
"""Frames a second of the running program: the batch job's 12-image room (as
tests/gui makes it) shown with "activity = 2", so the view draws as fast as it can,
the program pinned to one core (taskset -c 0) or to a list of cores (--cores), counted
by the probe's presented-frame counter over a stretch of seconds, for each view size
asked for (the main frame sized so that its view has that client area). Prints one line
per size: "W x H: F frames/s".

usage: viewer_fps_bench.py [--seconds S] [--size WxH]... [--screen WxH] [--fullscreen] [--full-screen WxH]
                           [--full-mode WxHxBPP] [--tree] [--info] [--table] [--core N | --cores LIST]
                           [--perf PREFIX] [--check]
--tree: the tree pane beside the view ("split screen = 1"); --info: the info overlay on ("ShowInfo").
--table: every figure issue 36 asks for: bare, with the tree pane, with the info overlay, each at
1024 x 768, 1280 x 1024 and full screen, then the table of them.
--full-mode WxHxBPP: full screen in that saved mode (e.g. 800x600x16, drawn at that size and scaled
up to the screen) instead of the engine's default, the screen's own mode (its size, 32 bits).
--cores LIST: the program pinned to those cores (taskset's list, e.g. 0-3 or 0,2,4,6), so the
rasteriser draws each frame on as many; --core N pins it to one. Given more than once, every
figure is measured on each list in turn in one program session ("--cores 2 --cores 2-5": one
core against four in the same run), each line naming its cores.
--perf PREFIX: a perf profile of each figure (the figure itself then drops by perf's cost).
--check: fail unless frames keep coming all the time (at least one every 100 ms), as
"activity = 2" asks; the figures are printed, never judged (the ctest entry viewer_fps).
(run with PYTHONPATH=tests/gui and the gui tests' environment, as ctest gives it)
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gui"))

from lvgui import Display, Program, WindowManager, check, wait_for  # noqa: E402
from test_view_scene import make_room  # noqa: E402


class _Nothing:
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        return False


def frame_window(program):
    return program.window(type="CMainWnd", shown=True)


def size_view(display, program, width, height):
    """Sizes the main frame until its view's client area is width x height."""
    for _ in range(4):
        view = program.window(type="ViewWindow", shown=True)
        vx, vy, vw, vh = view["rect"]
        if (vw, vh) == (width, height):
            return True
        fx, fy, fw, fh = frame_window(program)["rect"]
        window = program.x_window(display, "^Lumivex$")[-1]
        display.xdotool("windowsize", "--sync", window, str(fw + width - vw), str(fh + height - vh))
        time.sleep(0.3)
    view = program.window(type="ViewWindow", shown=True)
    return tuple(view["rect"][2:]) == (width, height)


def measure(program, seconds, perf=None):
    """Frames a second over seconds; with perf, a profile of the program meanwhile
    (user-space call graphs from perf's cpu-clock, which needs no kernel privileges)."""
    recorder = None
    if perf:
        recorder = subprocess.Popen(["perf", "record", "-e", "cpu-clock", "--call-graph", "dwarf,16384", "-o", perf,
                                     "-p", str(program.process.pid), "--", "sleep", str(seconds)],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = program.probe("frames")
    time.sleep(seconds)
    end = program.probe("frames")
    if recorder:
        recorder.wait(timeout=seconds + 120)
    elapsed = (end["time"] - start["time"]) / 1000.0
    return (end["presents"] - start["presents"]) / elapsed if elapsed > 0 else 0.0


# The tree pane beside the view, as the configuration's "split screen" asks for it.
TREE_PANE = "split screen = 1\nsplit width = 160\n"
# The info overlay on from the start: the back-quote key's setting, as the profile keeps it.
INFO_PROFILE = '[Settings]\n"ShowInfo"=dword:00000001\n'


def pin(program, cores):
    """Every thread of the program on those cores (taskset's list); the rasteriser reads the
    process's affinity at every call, so the next frame is drawn on as many."""
    subprocess.run(["taskset", "-a", "-cp", cores, str(program.process.pid)], check=True, capture_output=True)
    time.sleep(0.5)


def cores_label(args, cores):
    return ", cores %s" % cores if args.cores else ""


def cores_tag(args, cores):
    return "-cores" + cores.replace(",", "_") if args.cores else ""


def run(args, sizes, fullscreen, tree, info, label=""):
    """One program session: the view at each size (or full screen), one line per figure."""
    config = "activity = 2\n" + (TREE_PANE if tree else "")
    rates = []
    with Display(args.screen + "x24" if not fullscreen else args.full_screen + "x24") as display, \
            Program("fps_bench", config=config) as program, \
            (WindowManager(display) if fullscreen else _Nothing()):
        profile = INFO_PROFILE if info else ""
        if fullscreen and args.full_mode:
            # The engine's saved full-screen mode (else its default, the screen's own).
            w, h, bpp = (int(v) for v in args.full_mode.split("x"))
            profile += '[Fullscreen]\n"Width"=dword:%08x\n"Height"=dword:%08x\n"BPP"=dword:%08x\n' % (w, h, bpp)
        if profile:
            program.set_profile(profile)
        room = make_room(program)
        program.start(display, room)
        wait_for(lambda: program.presents() >= 2, timeout=20, what="frames of the scene")
        if tree:
            wait_for(lambda: any("tree" in w and w["shown"] for w in program.windows()), what="the tree pane")
        core_sets = args.cores or [str(args.core)]
        pin(program, core_sets[0])
        if fullscreen:
            window = program.x_window(display, "^Lumivex$")[-1]
            display.xdotool("windowactivate", "--sync", window)
            display.key("alt+Return")
            # Full screen hides the bars; the view covers the whole screen, whatever the mode.
            wait_for(lambda: not any(w.get("type") == "wxAuiToolBar" and w.get("shown") for w in program.windows()),
                     what="the bars to go for full screen")
            time.sleep(1.0)
            view = program.window(type="ViewWindow", shown=True)
            for cores in core_sets:
                pin(program, cores)
                rate = measure(program, args.seconds, args.perf and "%s-full%s.data" % (args.perf, cores_tag(args, cores)))
                rates.append(rate)
                print("%sfull screen (%s), view %d x %d%s: %.1f frames/s" % (
                    label, args.full_mode or "the screen's own", view["rect"][2], view["rect"][3],
                    cores_label(args, cores), rate), flush=True)
        else:
            for width, height in sizes:
                check(size_view(display, program, width, height), "the view did not take %d x %d" % (width, height))
                time.sleep(0.5)
                for cores in core_sets:
                    pin(program, cores)
                    rate = measure(program, args.seconds,
                                   args.perf and "%s-%dx%d%s.data" % (args.perf, width, height, cores_tag(args, cores)))
                    rates.append(rate)
                    print("%s%d x %d%s: %.1f frames/s" % (label, width, height, cores_label(args, cores), rate),
                          flush=True)
                    check(not args.check or rate >= 10.0, "frames do not keep coming: %.1f a second" % rate)
        display.key("alt+x")
        program.wait(15)
    return rates


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--size", action="append", default=[])
    parser.add_argument("--screen", default="1280x1024", help="the X screen of the windowed sizes")
    parser.add_argument("--full-screen", default="1920x1080", help="the X screen of --fullscreen")
    parser.add_argument("--fullscreen", action="store_true", help="Alt+Enter first: the engine's full-screen mode")
    parser.add_argument("--full-mode", help="WxHxBPP: the saved full-screen mode the engine switches to "
                                            "(default: none saved, so the screen's own)")
    parser.add_argument("--tree", action="store_true", help="the tree pane shown beside the view")
    parser.add_argument("--info", action="store_true", help="the info overlay shown (the back-quote key)")
    parser.add_argument("--table", action="store_true",
                        help="bare, with the tree pane and with the info overlay, each at 1024 x 768 and "
                             "1280 x 1024 (on a 1920 x 1200 screen unless --screen says otherwise) and full screen")
    parser.add_argument("--core", type=int, default=0, help="the one core the program runs on")
    parser.add_argument("--cores", action="append", default=[],
                        help="the cores the program runs on, as taskset lists them (e.g. 0-3); overrides --core; "
                             "given again, each figure is measured on each list in turn in the same session, e.g. "
                             "--cores 2 --cores 2-5 for one core against four")
    parser.add_argument("--perf", help="record a perf profile of each figure into PREFIX-<size>.data")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    sizes = [tuple(int(v) for v in s.split("x")) for s in (args.size or ["1024x768"])]
    if not args.table:
        run(args, sizes, args.fullscreen, args.tree, args.info)
        return
    check(len(args.cores) <= 1, "--table measures on one list of cores")
    if "--screen" not in sys.argv:
        args.screen = "1920x1200"
    table = []
    for name, tree, info in (("bare", False, False), ("tree pane", True, False), ("info overlay", False, True)):
        rates = run(args, [(1024, 768), (1280, 1024)], False, tree, info, name + ": ")
        rates += run(args, [], True, tree, info, name + ": ")
        table.append((name, rates))
    print("%-14s %10s %10s %10s" % ("frames/s", "1024x768", "1280x1024", "full " + args.full_screen))
    for name, rates in table:
        print("%-14s %10.1f %10.1f %10.1f" % (name, rates[0], rates[1], rates[2]))


if __name__ == "__main__":
    main()
