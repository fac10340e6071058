"""Tab cycles the navigation's three motion modes over a panorama, starting from the
pan-and-tilt mode the panorama opens in: a sideways drag pans (mode 0), then tilts
(mode 1), then rolls (mode 2), and a third Tab brings the pan back."""
import os
import time

from lvgui import Display, Program, check, crop, wait_for
from test_navigation import Session, boundary, colour_name, make_room


class View(Session):
    """The navigation test's session, with whole pictures and a sideways drag."""

    def picture(self):
        self.settle()
        self.shots += 1
        return crop(self.display.screenshot(os.path.join(self.program.dir, "mode%d.png" % self.shots)),
                    self.view["rect"])

    def drag_sideways(self):
        """A held view dragged 100 pixels to the left, let go once the inertia is spent."""
        self.display.xdotool("mousemove", *self.point())
        self.display.xdotool("click", "1")
        for step in range(1, 6):
            self.display.xdotool("mousemove", *self.point(-20 * step))
            time.sleep(0.02)
        moved = self.program.presents()
        wait_for(lambda: self.program.presents() >= moved + 150, timeout=60, what="the inertia's cycles")
        self.display.xdotool("click", "1")


def coloured_top(picture, x):
    """The first row from the top of column x that shows one of the quarters' colours."""
    return next((y for y in range(picture.size[1]) if colour_name(picture.getpixel((x, y)))), picture.size[1])


def measures(picture):
    """(x of the yellow-to-red edge on the middle row, top of the coloured band a quarter
    and three quarters across)."""
    w, h = picture.size
    return boundary([picture.getpixel((x, h // 2)) for x in range(w)]), \
        coloured_top(picture, w // 4), coloured_top(picture, 3 * w // 4)


def check_motion(mode, before, after):
    """What a sideways drag did, judged from the edge on the middle row (moves with a pan)
    and the band's top left and right (both move with a tilt, apart with a roll)."""
    edge, left, right = (a - b for a, b in zip(after, before))
    what = "%s: the edge moved %+.0f, the band's top %+d left and %+d right" % (mode, edge, left, right)
    if mode == "pan":
        check(abs(edge) > 40 and abs(left) < 10 and abs(right) < 10, "the drag did not pan. " + what)
    elif mode == "tilt":
        check(abs(edge) < 10 and abs(left) > 40 and abs(left - right) < 10, "the drag did not tilt. " + what)
    else:
        check(abs(edge) < 10 and abs(left - right) > 20, "the drag did not roll. " + what)


def open_view(display, program):
    """The room shown in a focused window, the view's session returned. Red begins 30
    degrees left of the centre: the yellow-to-red edge stays in view while the view pans
    by 25 degrees."""
    room = make_room(program, red_starts_left=15.0)
    program.start(display, room)
    view = View(display, program)
    wait_for(lambda: program.presents() >= 2, what="frames of the scene")
    display.xdotool("windowfocus", "--sync", display.window_named("^Lumivex$"))
    return view


def main():
    with Display() as display, Program("motion_modes", config="auto play mode = 0\n") as program:
        view = open_view(display, program)
        before = measures(view.picture())
        for mode in ("pan", "tilt", "roll", "pan"):
            view.drag_sideways()
            after = measures(view.picture())
            check_motion(mode, before, after)
            before = after
            display.key("Tab")
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
