"""What the modules get from the window: the bus's init parameter and "MAIN.WINDOW.VIEW"
are real window handles (not 0), the view's size arrives as "MAIN.SCREEN.SIZE", command
ids 33000 to 33999 arrive as ":MAIN.BUTTON", the network command 213 as "NETCTRL.RUN" with
"BOTTOM", and File Open shows its dialog."""
import os
import shutil

from lvgui import Display, Program, TEST_MODULE, check, wait_for


def log_lines(path):
    return open(path).read().splitlines() if os.path.exists(path) else []


def main():
    with Display() as display, Program("frame_messages", clients=("MAIN, AppTest.dlf",)) as program:
        shutil.copy2(TEST_MODULE, program.path("AppTest.dlf"))
        log = os.path.join(program.dir, "module.log")
        program.start(display, env={"LV_APPTEST_LOG": log})
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        lines = wait_for(lambda: [l for l in log_lines(log) if l.startswith("MAIN.SCREEN.SIZE")] and log_lines(log),
                         what="the screen size message")
        init = [l for l in lines if l.startswith("init MAIN ")]
        check(init and init[0] != "init MAIN 0", "the init parameter is not the frame's handle: %s" % init)
        view = [l for l in lines if l.startswith("MAIN.WINDOW.VIEW ")]
        check(view and view[0] != "MAIN.WINDOW.VIEW 0", "no view handle: %s" % view)
        check("MAIN.WINDOW.MAIN handle" in lines, "no application handle: %s" % lines)
        check("MAIN.SCREEN.SIZE size=8" in lines, "no size message: %s" % lines)
        for command in (33000, 33017, 33999, 34000):
            program.probe("command %d" % command)
        wait_for(lambda: log_lines(log).count("MAIN.BUTTON size=4") >= 3, what="the button messages")
        check(log_lines(log).count("MAIN.BUTTON size=4") == 3, "34000 went to the modules too")
        for command in (212, 213, 214, 213):
            program.probe("command %d" % command)
        wait_for(lambda: log_lines(log).count("NETCTRL.RUN BOTTOM") >= 2, what="the network control messages")
        sent = [l for l in log_lines(log) if l.startswith("NETCTRL")]
        check(sent == ["NETCTRL.RUN BOTTOM"] * 2, "the network messages: %s" % sent)
        program.probe("command 57601")
        # The toolkit's file chooser is a native dialog: X knows it, the toolkit's window
        # list does not. The probe still answers while it runs modally.
        windows = program.x_window(display, "^Open$")
        check(program.probe("ping")["ok"], "no answer from the probe during the dialog")
        display.xdotool("windowfocus", "--sync", windows[-1])
        display.key("Escape")
        wait_for(lambda: not display.windows_named("^Open$"), what="the dialog to close")
        program.probe("command 57665")
        check(program.wait(10) == 0, "exit: " + program.stderr)
        check(log_lines(log)[-1] == "close", "the module's stream was not closed at the end")
    print("ok")


if __name__ == "__main__":
    main()
