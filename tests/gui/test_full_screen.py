"""Alt+Enter puts the engine in full screen, whose frames keep arriving: the view alone
covers the whole screen (the bars go while it lasts; openbox runs on the display, as a
desktop would have it); Escape returns the frame to the rectangle it had, with its bars.
On a screen of 1280 x 1024 and on a larger one: the frame's largest full-screen size must
not keep the view from covering a 1920 x 1080 screen. Full screen keeps the desktop's
resolution, so without a saved mode the engine draws in the screen's own mode (its size,
32 bits), sharp: a panorama on the screen shows colours that 16 bits cannot hold and
neighbouring columns that differ, not 800 x 600 x 16 stretched up. A saved full-screen
mode (the screen's own, or a smaller one) is kept and covers the screen as well (one
saved on a larger screen gives way to the screen's own, sharp at 32 bits); the
engine really ran in it: the frame's end writes that mode back. The restored rectangle
holds once the window manager has given the frame its border back. The program ended in
full screen saves the rectangle from before full screen as its window's."""
import time

from lvgui import Display, Program, WindowManager, check, wait_for
from test_view_scene import make_room

# Screen, the full-screen mode saved in the profile (None: none saved), whether a
# panorama is shown, so that the full-screen pixels can be judged, and the mode the
# engine runs in (None: the saved one, else the screen's own at 32 bits). A mode saved on
# a larger screen is not offered by a smaller one: the screen's own takes its place.
CASES = (
    ((1280, 1024), None, False, None),
    ((1920, 1080), None, True, None),
    ((1920, 1080), (1920, 1080, 32), False, None),
    ((1920, 1080), (1024, 768, 32), False, None),
    ((1280, 1024), (1920, 1080, 32), True, (1280, 1024, 32)),
)

MODE_PROFILE = '[Fullscreen]\n"Width"=dword:%08x\n"Height"=dword:%08x\n"BPP"=dword:%08x\n'


def shown_bars(program):
    return [w["id"] for w in program.windows() if w.get("type") == "wxAuiToolBar" and w.get("shown")]


def saved_values(program, wanted, names):
    """The DWORD values names of the profile's section wanted (None where missing)."""
    values, section = {}, None
    for line in program.read_profile().splitlines():
        line = line.strip()
        if line.startswith("["):
            section = line.strip("[]").lower()
        elif section == wanted and "=dword:" in line:
            name, value = line.split("=dword:")
            values[name.strip('"')] = int(value, 16)
    return tuple(values.get(k) for k in names)


def saved_mode(program):
    """The "Fullscreen" Width, Height and BPP of the profile."""
    return saved_values(program, "fullscreen", ("Width", "Height", "BPP"))


def sixteen_bit_share(pixels):
    """The share of pixels whose colour a 5-6-5 pixel widened to 8 bits a channel gives."""
    def widened(value, bits):
        top = value >> (8 - bits)
        return value == ((top << (8 - bits)) | (top >> (2 * bits - 8)))
    return sum(1 for r, g, b in pixels if widened(r, 5) and widened(g, 6) and widened(b, 5)) / len(pixels)


def repeated_column_share(image):
    """The share of horizontally neighbouring pixels that are equal: a frame stretched up
    from a narrower mode repeats most of its columns."""
    width, height = image.size
    data = image.load()
    same = total = 0
    for y in range(0, height, 8):
        for x in range(width - 1):
            same += data[x, y] == data[x + 1, y]
            total += 1
    return same / total


def check_sharp(display, program, width, height):
    """The full-screen view of the panorama, in its middle, is drawn at the screen's size in
    32 bits."""
    shot = display.screenshot(program.path("full.png"))
    middle = shot.crop((width // 4, height // 4, 3 * width // 4, 3 * height // 4))
    sixteen, repeated = sixteen_bit_share(list(middle.getdata())), repeated_column_share(middle)
    check(sixteen < 0.2, "%.0f%% of the full-screen pixels hold only 16-bit colours" % (100 * sixteen))
    check(repeated < 0.3, "%.0f%% of neighbouring full-screen pixels are equal: a smaller mode stretched up"
          % (100 * repeated))


def check_screen(width, height, mode, panorama, runs_in):
    with Display("%dx%dx24" % (width, height)) as display, WindowManager(display), Program("full_screen_%d" % width, config="activity = 2\n") as program:
        if mode:
            program.set_profile(MODE_PROFILE % mode)
        program.start(display, *([make_room(program)] if panorama else []))
        frame = wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        wait_for(lambda: program.presents() > 0, what="a frame")
        time.sleep(0.5)
        before = program.window(type="CMainWnd", shown=True)["rect"]
        bars_before = len(shown_bars(program))
        check(bars_before > 0, "no tool bar shown before full screen")
        windows = program.x_window(display, "^Lumivex$")
        display.xdotool("windowactivate", "--sync", windows[-1])
        display.key("alt+Return")

        def covers():
            view = program.window(type="ViewWindow", shown=True)
            if not view:
                return False
            return view["rect"] == [0, 0, width, height]
        wait_for(covers, timeout=10, what="the view to cover the %d x %d screen in mode %s" % (width, height, mode))
        check(not shown_bars(program), "tool bars shown in full screen: %s" % shown_bars(program))
        # The full-screen engine presents on the frame; its frames reach the view.
        frames = program.presents()
        wait_for(lambda: program.presents() > frames + 2, what="frames in full screen")
        if panorama:
            check_sharp(display, program, width, height)
        display.key("Escape")

        def restored():
            now = program.window(type="CMainWnd", shown=True)
            return now and now["rect"] == before
        wait_for(restored, timeout=10, what="the frame's rectangle back (%s)" % before)
        wait_for(lambda: len(shown_bars(program)) == bars_before, what="the bars back")
        # The window manager gives the frame its border back after its own restore: the
        # rectangle must hold then too, not grow by that border.
        frames = program.presents()
        wait_for(lambda: program.presents() > frames + 30, what="frames after full screen")
        after = program.window(type="CMainWnd", shown=True)["rect"]
        check(after == before, "the frame became %s after full screen, not %s" % (after, before))
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
        # Without a saved mode the engine's was the screen's own, at 32 bits.
        expected = runs_in or mode or (width, height, 32)
        check(saved_mode(program) == expected, "the engine's mode was %s, not %s" % (saved_mode(program), expected))


def check_end_in_full_screen():
    with Display("1280x1024x24") as display, WindowManager(display), Program("full_screen_end", config="activity = 2\n") as program:
        program.start(display)
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        wait_for(lambda: program.presents() > 0, what="a frame")
        time.sleep(0.5)
        x, y, w, h = program.window(type="CMainWnd", shown=True)["rect"]
        windows = program.x_window(display, "^Lumivex$")
        display.xdotool("windowactivate", "--sync", windows[-1])
        display.key("alt+Return")
        wait_for(lambda: (program.window(type="ViewWindow", shown=True) or {}).get("rect") == [0, 0, 1280, 1024],
                 timeout=10, what="full screen")
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
        saved = saved_values(program, "window", ("Left", "Top", "Right", "Bottom"))
        check(saved == (x, y, x + w, y + h), "the window saved as %s, not its rectangle before full screen %s"
              % (saved, (x, y, x + w, y + h)))


def main():
    for (width, height), mode, panorama, runs_in in CASES:
        check_screen(width, height, mode, panorama, runs_in)
    check_end_in_full_screen()
    print("ok")


if __name__ == "__main__":
    main()
