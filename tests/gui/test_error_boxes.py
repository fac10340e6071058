"""Boxes about bad input, one start of the program per case, on a desktop with a window
manager: each box is readable (no "Loading ..." box stays over it) and names the path as
the user gave it; its caption is "ERROR" or "WARNING"."""
import os
import time

from lvgui import Display, Program, WindowManager, check, wait_for
from test_view_scene import make_room


def damaged_panorama(program):
    room = make_room(program)
    with open(os.path.join(room, "main.xql"), "r+b") as f:
        data = f.read()
        f.seek(0)
        f.write(b"garbage!" * 10 + data[80:200])
        f.truncate()
    return room, "ERROR", "Invalid Input Data Format! "


def missing_file(program):
    path = os.path.join(program.dir, "gui", "Bad", "NotHere.qxr")
    return path, "WARNING", "Can't open file " + path


CASES = [("a damaged panorama", damaged_panorama), ("a missing file", missing_file)]


def first_box(program):
    """The first message box, once it shows, with the windows shown beside it."""
    def shown():
        windows = program.windows()
        box = next((w for w in windows if w["type"] == "wxGenericMessageDialog" and w["shown"]), None)
        return (box, windows) if box else None
    return wait_for(shown, what="a message box")


def noticed(program, caption, text):
    """The box's caption and text as the trace log has them ("caption: text")."""
    def logged():
        with open(program.path("trace_Lumivex.txt"), encoding="latin-1") as f:
            log = f.read()
        return (caption + ": " + text) in log
    try:
        wait_for(logged, timeout=5, what="the box in the trace log")
        return True
    except SystemExit:
        return False


def run_case(what, make):
    with Display("1920x1080x24") as display, WindowManager(display), Program("error_boxes", config="") as program:
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n')
        argument, caption, text = make(program)
        program.start(display, argument)
        box, windows = first_box(program)
        check(box["label"] == caption, "%s: the first box is captioned %r, not %r" % (what, box["label"], caption))
        covering = [w for w in windows if w["type"] == "CStatusDlg" and w["shown"]]
        check(not covering, "%s: the \"Loading ...\" box is still up over the box %r" % (what, box["label"]))
        check(noticed(program, caption, text), "%s: no box %r with %r (see %s)"
              % (what, caption, text, program.path("trace_Lumivex.txt")))


def main():
    for what, make in CASES:
        run_case(what, make)
    print("ok")


if __name__ == "__main__":
    main()
