"""The status bar: pane 0 shows the frame's size, pane 1 the panorama module's status texts
(":MAIN.SHOW.STATUS"). Space (33019) on a loaded ring runs the module's stitching: the
module presses the main bar's Stitch button while it runs, each trial's "Image %d  :
angle ..." line passes through pane 1, and at the end the button comes up again and pane
1 tells the result: "File SET is stitched successfully!" (outside batch mode the
stitching saves nothing; SET is the loaded set's name)."""
import os
import re
import subprocess

from lvgui import Display, Program, check, wait_for
from test_documents import exit_program
from test_view_scene import SOURCE

CONFIG = "intro show = 0\nauto play mode = 0\n"
STITCH = 33019


def panes(program):
    return program.window(id=4000)["panes"]


def tool(program, command):
    """The main bar's tool of that command, as the probe reports it."""
    return next(t for w in program.windows() for t in w.get("tools", []) if t["id"] == command)


def stitch_with_space(display, program, frame, timeout=60):
    """Space over the focused frame stitches the loaded ring as described above; returns
    the image numbers whose trial lines pane 1 showed and pane 1's last text."""
    check(not tool(program, STITCH)["pressed"], "the Stitch button is pressed before Space")
    display.xdotool("windowfocus", "--sync", frame)
    display.key("space")
    wait_for(lambda: tool(program, STITCH)["pressed"], what="the module to press the Stitch button")
    shown = set()

    def ended():
        windows = program.windows()
        pane = next(w for w in windows if w["id"] == 4000)["panes"][1]
        line = re.match(r"Image (\d+)  : angle -?\d+\.\d  tilt -?\d+\.\d  stitch \d+\.\d$", pane)
        if line:
            shown.add(int(line.group(1)))
        pressed = next(t for w in windows for t in w.get("tools", []) if t["id"] == STITCH)["pressed"]
        return shown and not pressed and pane.endswith(" is stitched successfully!") and pane
    pane = wait_for(ended, timeout=timeout, step=0.1, what="the end of the stitching (trial lines of images %s)" % shown)
    return shown, pane


def start_on_ring(display, program, width=160, height=120, seed=3, settings=""):
    """The program started on a ring of six generated views (no stitching or preview on
    loading; settings adds profile lines of [Settings])."""
    ring = program.path("ring")
    subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "tools/ringgen/ringgen.py"), "--count", "6",
                    "--width", str(width), "--height", str(height), "--seed", str(seed), ring],
                   check=True, capture_output=True)
    program.set_profile('[Settings]\n"AutoStitch"=dword:00000000\n"AutoPreview"=dword:00000000\n' + settings)
    program.start(display, os.path.join(ring, "IMG_0001#6.jpg"))


def main():
    with Display() as display, Program("status", config=CONFIG) as program:
        start_on_ring(display, program)
        frame = wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        wait_for(lambda: program.presents() >= 1, what="a frame of the ring")
        w, h = frame["rect"][2:]
        check(panes(program)[0] == " %d x %d" % (w, h), "pane 0 reads %r for %d x %d" % (panes(program)[0], w, h))
        shown, pane = stitch_with_space(display, program, program.x_window(display, "^Lumivex$")[0])
        check(len(shown) >= 3 and shown <= set(range(1, 7)), "pane 1 showed the trial lines of images %s"
              % sorted(shown))
        check(pane == "File %s is stitched successfully!" % program.path("ring/IMG_0001#6.jpg"),
              "pane 1 at the end: %r" % pane)
        exit_program(program)
    print("ok")


if __name__ == "__main__":
    main()
