"""Boxes about bad input, one start of the program per case, on a desktop with a window
manager: each box is readable (no "Loading ..." box stays over it), names the path as the
user gave it and says why nothing was loaded; its caption is "ERROR" or "WARNING". A damaged panorama gives the boxes
of its failure and no more, and the information overlay over the empty view leaves no
trace once hidden."""
import os
import time

from lvgui import Display, Program, WindowManager, check, crop, wait_for
from test_view_scene import make_room


def damaged_panorama(program):
    room = make_room(program)
    with open(os.path.join(room, "main.xql"), "r+b") as f:
        data = f.read()
        f.seek(0)
        f.write(b"garbage!" * 10 + data[80:200])
        f.truncate()
    return room, "ERROR", "ERROR: Invalid Input Data Format! "


def missing_file(program):
    path = os.path.join(program.dir, "gui", "Bad", "NotHere.qxr")
    return path, "WARNING", "WARNING: Can't open file " + path


def empty_folder(program):
    folder = os.path.join(program.dir, "Empty Folder")
    os.makedirs(folder)
    # The panorama engine logs its boxes' texts without their captions.
    return folder, "WARNING", "Can't load images " + folder + "\n"


CASES = [("a damaged panorama", damaged_panorama), ("a missing file", missing_file),
         ("a folder without images", empty_folder)]


def first_box(display, program):
    """The caption of the first box, once one shows (seen through X: the panorama
    engine's boxes are not the program's toolkit windows), and the program's windows then."""
    caption = wait_for(lambda: next(box_windows(display), (None, None))[0], what="a message box")
    return caption, program.windows()


def box_windows(display):
    """(caption, window) of each box on the screen, the caption as the window has it (the
    search matches names regardless of case)."""
    for window in display.windows_named("^(Lumivex )?(error|warning)$"):
        yield display.xdotool("getwindowname", window).strip(), window


def noticed(program, logged_text):
    """The box's text as the trace log has it."""
    def logged():
        with open(program.path("trace_Lumivex.txt"), encoding="latin-1") as f:
            log = f.read()
        return logged_text in log
    try:
        wait_for(logged, timeout=5, what="the box in the trace log")
        return True
    except SystemExit:
        return False


def dismiss_boxes(display, program):
    """Return on each box while one shows (its OK, as a user answers); their captions.
    The boxes are seen through X: the panorama engine's boxes are not the program's
    toolkit windows."""
    captions, quiet = [], 0
    for _ in range(12):
        time.sleep(1.0)
        box = next(box_windows(display), None)
        if not box:
            quiet += 1
            if quiet == 3:  # a box that follows another comes within a second or two
                return captions
            continue
        quiet = 0
        captions.append(box[0])
        display.xdotool("windowfocus", "--sync", box[1])
        display.key("Return")
    return captions


def text_pixels(image):
    """Pixels that stand out from the picture's commonest grey (text on a cleared view)."""
    grey = list(image.convert("L").getdata())
    ground = max(set(grey), key=grey.count)
    return sum(1 for p in grey if abs(p - ground) > 60)


def check_after_damage(display, program):
    """After the damaged panorama: the two boxes of the failure (the file's format, the
    document that cannot show it) and no third; the overlay shown over the empty view and
    hidden again leaves nothing behind."""
    captions = dismiss_boxes(display, program)
    check(captions == ["ERROR", "Lumivex ERROR"], "the boxes of one damaged file: %s" % captions)
    frame = program.x_window(display, "^Lumivex$")[-1]
    display.xdotool("windowfocus", "--sync", frame)
    view = wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
    x, y, w, h = view["rect"]
    corner = [x, y, min(w, 400), 60]
    shot = lambda name: crop(display.screenshot(os.path.join(program.dir, name)), corner)
    display.key("grave")
    for size in (("900", "700"), ("820", "640")):
        frames = program.presents()
        display.xdotool("windowsize", frame, *size)
        wait_for(lambda: program.presents() > frames, what="a frame of the new size")
        time.sleep(0.5)
    shown = text_pixels(shot("overlay_on.png"))
    check(shown > 20, "no overlay over the empty view: %d pixels of text" % shown)
    frames = program.presents()
    display.key("grave")
    wait_for(lambda: program.presents() > frames, what="a frame without the overlay")
    time.sleep(0.5)
    left = text_pixels(shot("overlay_off.png"))
    check(left == 0, "the overlay hidden leaves %d pixels of text behind: it was drawn over the last frames" % left)


def run_case(what, make):
    with Display("1920x1080x24") as display, WindowManager(display), Program("error_boxes", config="") as program:
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n')
        argument, caption, logged_text = make(program)
        program.start(display, argument)
        shown, windows = first_box(display, program)
        check(shown == caption, "%s: the first box is captioned %r, not %r" % (what, shown, caption))
        covering = [w for w in windows if w["type"] == "CStatusDlg" and w["shown"]]
        check(not covering, "%s: the \"Loading ...\" box is still up over the box %r" % (what, shown))
        check(noticed(program, logged_text), "%s: no box with %r (see %s)"
              % (what, logged_text, program.path("trace_Lumivex.txt")))
        if make is damaged_panorama:
            check_after_damage(display, program)


def main():
    for what, make in CASES:
        run_case(what, make)
    print("ok")


if __name__ == "__main__":
    main()
