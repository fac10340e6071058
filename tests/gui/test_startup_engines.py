"""Start-up with engines: one engine or a saved one starts without the chooser; two
engines and none saved show dialog 150; Alt+X ends the program with status 0 and leaves
no process; the choice is saved once the engine runs."""
from lvgui import (Display, Program, OLD_ENGINE, TEST_ENGINE, check, wait_for)


def main_frame(program):
    return program.window(type="CMainWnd", shown=True)


def exit_with_alt_x(display, program):
    frame = wait_for(lambda: main_frame(program), what="the main frame")
    check(frame["label"] == "Lumivex", "frame caption %r" % frame["label"])
    windows = display.windows_named("^Lumivex$")
    check(windows, "no X window named Lumivex")
    display.xdotool("windowfocus", "--sync", windows[-1])
    display.key("alt+x")
    status = program.wait(10)
    check(status == 0, "Alt+X ended with status %s: %s" % (status, program.stderr))
    check(not program.running(), "the program is still running")


def one_engine_starts_without_the_chooser(display):
    with Program("one_engine") as program:
        program.start(display)
        frame = wait_for(lambda: main_frame(program), what="the main frame")
        check(not display.windows_named("^Choose Render Engine$"), "the chooser was shown for a single engine")
        check(frame["rect"][2] >= 256 and frame["rect"][3] >= 256, "frame too small: %s" % frame["rect"])
        wait_for(lambda: program.presents() > 0, what="a presented frame")
        exit_with_alt_x(display, program)
        saved = program.read_profile()
        check(program.path("QXRrend.dlr") in saved, "the engine was not saved: " + saved)
        # The engine's full-screen mode and state are kept for the next start.
        for value in ('"Fullscreen"=dword:00000000', '"Width"=dword:', '"Height"=dword:', '"BPP"=dword:'):
            check(value in saved, "%s not saved: %s" % (value, saved))


def saved_engine_starts_without_the_chooser(display):
    with Program("saved_engine") as program:
        program.add_engine(TEST_ENGINE, "AppTest.dlr")
        program.set_profile('[Settings]\n"RenderEngine"="%s"\n' % program.path("QXRrend.dlr"))
        program.start(display)
        wait_for(lambda: main_frame(program), what="the main frame")
        check(not display.windows_named("^Choose Render Engine$"), "the chooser was shown for the saved engine")
        exit_with_alt_x(display, program)


def choose(display, program, downs):
    """Starts the program, picks the engine `downs` places below the first in dialog 150
    with the keyboard, confirms, and returns the engine that was saved."""
    program.set_profile("")
    program.start(display)
    windows = program.x_window(display, "^Choose Render Engine$")
    check(program.running(), "the program ended at the chooser")
    display.xdotool("windowfocus", "--sync", windows[-1])
    # OK has the focus; the list is before it. Home and Down move the list's selection.
    display.key("shift+Tab", "Home", *(["Down"] * downs), "Tab", "Return")
    wait_for(lambda: main_frame(program), what="the main frame after the choice")
    check(not display.windows_named("^Choose Render Engine$"), "the chooser is still up")
    exit_with_alt_x(display, program)
    saved = program.read_profile()
    chosen = [name for name in ("QXRrend.dlr", "AppTest.dlr", "AppTestOld.dlr") if program.path(name) in saved]
    check(len(chosen) == 1, "saved engine: " + saved)
    return chosen[0]


def two_engines_without_a_saved_one_ask(display):
    # The chooser runs before any module is bound, so the probe cannot see it: the X
    # window tells that it is up, and the engine saved after each choice what it listed.
    with Program("two_engines") as program:
        program.add_engine(TEST_ENGINE, "AppTest.dlr")
        program.add_engine(OLD_ENGINE, "AppTestOld.dlr")
        first, second, beyond = (choose(display, program, downs) for downs in (0, 1, 2))
        check({first, second} == {"QXRrend.dlr", "AppTest.dlr"}, "listed: %s, %s" % (first, second))
        check(beyond == second, "a third engine was listed: %s" % beyond)


def main():
    with Display() as display:
        one_engine_starts_without_the_chooser(display)
        saved_engine_starts_without_the_chooser(display)
        two_engines_without_a_saved_one_ask(display)
    print("ok")


if __name__ == "__main__":
    main()
