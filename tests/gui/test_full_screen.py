"""Alt+Enter puts the engine in full screen, whose frames keep arriving: the view alone
covers the whole screen (the bars go while it lasts; openbox runs on the display, as a
desktop would have it); Escape returns the frame to the rectangle it had, with its bars."""
import time

from lvgui import Display, Program, WindowManager, check, wait_for


def shown_bars(program):
    return [w["id"] for w in program.windows() if w.get("type") == "wxAuiToolBar" and w.get("shown")]


def main():
    with Display("1280x1024x24") as display, WindowManager(display), Program("full_screen", config="activity = 2\n") as program:
        program.start(display)
        frame = wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        wait_for(lambda: program.presents() > 0, what="a frame")
        time.sleep(0.5)
        before = program.window(type="CMainWnd", shown=True)["rect"]
        bars_before = len(shown_bars(program))
        check(bars_before > 0, "no tool bar shown before full screen")
        windows = display.windows_named("^Lumivex$")
        display.xdotool("windowactivate", "--sync", windows[-1])
        display.key("alt+Return")

        def covers():
            view = program.window(type="ViewWindow", shown=True)
            if not view:
                return False
            return view["rect"] == [0, 0, 1280, 1024]
        wait_for(covers, timeout=10, what="the view to cover the screen")
        check(not shown_bars(program), "tool bars shown in full screen: %s" % shown_bars(program))
        # The full-screen engine presents on the frame; its frames reach the view.
        frames = program.presents()
        wait_for(lambda: program.presents() > frames + 2, what="frames in full screen")
        display.key("Escape")

        def restored():
            now = program.window(type="CMainWnd", shown=True)
            return now and now["rect"] == before
        wait_for(restored, timeout=10, what="the frame's rectangle back (%s)" % before)
        wait_for(lambda: len(shown_bars(program)) == bars_before, what="the bars back")
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
