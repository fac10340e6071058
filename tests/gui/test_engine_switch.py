"""F8 switches the render engine while the program runs: from the stand-in engine to
the real one (frames start to arrive) and back (they stop); a switch to an engine whose
Create fails shows "Render Creation failed" and comes back on the engine it left, which
stays the saved one."""
import time

from lvgui import Display, Program, TEST_ENGINE, check, crop, wait_for


def focus_frame(display, program):
    wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
    windows = program.x_window(display, "^Lumivex$")
    display.xdotool("windowfocus", "--sync", windows[-1])


def switch_to(display, program, name):
    """F8, then the engine named `name` in dialog 150 and OK."""
    display.key("F8")
    dialogs = program.x_window(display, "^Choose Render Engine$")
    combo = wait_for(lambda: program.window(id=1109), what="the engine list")
    check(name in combo["items"], "%s is not offered: %s" % (name, combo["items"]))
    display.xdotool("windowfocus", "--sync", dialogs[-1])
    downs = combo["items"].index(name)
    display.key("shift+Tab", "Home", *(["Down"] * downs), "Tab", "Return")
    wait_for(lambda: not display.windows_named("^Choose Render Engine$"), what="the chooser to close")


def frames_arrive(program, seconds=1.0):
    before = program.presents()
    time.sleep(seconds)
    return program.presents() > before


def saved_engine(program):
    profile = program.read_profile()
    return [n for n in ("QXRrend.dlr", "AppTest.dlr") if program.path(n) in profile]


def main():
    with Display() as display:
        with Program("engine_switch", config="activity = 2\n") as program:
            program.add_engine(TEST_ENGINE, "AppTest.dlr")
            program.set_profile('[Settings]\n"RenderEngine"="%s"\n' % program.path("AppTest.dlr"))
            program.start(display)
            focus_frame(display, program)
            check(not frames_arrive(program), "the stand-in engine presented frames")
            switch_to(display, program, "QXRrend")
            wait_for(lambda: frames_arrive(program, 0.5), what="frames of the real engine")
            focus_frame(display, program)
            switch_to(display, program, "AppTest")
            time.sleep(0.5)
            check(not frames_arrive(program), "frames still arrive after switching back")
            focus_frame(display, program)
            display.key("alt+x")
            check(program.wait(10) == 0, "Alt+X: " + program.stderr)
            check(saved_engine(program) == ["AppTest.dlr"], "saved: %s" % program.read_profile())
        with Program("engine_switch_fails", config="activity = 2\n") as program:
            program.add_engine(TEST_ENGINE, "AppTest.dlr")
            program.set_profile('[Settings]\n"RenderEngine"="%s"\n"Trace"=dword:00000001\n' %
                                program.path("AppTest.dlr"))
            program.start(display, env={"LUMIVEX_DEVICE_FAULTS": "fail-create-device"})
            focus_frame(display, program)
            switch_to(display, program, "QXRrend")
            boxes = program.x_window(display, "^Lumivex ERROR$")
            display.xdotool("windowfocus", "--sync", boxes[-1])
            display.key("Return")
            wait_for(lambda: not display.windows_named("^Lumivex ERROR$"), what="the box to close")
            trace = open(program.path("trace_Lumivex.txt"), errors="replace").read()
            check("Render Creation failed" in trace, "no creation failure in the trace")
            check("no engine runs now" not in trace, "the switch left the program without an engine")
            # Without an engine the view would say "PAUSED" in yellow at its top left.
            view = program.window(type="ViewWindow", shown=True)
            x, y = view["rect"][:2]
            corner = crop(display.screenshot(program.path("corner.png")), (x, y, 60, 16))
            yellow = sum(1 for r, g, b in corner.getdata() if r > 200 and g > 200 and b < 80)
            check(yellow == 0, "the view is paused: %d yellow pixels" % yellow)
            focus_frame(display, program)
            display.key("alt+x")
            check(program.wait(10) == 0, "Alt+X after the failed switch: " + program.stderr)
            check(saved_engine(program) == ["AppTest.dlr"], "saved: %s" % program.read_profile())
    print("ok")


if __name__ == "__main__":
    main()
