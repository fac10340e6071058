"""What the hotspot window tests share: the program started on a two-photograph set with
the default spot picture in its folder, Insert opening dialog 184, and the view's picture
compared before and after."""
import os
import shutil

from PIL import Image, ImageChops

from lvgui import BIN, check, crop, wait_for, wait_for_settled_frames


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


# Grey levels by which a pixel must differ to count as changed.
CHANGED = 40


def view_shot(display, program, view, name):
    wait_for_settled_frames(program)
    return crop(display.screenshot(os.path.join(program.dir, name + ".png")), view["rect"]).convert("L")


def changed_pixels(before, after):
    difference = ImageChops.difference(before, after)
    w, h = difference.size
    return [(x, y) for y in range(h) for x in range(w) if difference.getpixel((x, y)) > CHANGED]


def centre_of(pixels):
    return (sum(x for x, _ in pixels) / len(pixels), sum(y for _, y in pixels) / len(pixels))


def close_dialog(program, display, key):
    display.key(key)
    wait_for(lambda: not program.window(id=184, shown=True), what="the dialog to close on " + key)


def status_text(program):
    """The status bar's message pane: the mode a command entered, the link under the
    pointer, or the place of the link being dragged."""
    return program.window(id=4000)["panes"][1].strip()


def wait_for_status(program, text, timeout=30.0):
    """Waits until the message pane reads text (the program has taken the input that
    leads there)."""
    return wait_for(lambda: status_text(program) == text, timeout, what="the status %r (it reads %r)"
                    % (text, status_text(program)))


def wait_for_settled_area(program, frames=30, timeout=90.0):
    """Waits until the dragged link comes to rest; returns the pane's "NAME: area = pan,
    tilt, width, height" text. The navigation's inertia carries the link on after the
    pointer stops, by a little less each cycle, so the place it comes to rest depends on
    the pointer's travel alone; how long that takes depends on how fast the program
    cycles. The view presents a frame each cycle of a drag: the place counts as settled
    once it has read the same for that many frames."""
    program.probe("ping")  # the pointer's motion sent before has reached the program
    seen = {"text": None, "since": 0}

    def settled():
        text, presents = status_text(program), program.presents()
        if text != seen["text"]:
            seen.update(text=text, since=presents)
            return None
        return text if ": area = " in text and presents - seen["since"] >= frames else None
    return wait_for(settled, timeout, what="the dragged link to come to rest (%r)" % seen["text"])


def area_of(status):
    """pan, tilt, width and height of a "NAME: area = ..." status text."""
    return [float(v) for v in status.split(": area = ")[1].split(",")]


def link_shown_at(before, after, view, target, what):
    """Checks that the picture after shows a link near target (view coordinates) that the
    picture before did not; returns its changed pixels and their centre."""
    w, h = view["rect"][2], view["rect"][3]
    spot = changed_pixels(before, after)
    check(len(spot) > 50, "the %s link does not show: %d pixels changed" % (what, len(spot)))
    cx, cy = centre_of(spot)
    check(abs(cx - target[0]) < w / 10 and abs(cy - target[1]) < h / 10,
          "the %s link shows at (%d, %d), the click was at %r" % (what, cx, cy, target))
    return spot, (cx, cy)
