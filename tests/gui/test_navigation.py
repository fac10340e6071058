"""Navigation in the window over a room whose ring's quarters are red, green, blue and
yellow: the view opens on red; a 200-pixel drag turns to the next quarter by the
angle the controller's cycle gives, and undo (Ctrl+Z's command) turns back; ten Page Up widen the field of view, so the red band narrows as the
projection says; Home brings 48 degrees back; the wheel zooms. The drag is the first
input of the session: no key chooses a motion mode before it."""
import math
import os
import subprocess
import time

from PIL import Image

from test_view_scene import make_room as make_batch_room
from lvgui import BIN, Display, Program, check, crop, fail, wait_for

QUARTERS = {"red": (255, 0, 0), "green": (0, 255, 0), "blue": (0, 0, 255), "yellow": (255, 255, 0)}
ORDER = ["red", "green", "blue", "yellow"]


def first_vertex_angle(room):
    """Pan angle, left of the view's centre, of the panorama's left edge (its first
    strip vertex; the camera looks along +y)."""
    dump = subprocess.run([os.path.join(BIN, "lvtool"), "xql", "dump", os.path.join(room, "main.xql")],
                          capture_output=True, text=True, check=True).stdout
    line = next(l for l in dump.splitlines() if ".SVERT " in l)
    # "<path> <bytes> <count> <first index> x y z ...": the first vertex.
    x, y = (float(v) for v in line.split()[4:6])
    return math.degrees(math.atan2(-x, y))


def make_room(program, red_starts_left=6.0):
    """The batch job's room with its panorama image replaced by four coloured quarters,
    turned so that red begins red_starts_left degrees left of the view's centre."""
    return paint_quarters(make_batch_room(program), red_starts_left)


def paint_quarters(room, red_starts_left=6.0):
    """Replaces the room's panorama image with the four quarters (see make_room)."""
    panorama = os.path.join(room, "room.jpg")
    width, height = Image.open(panorama).size
    start = int(round(width * (first_vertex_angle(room) - red_starts_left) / 360.0)) % width
    quarters = Image.new("RGB", (width, height))
    for i, name in enumerate(ORDER):
        left = (start + i * width // 4) % width
        right = left + width // 4
        quarters.paste(QUARTERS[name], (left, 0, min(right, width), height))
        if right > width:
            quarters.paste(QUARTERS[name], (0, 0, right - width, height))
    quarters.save(panorama, quality=95)
    return room


def colour_name(pixel):
    best = min(QUARTERS, key=lambda n: sum((a - b) ** 2 for a, b in zip(QUARTERS[n], pixel)))
    return best if sum((a - b) ** 2 for a, b in zip(QUARTERS[best], pixel)) < 80 ** 2 else None


def runs(row):
    """The colour runs of a row of pixels: [(name, first x, last x + 1)]."""
    out = []
    for x, pixel in enumerate(row):
        name = colour_name(pixel)
        if out and out[-1][0] == name:
            out[-1][2] = x + 1
        else:
            out.append([name, x, x + 1])
    return out


class Session:
    def __init__(self, display, program):
        self.display, self.program = display, program
        self.view = wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        self.shots = 0

    def settle(self):
        seen = []

        def settled():
            seen.append(self.program.presents())
            time.sleep(0.15)
            return len(seen) >= 3 and seen[-1] == seen[-3]
        wait_for(settled, timeout=15, what="the frames to settle")

    def row(self):
        self.settle()
        self.shots += 1
        shot = crop(self.display.screenshot(os.path.join(self.program.dir, "shot%d.png" % self.shots)),
                    self.view["rect"])
        w, h = shot.size
        return [shot.getpixel((x, h // 2)) for x in range(w)]

    def centre(self):
        row = self.row()
        return colour_name(row[len(row) // 2])

    def band(self, name):
        spans = [r for r in runs(self.row()) if r[0] == name]
        check(spans, "no %s in the view" % name)
        return max(spans, key=lambda r: r[2] - r[1])

    def point(self, dx=0, dy=0):
        x, y, w, h = self.view["rect"]
        return str(x + w // 2 + dx), str(y + h // 2 + dy)


def boundary(row):
    """x of the yellow-to-red edge in a row (the middle of the pixels between)."""
    spans = runs(row)
    for i in range(len(spans) - 1):
        if spans[i][0] == "yellow":
            following = next((r for r in spans[i + 1:] if r[0] is not None), None)
            if following and following[0] == "red":
                return (spans[i][2] + following[1]) / 2.0
    fail("no yellow-to-red edge in the view: %s" % [r for r in spans if r[0]])


def edge_at(width, fov, angle):
    """Where the projection puts a vertical edge `angle` degrees left of the centre."""
    focal = width / 2.0 / math.tan(math.radians(fov / 2.0))
    return width / 2.0 - focal * math.tan(math.radians(angle))


def check_near(what, got, expected, tolerance=2.0):
    check(abs(got - expected) <= tolerance, "%s: the edge at %.1f, expected %.1f" % (what, got, expected))


def check_navigation(display, program):
    """Drag, undo, Page Up, Home and the wheel over the four quarters, each picture as
    the projection says."""
    s = Session(display, program)
    wait_for(lambda: program.presents() >= 2, what="frames of the scene")
    first = s.row()
    width = len(first)
    check(colour_name(first[width // 2]) == "red", "the view does not open on red: %s" % runs(first)[:4])
    # The scene's camera has 45 degrees; the edge tells how far left red begins.
    start = boundary(first)
    angle = math.degrees(math.atan((width / 2.0 - start) / (width / 2.0 / math.tan(math.radians(22.5)))))
    windows = display.windows_named("^Lumivex$")
    display.xdotool("windowfocus", "--sync", windows[-1])
    # No key first: a panorama's first sideways drag pans its camera.
    # A click without movement holds the view; 200 pixels to the left turn it by
    # 200 x 0.2 / 16 degrees at once and four times that through the inertia of 4,
    # which fades by 0.95 a cycle: after 150 cycles (one frame each while the view is
    # held) less than a tenth of a pixel is left. The next click lets go.
    display.xdotool("mousemove", *s.point())
    display.xdotool("click", "1")
    for step in range(1, 11):
        display.xdotool("mousemove", *s.point(-20 * step))
        time.sleep(0.02)
    moved = program.presents()
    wait_for(lambda: program.presents() >= moved + 150, timeout=60, what="the inertia's cycles")
    display.xdotool("click", "1")
    turned = s.row()
    check(colour_name(turned[width // 2]) == "yellow", "the drag did not bring yellow: %s" % runs(turned)[:4])
    check_near("after the drag", boundary(turned), edge_at(width, 45, angle - 12.5), 3.0)
    display.key("ctrl+z")
    back = s.row()
    check(colour_name(back[width // 2]) == "red", "undo (Ctrl+Z) did not bring red back: %s" % runs(back)[:4])
    check_near("after undo", boundary(back), start)
    for _ in range(10):
        display.key("Prior")
    wide = s.row()
    red = next(r for r in runs(wide) if r[0] == "red")
    check_near("red band after 10 x Page Up", red[2] - red[1], width - edge_at(width, 55, angle))
    display.key("Home")
    check_near("after Home", boundary(s.row()), edge_at(width, 48, angle))
    for _ in range(3):
        display.xdotool("click", "4")
        time.sleep(0.05)
    check_near("after three wheel steps", boundary(s.row()), edge_at(width, 45, angle))


def main():
    with Display() as display, Program("navigation", config="auto play mode = 0\n") as program:  # a still scene: its frames settle
        room = make_room(program)
        program.start(display, room)
        check_navigation(display, program)
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
