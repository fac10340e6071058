"""Placing a hotspot with the mouse in the program's window: Insert over a loaded set
opens dialog 184, OK arms the placement, and the next click in the view puts the link
there, so the picture shows it around the click; Ctrl+Z takes it away and the picture is
the set's again; placed once more, Move HotSpot (33033) with the pointer on it and the
pointer's motion move it in the picture. Cancel at Insert leaves no link behind: the next Insert offers the same
name again."""
import os
import subprocess

from hotspots import (area_of, centre_of, changed_pixels, close_dialog, insert, link_shown_at, start_on_pair, view_shot,
                      wait_for_settled_area, wait_for_status)
from lvgui import BIN, Display, Program, check, wait_for, wait_for_settled_frames


def drag_in_view(display, program, view, start, end):
    """Places the armed link: presses the left button at start (view coordinates), moves
    to end and lets go once the link has come to rest. Each step waits for the program to
    have done what the last one asked, however slowly it cycles; a release where the
    mouse never moved counts as a click, not a drag."""
    x0, y0 = view["rect"][0], view["rect"][1]
    display.xdotool("mousemove", "--sync", str(x0 + start[0]), str(y0 + start[1]))
    display.xdotool("mousedown", "1")
    wait_for_status(program, "Move HotSpot")  # the press placed the link and holds it
    steps = 5
    for i in range(1, steps + 1):
        # No --sync: while the button is down the view steers by the pointer, and the
        # wait for the pointer to rest there can last many seconds.
        display.xdotool("mousemove", str(x0 + start[0] + (end[0] - start[0]) * i // steps),
                        str(y0 + start[1] + (end[1] - start[1]) * i // steps))
    wait_for_settled_area(program)
    display.xdotool("mouseup", "1")
    wait_for_status(program, "Select Camera")


def save_from_window(display, program):
    """Ctrl+S (the module's Save, 33010) through its save prompt: the Save button takes the
    name it offers, the set's own, in the set's folder. Returns the file once it is written."""
    display.key("ctrl+s")
    wait_for(lambda: program.window(id=110, shown=True), what="the save prompt")
    button = wait_for(lambda: program.window(label="Save", type="wxButton"), what="the Save button")
    display.xdotool("mousemove", "--sync", str(button["rect"][0] + button["rect"][2] // 2),
                    str(button["rect"][1] + button["rect"][3] // 2))
    display.xdotool("click", "1")
    saved = os.path.join(program.dir, "pair", "pair.qxr")
    wait_for(lambda: not program.window(id=110, shown=True) and os.path.exists(saved), what="pair.qxr")
    return saved


def main():
    with Display() as display, Program("hotspot_place", config="auto play mode = 0\n") as program:
        view = start_on_pair(display, program)
        wait_for_settled_frames(program)
        main_window = display.window_named("^Lumivex$")
        w, h = view["rect"][2], view["rect"][3]
        before = view_shot(display, program, view, "before")

        dialog = insert(program, display, main_window)
        check(dialog["label"] == "Hotspot 1", "the first link: %r" % dialog["label"])
        close_dialog(program, display, "Escape")
        check(not changed_pixels(before, view_shot(display, program, view, "cancelled")),
              "Cancel at Insert changed the picture")
        dialog = insert(program, display, main_window)
        check(dialog["label"] == "Hotspot 1", "Cancel at Insert kept the unplaced link: next is %r" % dialog["label"])

        close_dialog(program, display, "Return")
        target = (w // 2 + w // 5, h // 2)
        drag_in_view(display, program, view, target, (target[0] + 4, target[1]))
        placed = view_shot(display, program, view, "placed")
        spot, (cx, cy) = link_shown_at(before, placed, view, target, "placed")

        display.xdotool("windowfocus", "--sync", main_window)
        display.key("ctrl+z")
        undone = view_shot(display, program, view, "undone")
        left = changed_pixels(before, undone)
        check(len(left) < 10, "Ctrl+Z left the link in the picture: %d pixels differ" % len(left))
        dialog = insert(program, display, main_window)
        check(dialog["label"] == "Hotspot 1", "after Ctrl+Z the next link is %r" % dialog["label"])
        close_dialog(program, display, "Return")
        drag_in_view(display, program, view, target, (target[0] + 4, target[1]))
        placed_again = view_shot(display, program, view, "placed_again")
        check(not changed_pixels(placed, placed_again), "the link placed again shows elsewhere")

        # Move HotSpot from the link's menu (33033) with the pointer on the link, then a drag.
        display.xdotool("mousemove", "--sync", str(view["rect"][0] + int(cx)), str(view["rect"][1] + int(cy)))
        wait_for_status(program, "Hotspot 1")  # the link under the pointer
        program.probe("command 33033")
        wait_for_status(program, "Move HotSpot")
        # The command holds the view's drag itself: the pointer's motion moves the link,
        # and the next press lets it go. An upward drag tilts the link up; the view follows
        # the link's pan almost whole and its tilt in part, so the link climbs the view.
        # The link glides on after the pointer stops: it is let go once it has come to rest.
        for _ in range(8):
            display.xdotool("mousemove_relative", "--", "-4", "-20")
        area = area_of(wait_for_settled_area(program))
        display.xdotool("mousedown", "1")
        wait_for_status(program, "Select Camera")
        display.xdotool("mouseup", "1")
        moved = view_shot(display, program, view, "moved")
        moved_spot = changed_pixels(before, moved)
        check(len(moved_spot) > 50, "the moved link does not show: %d pixels changed" % len(moved_spot))
        mx, my = centre_of(moved_spot)
        # The view follows the link's tilt in part: on the screen the link climbs less
        # than it turned (the saved pose below holds the whole tilt).
        check(cy - my > 20,
              "dragged up (to a tilt of %.1f), the link went from (%d, %d) to (%d, %d)" % (area[1], cx, cy, mx, my))

        saved = save_from_window(display, program)
        dump = subprocess.run([os.path.join(BIN, "lvtool"), "xql", "dump", saved], capture_output=True, text=True,
                              timeout=60)
        check(dump.returncode == 0, "lvtool xql dump: " + dump.stderr)
        nodes = next((l for l in dump.stdout.splitlines() if l.startswith("DATA.INFO.NODE ")), "")
        check('"Hotspot 1"' in nodes, "the saved scene's nodes: %r" % nodes)
        pose = next((l.split()[3:] for l in dump.stdout.splitlines() if l.startswith("DATA.NODE.Hotspot 1.POS ")), [])
        # Position, rotation (tilt, roll, pan), scale: placed level, the link was moved up.
        check(len(pose) == 9 and float(pose[3]) > 1.0, "the saved link's pose: %r" % pose)

        display.xdotool("windowfocus", "--sync", main_window)
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok (%d pixels of the placed link)" % len(spot))


if __name__ == "__main__":
    main()
