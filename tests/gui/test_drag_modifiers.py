"""The navigation reads Shift, Ctrl and Alt with the pointer at every step of a drag:
a sideways drag with Ctrl held scales instead of panning, and once Ctrl is let go the
same drag pans again. (Alt is not driven here: the window manager takes Alt+drag.)
Reading the pointer leaves the view drawn inside its frame's X window: it gets no X
window of its own, which would change how the toolkit draws and stacks the frame."""
import time

from lvgui import Display, Program, check
from test_motion_modes import measures, open_view


def main():
    with Display() as display, Program("drag_modifiers", config="auto play mode = 0\n") as program:
        view = open_view(display, program)
        before = measures(view.picture())
        display.xdotool("keydown", "ctrl")
        time.sleep(0.1)
        try:
            view.drag_sideways()
        finally:
            display.xdotool("keyup", "ctrl")
        held = measures(view.picture())
        check(abs(held[0] - before[0]) < 10, "a drag with Ctrl held panned the view: the edge moved %+.0f"
              % (held[0] - before[0]))
        view.drag_sideways()
        after = measures(view.picture())
        check(abs(after[0] - held[0]) > 40, "a plain drag after Ctrl was let go did not pan: the edge moved %+.0f"
              % (after[0] - held[0]))
        size = view.view["rect"][2:]
        frame = display.window_named("^Lumivex$")
        inside = display.x_children(frame)
        check(not any(rect[2:] == size for rect in inside),
              "the view got an X window of its own after the drags: %s inside the frame, the view %s"
              % (inside, view.view["rect"]))
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
