"""A quick Ctrl+key is a Ctrl+key for everything that handles it: xdotool presses and lets
go of both keys at once, so by the time the program handles W, Ctrl is up again. The
render engine, which toggles wire frame on a plain W, must then leave W alone: its trace
shows no W of its own and the picture stays as it was. A plain W, pressed twice, shows
that the engine does take the key (wire frame on and off again)."""
import os
import re

from lvgui import Display, Program, check, crop, mean_difference, wait_for, wait_for_settled_frames
from test_status import start_on_ring

CONFIG = "intro show = 0\nauto play mode = 0\ntrace mode = 1\n"
ENGINE_W = "ID3DRender::systemMessage WM_KEYDOWN 57(W)"
PRESSES = 8


def engine_ws(program):
    return sum(1 for line in program.trace_lines() if ENGINE_W in line)


def main():
    with Display() as display, Program("ctrl_keys", config=CONFIG) as program:
        start_on_ring(display, program, settings='"Trace"=dword:00000001\n')
        view = wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 2, what="frames of the ring")
        wait_for_settled_frames(program)
        shot = lambda name: crop(display.screenshot(os.path.join(program.dir, name + ".png")), view["rect"])
        before = shot("before")
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[0])
        for _ in range(PRESSES):
            display.xdotool("key", "ctrl+w")
        # Each press reaches the view: the view logs every key it is offered but Ctrl.
        wait_for(lambda: sum(1 for l in program.trace_lines() if re.search(r"CViewWnd::WM_KEYDOWN 87$", l)) >= PRESSES,
                 what="the view to take the %d presses of W" % PRESSES)
        wait_for_settled_frames(program)
        check(engine_ws(program) == 0, "the engine took %d of %d Ctrl+W as a plain W" % (engine_ws(program), PRESSES))
        after = shot("after_ctrl_w")
        check(mean_difference(after, before) < 1, "Ctrl+W changed the picture by %.2f levels"
              % mean_difference(after, before))
        display.xdotool("key", "w")
        wait_for(lambda: engine_ws(program) == 1, what="the engine to take a plain W")
        wait_for_settled_frames(program)
        check(mean_difference(shot("wire"), before) > 3, "a plain W did not turn wire frame on")
        display.xdotool("key", "w")
        wait_for(lambda: engine_ws(program) == 2, what="the engine to take the second W")
        program.probe("command 57665")
        check(program.wait(15) == 0, "exit: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
