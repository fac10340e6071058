"""The intro: with "intro show" the start-up popup is the intro (template 154) and the
main frame waits for "intro time1" seconds, or until a key or mouse button is pressed."""
import os
import time

from lvgui import Display, Program, check, crop, wait_for


def visible_program_windows(display):
    return [w for w in display.xdotool("search", "--onlyvisible", "--class", "Lumivex").split() if w]


def key_ends_the_intro(display):
    with Program("intro_key", config="intro show = 1\nintro time1 = 30\n") as program:
        program.start(display)
        popup = wait_for(lambda: visible_program_windows(display), what="the intro popup")
        check(not display.windows_named("^Lumivex$"), "the main frame is up during the intro")
        # The probe answers during the intro too (the intro pumps the toolkit).
        check(program.window(id=154, shown=True) is not None, "no intro popup 154")
        check(program.window(id=1142) is not None and program.window(id=1140) is not None
              and program.window(id=175) is not None, "the intro popup has not its controls")
        check(program.window(id=1159) is None, "the intro popup shows a text")
        # The animation plays the program's intro movie: its frames change, on the movie's
        # own background colour.
        rect = program.window(id=1142)["rect"]
        first = crop(display.screenshot(os.path.join(program.dir, "a.png")), rect)
        later = wait_for(lambda: (lambda shot: shot if shot.tobytes() != first.tobytes() else None)(
            crop(display.screenshot(os.path.join(program.dir, "b.png")), rect)), timeout=10, what="a new frame")
        check(first.getpixel((0, 0)) == (20, 60, 110) and later.getpixel((0, 0)) == (20, 60, 110),
              "not the movie's frames: %s" % (first.getpixel((0, 0)),))
        display.xdotool("windowfocus", "--sync", popup[-1])
        started = time.monotonic()
        display.key("space")
        # The intro would last 30 s: well before that, only the key can have ended it (a
        # busy machine may take some seconds to show the frame).
        wait_for(lambda: display.windows_named("^Lumivex$"), timeout=20, what="the main frame after the key")
        check(time.monotonic() - started < 20, "the key did not end the intro")
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)


def intro_ends_by_itself(display):
    with Program("intro_time", config="intro show = 1\nintro time1 = 1.9\n") as program:
        started = time.monotonic()
        program.start(display)
        wait_for(lambda: display.windows_named("^Lumivex$"), timeout=20, what="the main frame")
        elapsed = time.monotonic() - started
        # Whole seconds of the intro time: one second (the upper bound leaves room for a
        # busy machine's start-up; an intro that never ended would not get here).
        check(0.9 <= elapsed < 15, "the intro took %.1f s" % elapsed)
        program.exit_by_keys(display)


def closing_the_popup_ends_the_program(display):
    # Escape closes the status popup, which asks the program to end (":MAIN.EXIT" 0).
    with Program("intro_close", config="intro show = 1\nintro time1 = 30\n") as program:
        program.start(display)
        popup = wait_for(lambda: visible_program_windows(display), what="the intro popup")
        display.xdotool("windowfocus", "--sync", popup[-1])
        display.key("Escape")
        status = program.wait(10)
        check(status == 0, "closing the popup ended with status %s: %s" % (status, program.stderr))


def main():
    with Display() as display:
        key_ends_the_intro(display)
        intro_ends_by_itself(display)
        closing_the_popup_ends_the_program(display)
    print("ok")


if __name__ == "__main__":
    main()
