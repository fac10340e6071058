"""Alt+Enter puts the engine in full screen: the view spans the screen's width down to
its bottom edge (above it only the frame's own menu and tool bars remain; openbox runs
on the display, as a desktop would have it); Escape returns the frame to the rectangle
it had."""
import os
import subprocess
import time

from lvgui import Display, Program, check, wait_for


class WindowManager:
    """openbox on the test's display, ended by its pid."""

    def __init__(self, display):
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env={**os.environ, "DISPLAY": display.name},
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def __enter__(self):
        time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def main():
    with Display("1280x1024x24") as display, WindowManager(display), Program("full_screen") as program:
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
