"""The status bar: pane 0 shows the frame's size, pane 1 the panorama module's status texts
(":MAIN.SHOW.STATUS"); Space (33019) on a loaded ring runs the module's stitching, whose
texts arrive in pane 1."""
import os
import re
import subprocess

from lvgui import Display, Program, check, wait_for
from test_documents import exit_program
from test_view_scene import SOURCE

CONFIG = "intro show = 0\nauto play mode = 0\n"


def panes(program):
    return program.window(id=4000)["panes"]


def main():
    with Display() as display, Program("status", config=CONFIG) as program:
        ring = program.path("ring")
        subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "tools/ringgen/ringgen.py"), "--count", "6",
                        "--width", "160", "--height", "120", "--seed", "3", ring], check=True, capture_output=True)
        program.set_profile('[Settings]\n"AutoStitch"=dword:00000000\n"AutoPreview"=dword:00000000\n')
        program.start(display, os.path.join(ring, "IMG_0001#6.jpg"))
        frame = wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        wait_for(lambda: program.presents() >= 1, what="a frame of the ring")
        w, h = frame["rect"][2:]
        check(panes(program)[0] == " %d x %d" % (w, h), "pane 0 reads %r for %d x %d" % (panes(program)[0], w, h))
        before = panes(program)[1]
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[0])
        display.key("space")
        text = wait_for(lambda: (lambda t: t if t != before and re.match(r"(Stitching|Image|Correction)", t) else None)(
            panes(program)[1]), timeout=20, what="the module's stitching text in pane 1")
        print("pane 1:", text.splitlines()[0] if text else text)
        exit_program(program)
    print("ok")


if __name__ == "__main__":
    main()
