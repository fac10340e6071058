"""What the hotspot window tests share: the program started on a two-photograph set with
the default spot picture in its folder, and Insert opening dialog 184."""
import os
import shutil

from PIL import Image

from lvgui import BIN, wait_for


def start_on_pair(display, program, settings=""):
    """Starts the program on a set of two plain photographs; returns the view once its
    first frame is on the screen. settings: more lines of the settings file's [Settings]."""
    shutil.copytree(os.path.join(BIN, "Hotspot"), program.path("Hotspot"))
    os.mkdir(os.path.join(program.dir, "pair"))
    for n in (1, 2):
        Image.new("RGB", (160, 120), (90, 120, 200)).save(os.path.join(program.dir, "pair", "p%d.jpg" % n))
    program.set_profile('[Settings]\n"AutoStitch"=dword:00000000\n"AutoPreview"=dword:00000000\n' + settings)
    program.start(display, os.path.join(program.dir, "pair", "p1#2.jpg"))
    view = wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
    wait_for(lambda: program.presents() >= 1, what="a frame of the set")
    return view


def insert(program, display, main_window):
    """Insert in the frame; returns dialog 184 once it shows."""
    display.xdotool("windowfocus", "--sync", main_window)
    display.key("Insert")
    return wait_for(lambda: program.window(id=184, shown=True), what="dialog 184 after Insert")
