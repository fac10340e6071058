"""Print and print preview of a panorama opened from its .qxr folder ("Lumivex room.qxr"):
the folder is a finished panorama scene, not an image set, and the module prints only the
panorama it composes from a loaded set. Its question ("Can't prepare panorama, no images
loaded. ...") comes before any print dialog or preview window; after Cancel no print
dialog, no preview and no toolkit assertion follow, and Alt+X ends the program."""
import time

from lvgui import Display, Program, check, wait_for
from test_view_scene import make_room

QUESTION = "Can't prepare panorama, no images loaded."


def ask_and_cancel(display, program, command):
    asked = len([l for l in program.trace_lines() if QUESTION in l])
    program.probe("command %d" % command)
    box = wait_for(lambda: display.windows_named("^WARNING$"), timeout=30, what="the module's question")
    check(len([l for l in program.trace_lines() if QUESTION in l]) == asked + 1,
          "the question is not the module's: %s" % program.trace_lines()[-5:])
    check(not display.windows_named("^Print$"), "a print dialog came before the question")
    display.xdotool("windowfocus", "--sync", box[-1])
    display.key("Escape")
    wait_for(lambda: not display.windows_named("^WARNING$"), what="the question to close")
    # Whatever would follow the question shows within a moment; nothing may.
    time.sleep(1.0)
    program.ensure_running("the question's Cancel")
    for title in ("^Print$", "^Print Preview$", "^Open$"):
        check(not display.windows_named(title), "%s after Cancel (%d)" % (title, command))
    check(program.window(label="Print Preview", shown=True) is None, "a preview window after Cancel")


def main():
    with Display() as display, Program("print_without_images") as program:
        room = make_room(program)
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n')
        program.start(display, room, env={"GTK_PRINT_BACKENDS": "file"})
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 1, timeout=30, what="a frame of the panorama")
        for command in (57607, 57609):
            ask_and_cancel(display, program, command)
        program.exit_by_keys(display)
    print("ok")


if __name__ == "__main__":
    main()
