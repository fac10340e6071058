"""A quick click places a hotspot: after Insert and OK in dialog 184, one plain
`xdotool click 1` in the view (press and release at once, both before the program's next
cycle, as a quick hand clicks) puts the link under the pointer (the module's trace says it
was set at that point of the view) and, as any click without movement does, holds the
view; a second quick click lets it go, the frames come to rest and the picture shows the
link where the click was. Letting go records the placement for undo, once, and Ctrl+Z
takes the link away again."""
import re
import time

from hotspots import changed_pixels, close_dialog, insert, link_shown_at, start_on_pair, view_shot
from lvgui import Display, Program, check, wait_for, wait_for_settled_frames


def main():
    with Display() as display, Program("hotspot_click", config="auto play mode = 0\ntrace mode = 1\n") as program:
        view = start_on_pair(display, program, settings="\"Trace\"=dword:00000001\n")
        wait_for_settled_frames(program)
        main_window = display.window_named("^Lumivex$")
        w, h = view["rect"][2], view["rect"][3]
        before = view_shot(display, program, view, "before")

        insert(program, display, main_window)
        close_dialog(program, display, "Return")
        target = (w // 2 - w // 5, h // 2 + h // 8)
        display.xdotool("mousemove", "--sync", str(view["rect"][0] + target[0]), str(view["rect"][1] + target[1]))
        program.probe("ping")
        display.xdotool("click", "1")

        traced = lambda pattern: [m for m in map(re.compile(pattern).search, program.trace_lines()) if m]
        placed = wait_for(lambda: traced(r"setLink (\d+) \((-?\d+),(-?\d+)\)"), what="the link set by the click")
        x, y = int(placed[0].group(2)), int(placed[0].group(3))
        check(abs(x - target[0]) <= 2 and abs(y - target[1]) <= 2,
              "the link was set at (%d, %d), the click was at %r" % (x, y, target))
        # The click's release, a cycle after its press: the view is held now.
        wait_for(lambda: traced(r"\*\*\* MAIN\.MOUSE\.UP"), what="the click's release")
        check(len(traced(r"\*\*\* MAIN\.MOUSE\.DOWN")) == 1, "one press for one click")
        # Past the toolkit's double-click time, so that the second click is a press of its own.
        time.sleep(0.6)
        display.xdotool("click", "1")
        wait_for(lambda: len(traced(r"\*\*\* MAIN\.MOUSE\.DOWN")) == 2, what="the second click's press")
        spot, (cx, cy) = link_shown_at(before, view_shot(display, program, view, "clicked"), view, target, "clicked")

        # The click's placement is undoable as a drag's is: one "add" record, and Ctrl+Z
        # takes the link away again.
        wait_for(lambda: traced(r"storeLink \d+ add"), what="the link's undo record")
        display.xdotool("windowfocus", "--sync", main_window)
        display.key("ctrl+z")
        wait_for(lambda: traced(r"delLink \d+ "), what="the undo's removal of the link")
        check(traced(r"\*\*\* TRACK\.UNDO\.UNDO"), "the link went, but not by the undo")
        undone = view_shot(display, program, view, "undone")
        left = changed_pixels(before, undone)
        check(len(left) < 10, "Ctrl+Z left the link in the picture: %d pixels differ" % len(left))
        check(len(traced(r"storeLink \d+ add")) == 1, "one undo record for one placement")

        display.xdotool("windowfocus", "--sync", main_window)
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok (%d pixels of the clicked link at (%d, %d))" % (len(spot), cx, cy))


if __name__ == "__main__":
    main()
