"""The window program's reproducers found by fuzzing (the shared folder beside the
repository; the test is skipped without it), replayed as their README shows them: a
language file whose translation of "Can't %s, no images loaded." asks for a field of
2^31 - 1 characters (Space with no images: the warning box comes with the source text,
and the trace says why the translation was refused), and a profile whose saved window
rectangle starts at INT_MIN (the program starts with a usable window and ends on Alt+X).
The other reproducers are replayed by fuzz_reproducers_replay."""
import os
import sys

from lvgui import Display, Program, check, wait_for

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURES = os.path.join(SOURCE, "..", "shared", "fixtures", "fuzz", "viewer")
TRACE = '"Trace"=dword:00000001\n'


def fixture(name, mode="r"):
    with open(os.path.join(FIXTURES, name), mode) as f:
        return f.read()


def wide_field_translation(display):
    with Program("fuzz_lng_width") as program:
        with open(program.path("Lumivex.lng"), "wb") as f:
            f.write(fixture("lng-width-stall.lng", "rb"))
        program.set_profile(fixture("lng-width-stall.ini").replace("[Settings]\n", "[Settings]\n" + TRACE, 1))
        program.start(display)
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[-1])
        display.key("space")
        box = program.x_window(display, "^WARNING$", timeout=30)
        trace = "\n".join(program.trace_lines())
        check("too wide a field" in trace, "the trace does not say why the translation was refused")
        check("Can't start auto stitching, no images loaded." in trace,
              "the warning does not carry its source text:\n" + trace[-1500:])
        display.xdotool("windowfocus", "--sync", box[-1])
        display.key("Escape")
        wait_for(lambda: not display.windows_named("^WARNING$"), what="the warning to close")
        program.exit_by_keys(display)


def window_left_at_int_min(display):
    with Program("fuzz_window_left") as program:
        program.set_profile(fixture("window-left-min.ini"))
        program.start(display)
        frame = wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        x, y, w, h = frame["rect"]
        check(w > 100 and h > 100 and x + w > 0 and y + h > 0 and x < 1280 and y < 1024,
              "the frame is not a usable window on the screen: %r" % frame["rect"])
        program.exit_by_keys(display)


def main():
    if not os.path.isdir(FIXTURES):
        print("SKIP: no reproducers at %s (the shared folder sits beside the repository)" % FIXTURES)
        return 0
    with Display() as display:
        wide_field_translation(display)
        window_left_at_int_min(display)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
