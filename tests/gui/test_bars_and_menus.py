"""The main frame's menus, bars and panes on a full-HD desktop with a window manager: the
View menu opens whole (its Language item is there before the first opening, also when the
menu bar was detached at the start), each main
bar button has a picture of its own, the size pane of the status bar holds a size of
four digits, and the scene tree pane (split screen, no width saved or configured) shows
its labels whole."""
import itertools
import os
import subprocess
import time

from lvgui import Display, Program, WindowManager, check, crop, mean_difference, wait_for
from test_view_scene import make_room

MAIN_BUTTONS = [33001, 33019, 33014, 33010, 33030, 33018, 33012, 33013, 33016]


def mapped_windows(display):
    """The viewable top-level windows: {id: (x, y, w, h)}."""
    out = subprocess.run(["xwininfo", "-root", "-children"], env={**os.environ, "DISPLAY": display.name},
                         capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        parts = line.split()
        if not parts or not parts[0].startswith("0x"):
            continue
        info = subprocess.run(["xwininfo", "-id", parts[0]], env={**os.environ, "DISPLAY": display.name},
                              capture_output=True, text=True).stdout
        if "IsViewable" not in info:
            continue
        values = dict(l.strip().split(":", 1) for l in info.splitlines() if ":" in l)
        found[parts[0]] = tuple(int(values[k].strip()) for k in
                                ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    return found


def text_rows(image):
    """How many rows of labels a menu picture holds: runs of pixel rows with dark ink where
    the labels begin, right of the check marks and left of the middle (where scroll
    arrows would stand)."""
    w, h = image.size
    grey = image.convert("L")
    inked = [any(grey.getpixel((x, y)) < 90 for x in range(24, w // 2 - 24)) for y in range(h)]
    rows, previous = 0, False
    for on in inked:
        if on and not previous:
            rows += 1
        previous = on
    return rows


def check_view_menu(display, program, frame_window):
    """Alt+V opens the View menu: all its labels show at once (eight of them, the one
    under the keyboard's highlight drawn light on dark, so seven dark)."""
    before = mapped_windows(display)
    display.xdotool("windowfocus", "--sync", frame_window)
    display.key("alt+v")
    popup = wait_for(lambda: next((r for i, r in mapped_windows(display).items() if i not in before), None),
                     what="the View menu")
    time.sleep(0.5)
    shot = display.screenshot(os.path.join(program.dir, "view_menu.png"))
    rows = text_rows(crop(shot, popup))
    display.key("Escape")
    # The keys after this go to the frame only once the menu has let go of the keyboard.
    wait_for(lambda: all(i in before for i in mapped_windows(display)), what="Escape to close the View menu")
    check(rows >= 7, "the View menu shows %d rows of labels in %dx%d pixels: it opens cut, behind scroll arrows"
          % (rows, popup[2], popup[3]))


def check_main_bar(display, program):
    bar = program.window(type="wxAuiToolBar", id=4001)
    tools = {t["id"]: t["rect"] for t in bar["tools"]}
    check(sorted(tools) == sorted(MAIN_BUTTONS), "the main bar's buttons: %s" % sorted(tools))
    shot = display.screenshot(os.path.join(program.dir, "main_bar.png"))
    # The picture above each button's word.
    pictures = {}
    for id, (x, y, w, h) in tools.items():
        pictures[id] = crop(shot, [x + (w - 55) // 2, y + (h - 38) // 2, 55, 22])
    for a, b in itertools.combinations(MAIN_BUTTONS, 2):
        difference = mean_difference(pictures[a], pictures[b])
        check(difference > 6, "buttons %d and %d show the same picture (difference %.1f)" % (a, b, difference))


def check_size_pane(display, program, frame_window):
    display.xdotool("windowsize", frame_window, "1210", "800")

    def wide():
        status = program.window(type="wxStatusBar")
        return status if len(status["panes"][0].split("x")[0].strip()) == 4 else None
    status = wait_for(wide, what="a size of four digits in the status bar")
    check(status["text_widths"][0] + 8 <= status["pane_widths"][0],
          "the size pane is %d pixels wide for %r, %d pixels of text: it is cut"
          % (status["pane_widths"][0], status["panes"][0], status["text_widths"][0]))


def check_tree_pane(program):
    def filled():
        tree = next((w for w in program.windows() if w["class"] == "wxTreeCtrl" and w.get("tree")), None)
        return tree if tree and any(i["rect"][2] > 0 for i in tree["tree"]) else None
    tree = wait_for(filled, what="the scene tree's labels")
    # The pane widens once it holds its labels.
    time.sleep(0.5)
    tree = filled()
    x, _, w, _ = tree["rect"]
    for item in tree["tree"]:
        if item["rect"][2] == 0:
            continue
        right = item["rect"][0] + item["rect"][2]
        check(right <= x + w, "the tree pane is %d pixels wide: %r ends %d pixels beyond it"
              % (w, item["label"], right - x - w))


def main():
    with Display("1920x1080x24") as display, WindowManager(display), \
            Program("bars_and_menus", config="split screen = 1\nauto play mode = 0\n") as program:
        room = make_room(program)
        program.start(display, room)
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the frame")
        frame_window = program.x_window(display, "^Lumivex$")[-1]
        check_tree_pane(program)
        check_main_bar(display, program)
        check_view_menu(display, program, frame_window)
        check_size_pane(display, program, frame_window)
        program.exit_by_keys(display)
    # A menu bar detached at the start and attached by Ctrl+1 opens its View menu whole too.
    with Display("1920x1080x24") as display, WindowManager(display), \
            Program("bars_detached_menu", config="menu bar = 0\nauto play mode = 0\n") as program:
        program.start(display, make_room(program))
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the frame")
        # The frame is shown before its start-up ends; a key pressed in between can be
        # taken before the start-up has set the bars from the configuration.
        wait_for(lambda: program.presents() >= 2, what="frames of the room")
        frame_window = program.x_window(display, "^Lumivex$")[-1]
        display.xdotool("windowfocus", "--sync", frame_window)
        display.key("ctrl+1")
        wait_for(lambda: program.probe("menus").get("menus"), what="the menu bar attached")
        check_view_menu(display, program, frame_window)
        program.exit_by_keys(display)
    print("ok")


if __name__ == "__main__":
    main()
