"""Alt+Enter puts the engine in full screen, whose frames keep arriving: the view spans the screen's width down to
its bottom edge (above it only the frame's own menu and tool bars remain; openbox runs
on the display, as a desktop would have it); Escape returns the frame to the rectangle
it had."""
import time

from lvgui import Display, Program, WindowManager, check, wait_for


def main():
    with Display("1280x1024x24") as display, WindowManager(display), Program("full_screen", config="activity = 2\n") as program:
        program.start(display)
        frame = wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        wait_for(lambda: program.presents() > 0, what="a frame")
        time.sleep(0.5)
        before = program.window(type="CMainWnd", shown=True)["rect"]
        windows = display.windows_named("^Lumivex$")
        display.xdotool("windowactivate", "--sync", windows[-1])
        display.key("alt+Return")

        def covers():
            view = program.window(type="ViewWindow", shown=True)
            if not view:
                return False
            x, y, w, h = view["rect"]
            return x == 0 and w == 1280 and y + h == 1024 and y < 200
        wait_for(covers, timeout=10, what="the view to span the screen")
        # The full-screen engine presents on the frame; its frames reach the view.
        frames = program.presents()
        wait_for(lambda: program.presents() > frames + 2, what="frames in full screen")
        display.key("Escape")

        def restored():
            now = program.window(type="CMainWnd", shown=True)
            return now and now["rect"] == before
        wait_for(restored, timeout=10, what="the frame's rectangle back (%s)" % before)
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
