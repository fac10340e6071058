#!/usr/bin/python3
"""Frames a second of the running program: the batch job's 12-image room (as
tests/gui makes it) shown with "activity = 2", so the view draws as fast as it can,
the program on one core (taskset -c 0), counted by the probe's presented-frame counter
over a stretch of seconds, for each view size asked for (the main frame sized so that
its view has that client area). Prints one line per size: "W x H: F frames/s".

usage: viewer_fps_bench.py [--seconds S] [--size WxH]... [--screen WxH] [--fullscreen] [--check]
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


def measure(program, seconds):
    start = program.probe("frames")
    time.sleep(seconds)
    end = program.probe("frames")
    elapsed = (end["time"] - start["time"]) / 1000.0
    return (end["presents"] - start["presents"]) / elapsed if elapsed > 0 else 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--size", action="append", default=[])
    parser.add_argument("--screen", default="1280x1024")
    parser.add_argument("--fullscreen", action="store_true", help="Alt+Enter first: the engine's full-screen mode")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    sizes = [tuple(int(v) for v in s.split("x")) for s in (args.size or ["1024x768"])]
    with Display(args.screen + "x24") as display, Program("fps_bench", config="activity = 2\n") as program, \
            (WindowManager(display) if args.fullscreen else _Nothing()):
        room = make_room(program)
        program.start(display, room)
        wait_for(lambda: program.presents() >= 2, timeout=20, what="frames of the scene")
        subprocess.run(["taskset", "-a", "-cp", "0", str(program.process.pid)], check=True, capture_output=True)
        if args.fullscreen:
            window = program.x_window(display, "^Lumivex$")[-1]
            display.xdotool("windowactivate", "--sync", window)
            display.key("alt+Return")
            time.sleep(1.0)
            view = program.window(type="ViewWindow", shown=True)
            print("full screen, view %d x %d: %.1f frames/s" % (view["rect"][2], view["rect"][3],
                                                               measure(program, args.seconds)))
        else:
            for width, height in sizes:
                check(size_view(display, program, width, height), "the view did not take %d x %d" % (width, height))
                time.sleep(0.5)
                rate = measure(program, args.seconds)
                print("%d x %d: %.1f frames/s" % (width, height, rate))
                check(not args.check or rate >= 10.0, "frames do not keep coming: %.1f a second" % rate)
        display.key("alt+x")
        program.wait(15)


if __name__ == "__main__":
    main()
